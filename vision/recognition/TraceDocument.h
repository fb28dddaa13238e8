#pragma once
// What the image tracer needs of the document when it commits its curves. The document lies above
// the tracer, so it implements this interface (app/TraceDocumentLink.h) and hands it to the tracer.
#include <vector>

class CCompoundCurve;
class CEntity;

class CTraceDocument {
public:
    virtual ~CTraceDocument() = default;

    // Empties the job.
    virtual void DeleteContents() = 0;
    // A new job curve from the line segments (handed over) for the cutter (-1 none) with the offset
    // outline at the distance when it is above 0.01 in size; null when the segments give no curve.
    virtual CCompoundCurve* AddCompoundCurve(std::vector<CEntity*> segments, int cutter, double offset) = 0;
    virtual int GetCurveCount() const = 0;
    virtual CCompoundCurve* GetCurve(int index) const = 0;
    virtual void RecomputeExtents() = 0;
    // One curve group holding every curve.
    virtual void ResetCurveGroups() = 0;
    // Decides which of the curves lie inside which.
    virtual void ClassifyContainment(const std::vector<CCompoundCurve*>& curves, bool cutOutOfBound,
                                     bool holes, bool third) = 0;
    // The document-wide import flag that the curve's rebuild reads.
    virtual void SetImporting(bool importing) = 0;

protected:
    CTraceDocument() = default;
    CTraceDocument(const CTraceDocument&) = default;
    CTraceDocument& operator=(const CTraceDocument&) = default;
};
