#include "app/document/DocImportTarget.h"

#include <QObject>
#include <iterator>

#include "app/document/MainWindowLink.h"
#include "base/CommandNumbers.h"
#include "machine/card/NewMotionCard.h"

ImportSettings CDocImportTarget::Settings() const {
    const MachineParameters& para = m_doc.MachineParams();
    ImportSettings settings;
    settings.options.m_bDonotChangeOriginalPos = para.m_bDonotChangeOriginalPos;
    settings.options.m_bAutoGroup = para.m_bAutoGroup;
    settings.options.m_bImportPart = para.m_bImportPart;
    settings.options.m_bImportMirrorPart = para.m_bImportMirrorPart;
    settings.options.m_bNeglectIntersect = para.m_bNeglectIntersect;
    settings.tableOriginX = para.m_dTableOriginX;
    settings.tableOriginY = para.m_dTableOriginY;
    settings.tableSizeX = para.m_dTableSizeX;
    settings.tableSizeY = para.m_dTableSizeY;
    settings.preciseContours = para.m_bRecoInoutPrecisely != 0;
    settings.tolerantContours = para.m_bIdentifyInoutIntersect != 0;
    settings.headTools.assign(std::begin(para.m_iCurrentTool), std::end(para.m_iCurrentTool));
    settings.unitFactor = m_doc.ImportUnitFactor();
    settings.para = m_doc.GetCardParameters();
    return settings;
}

void CDocImportTarget::StoreImportOptions(const ImportOptions& options) {
    MachineParameters* stored = m_doc.GetCardParameters();
    if (stored == nullptr) {
        return;
    }
    stored->m_bDonotChangeOriginalPos = options.m_bDonotChangeOriginalPos;
    stored->m_bAutoGroup = options.m_bAutoGroup;
    stored->m_bImportPart = options.m_bImportPart;
    stored->m_bImportMirrorPart = options.m_bImportMirrorPart;
    stored->m_bNeglectIntersect = options.m_bNeglectIntersect;
}

void CDocImportTarget::HandOver(const std::function<void()>& steps) {
    CSemaphoreLock viewLock(&g_csViewDraw);
    CSemaphoreLock pageLock(&g_csPageData);
    steps();
}

CCompoundCurve* CDocImportTarget::AddSegmentCurve(std::vector<CEntity*> segments, int cutter) {
    return m_doc.AddCompoundCurve(std::move(segments), cutter, 0.0, false, 0.0);
}

CCompoundCurve* CDocImportTarget::AddPointCurve(const std::vector<std::pair<double, double>>& points,
                                                int cutter) {
    return m_doc.EnterBuiltCurve(CRuviRIDoc::BuildPointCurve(points), cutter);
}

std::vector<CCompoundCurve*> CDocImportTarget::Curves() const {
    std::vector<CCompoundCurve*> curves;
    curves.reserve(static_cast<size_t>(m_doc.m_arrCurves.GetSize()));
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
        curves.push_back(m_doc.m_arrCurves[i]);
    }
    return curves;
}

void CDocImportTarget::MoveDrawingTo(double x, double y) {
    m_doc.MoveDrawingTo(x, y);
}

void CDocImportTarget::RefreshImportedCurves() {
    m_doc.RefreshImportedCurves();
}

void CDocImportTarget::RebuildLayers(bool notify) {
    if (notify) {
        m_doc.RebuildLayersAndNotify();
    } else {
        m_doc.RebuildLayers();
    }
}

void CDocImportTarget::RemoveDuplicateCurves() {
    m_doc.RemoveDuplicateCurves();
}

void CDocImportTarget::BuildContourTree(const std::vector<CCompoundCurve*>& curves, bool group, bool quick,
                                        bool tolerant) {
    m_doc.BuildContourTree(curves, group, quick, tolerant);
}

void CDocImportTarget::BuildLooseContourTree(const std::vector<CCompoundCurve*>& curves, bool quick,
                                             bool tolerant) {
    m_doc.BuildLooseContourTree(curves, quick, tolerant);
}

void CDocImportTarget::BuildGroupedContourTree(const std::vector<CCompoundCurve*>& curves, bool quick,
                                               bool tolerant) {
    m_doc.BuildGroupedContourTree(curves, quick, tolerant);
}

void CDocImportTarget::BuildJobContourTree(bool quick) {
    m_doc.BuildDocContourTree(false, quick, false);
}

void CDocImportTarget::RebuildPages() {
    m_doc.RebuildPages();
}

void CDocImportTarget::SetModified() {
    m_doc.SetModifiedFlag();
}

void CDocImportTarget::ClearJob() {
    m_doc.DeleteContents();
}

void CDocImportTarget::BackupTaskFile(const CString& extension, const CString& path) {
    m_doc.BackupTaskFile(extension, path);
}

void CDocImportTarget::ShowPartsForNesting() {
    // The parts go to the nesting client view (Shift+N) once the import has returned and the page list is
    // complete; a call still queued when the document goes is dropped with its receiver.
    CRuviRIDoc* doc = &m_doc;
    QMetaObject::invokeMethod(
        doc->m_pWindowCalls.get(), [doc] { doc->OnCmdMsg(ID_NEST_CLIENT_VIEW); }, Qt::QueuedConnection);
}

void CDocImportTarget::PostText(const CString& text) {
    if (IMainWindowLink* frame = GetMainWindowLink()) {
        frame->PostText(text);
    }
}
