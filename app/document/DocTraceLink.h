#pragma once
// The document as the image tracer sees it when it commits traced curves.
#include "vision/recognition/TraceDocument.h"

class CRuviRIDoc;

class CDocTraceLink : public CTraceDocument {
public:
    explicit CDocTraceLink(CRuviRIDoc& doc) : m_doc(doc) {}

    void DeleteContents() override;
    CCompoundCurve* AddCompoundCurve(std::vector<CEntity*> segments, int cutter, double offset) override;
    int GetCurveCount() const override;
    CCompoundCurve* GetCurve(int index) const override;
    void RecomputeExtents() override;
    void ResetCurveGroups() override;
    // Nesting by bounding rectangles and a point-in-curve test of the first vertex: each curve's
    // depth, smallest enclosing curve and holes. The flags are kept for the callers' sake.
    void ClassifyContainment(const std::vector<CCompoundCurve*>& curves, bool cutOutOfBound, bool holes,
                             bool third) override;
    void SetImporting(bool importing) override;

private:
    CRuviRIDoc& m_doc;
};
