#pragma once
// The document as the drawing imports of io/ see it: the machine's import values read from the
// card's parameters, and each hand-over step one of the document's own.
#include "app/document/RuviRIDoc.h"
#include "io/import/ImportTarget.h"

class CDocImportTarget : public IImportTarget {
public:
    explicit CDocImportTarget(CRuviRIDoc& doc) : m_doc(doc) {}

    ImportSettings Settings() const override;
    void StoreImportOptions(const ImportOptions& options) override;
    void HandOver(const std::function<void()>& steps) override;
    CCompoundCurve* AddSegmentCurve(std::vector<CEntity*> segments, int cutter) override;
    CCompoundCurve* AddPointCurve(const std::vector<std::pair<double, double>>& points, int cutter) override;
    std::vector<CCompoundCurve*> Curves() const override;
    void MoveDrawingTo(double x, double y) override;
    void RefreshImportedCurves() override;
    void RebuildLayers(bool notify) override;
    void RemoveDuplicateCurves() override;
    void BuildContourTree(const std::vector<CCompoundCurve*>& curves, bool group, bool quick,
                          bool tolerant) override;
    void BuildLooseContourTree(const std::vector<CCompoundCurve*>& curves, bool quick,
                               bool tolerant) override;
    void BuildGroupedContourTree(const std::vector<CCompoundCurve*>& curves, bool quick,
                                 bool tolerant) override;
    void BuildJobContourTree(bool quick) override;
    void RebuildPages() override;
    void SetModified() override;
    void ClearJob() override;
    void BackupTaskFile(const CString& extension, const CString& path) override;
    void ShowPartsForNesting() override;
    void PostText(const CString& text) override;

private:
    CRuviRIDoc& m_doc;
};
