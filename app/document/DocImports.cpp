// The document's side of the drawing imports: the curves the readers of io/ staged enter the job,
// and the machine's values they read go to the card.
#include <memory>

#include "app/document/DocViewLink.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "io/CuttingCurveFile.h"
#include "machine/NewMotionCard.h"

bool CRuviRIDoc::IsCuttingCurveFile(const CString& path) {
    return CuttingCurveFile::IsOne(path);
}

bool CRuviRIDoc::LoadCuttingCurves(const CString& path, ruviri::IProgressSink* progress, CString* error,
                                   const std::function<void()>& beforeAdopting) {
    std::vector<std::unique_ptr<CCompoundCurve>> staged;
    CuttingCurveHeader header;
    if (!CuttingCurveFile::Read(path, progress, staged, header, error)) {
        return false;
    }
    if (beforeAdopting) {
        beforeAdopting();
    }
    if (g_pMotionCard != nullptr) {
        if (header.hasThickness) {
            g_pMotionCard->m_Para.m_dMaterialThickness = header.thickness;
            if (IMainWindowLink* frame = GetMainWindowLink()) {
                frame->RefreshLayerPanel();
            }
        }
        for (int head = 0; head < 3; ++head) {
            if (header.hasOrder[head]) {
                g_pMotionCard->m_bManualOrder[head] = static_cast<unsigned char>(header.order[head]);
            }
        }
    }
    for (INT_PTR i = 0; i < m_arrLines.GetSize(); ++i) {
        m_arrLines[i]->BuildPointArray();
        m_arrLines[i]->m_iIndex = static_cast<int>(i);
    }
    AdoptReadCurves(staged);
    return true;
}

bool CRuviRIDoc::ReadCuttingCurves(CStdioFile& file, ruviri::IProgressSink* progress, CString* error) {
    std::vector<std::unique_ptr<CCompoundCurve>> staged;
    if (!CuttingCurveFile::ReadRecords(file, progress, staged, error)) {
        return false;
    }
    AdoptReadCurves(staged);
    return true;
}

void CRuviRIDoc::AdoptReadCurves(std::vector<std::unique_ptr<CCompoundCurve>>& staged) {
    for (std::unique_ptr<CCompoundCurve>& curve : staged) {
        curve->m_iIndex = AppendCurve(curve.get());
        curve.release();
    }
    staged.clear();
    // Curves deleted earlier stay deleted: the undo history may still bring them back.
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        curve->BuildAreaPath();
        curve->UpdateDirectionMarks();
        curve->GetBoundingRect(true);
        curve->m_pDoc = this;
        curve->m_iIndex = static_cast<int>(i);
        RegisterCurveLayer(curve);
    }
    BuildDocContourTree(false, MachineParams().m_bRecoInoutPrecisely == 0, false);
    if (FindMainView() != nullptr) {
        ZoomToDrawing();
    }
    RebuildPages();
}
