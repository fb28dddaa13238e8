// The vision dialog's apply of the settings dialogs and its two outputs: the picture control's
// shapes go to the job either in machine millimetres through the zone calibration or in picture
// pixels with the picture behind the main view.
#include <QSlider>
#include <exception>
#include <memory>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/entities/KrvBezierCurves.h"
#include "geometry/entities/KrvCtrlCurve.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "view/RuviRIView.h"
#include "view/StaticGL.h"
#include "vision/calibration/ZoneCalibration.h"
#include "vision/halcon/ShapeTemplate.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/recognition/RecognitionParaFile.h"
#include "dialogs/vision/topcamera/DlgTopCamera.h"
#include "vision/topcamera/VisionCut.h"

namespace {

constexpr int kContourOutsideZonesText = 9902;

// Every point of the shapes that go out: the contours, the drawn polylines and the first
// point-list shapes (and with all, the second point-list shapes).
template <typename Visit>
void ForEachOutputPoint(CStaticGL& picture, bool all, Visit visit) {
    for (auto* list : {&picture.m_shapes, &picture.m_drawnPolylines})
        for (CPolyline* polyline : *list)
            if (polyline != nullptr)
                for (INT_PTR i = 0; i < polyline->m_pts.GetSize(); ++i)
                    if (polyline->m_pts[i] != nullptr)
                        visit(*polyline->m_pts[i]);
    for (CKrvCtrlCurve* curve : picture.m_ctrlCurves)
        if (curve != nullptr)
            for (CPoint3D& p : curve->m_vecCurve)
                visit(p);
    if (!all)
        return;
    for (CKrvBezierCurves* chain : picture.m_bezierCurves)
        if (chain != nullptr)
            for (CPoint3D& p : chain->m_vecPoints)
                visit(p);
}

}  // namespace

int CDlgTopCamera::OnApplyExtraction() {
    if (m_bBusy)
        return 0;
    UpdateData(true);
    m_bBusy = true;
    try {
        if (m_iMode == 0 && m_pImageTrace != nullptr) {
            // The apply traces outlines; button 1792 finds edge contours in this mode.
            m_pImageTrace->ClearCurves();
            m_pImageTrace->SetImageFromMat(m_matImage.clone());
            m_pImageTrace->TraceImage(&m_recogPara);
            ShowContours(m_pImageTrace->GetPolylines());
        } else if (m_iMode == 1) {
            ShowTemplateMatches();
        } else if (m_iMode == 2) {
            const std::vector<std::unique_ptr<CPolyline>> lines =
                ExtractLineContours(m_matImage, m_recogPara);
            std::vector<CPolyline*> shown;
            shown.reserve(lines.size());
            for (const auto& line : lines)
                shown.push_back(line.get());
            ShowContours(shown);
        }
    } catch (const std::exception& e) {
        m_bBusy = false;
        WriteLog((std::string("large-format vision: the extraction failed: ") + e.what()).c_str());
        AfxMessageBox(e.what(), MB_OK);
        return 0;
    }
    m_bBusy = false;
    AfxMessageBox("Success", MB_OK);
    return 0;
}

bool CDlgTopCamera::OnBnClickedOutputContours() {
    UpdateData(true);
    m_recogPara.m_thread_value = m_sliderThreshold->value();
    m_recogPara.m_iExtractMode = m_iMode;
    SavePictureRecognitionPara(m_recogPara, RecognitionParaPath());
    if (m_bBusy || m_pImageTrace == nullptr)
        return false;
    CRuviRIDoc* doc = Document();
    if (doc == nullptr)
        return false;
    CStaticGL& picture = *m_staticPicture;
    // Every point is mapped before any is changed: a point the zones give no position (no zones,
    // a degenerate zone) would otherwise go to the job at the origin, so then nothing goes.
    std::vector<CPoint3D> mapped;
    bool inside = true;
    ForEachOutputPoint(picture, false, [&](const CPoint3D& p) {
        CPoint3D machine;
        if (inside && PixelToMachine(m_caliPara, machine, p.m_dX, p.m_dY))
            mapped.emplace_back(machine.m_dX, machine.m_dY, 0.0);
        else
            inside = false;
    });
    if (!inside) {
        AfxMessageBox(GetLangText(kContourOutsideZonesText), MB_OK);
        return false;
    }
    m_bBusy = true;
    UpdateData(true);
    m_pImageTrace->ClearCurves();
    std::size_t next = 0;
    ForEachOutputPoint(picture, false, [&](CPoint3D& p) { p = mapped[next++]; });
    if (m_pImageTrace->m_pTraceDocument == nullptr)
        m_pImageTrace->m_pTraceDocument = doc->GetTraceLink();
    m_pImageTrace->AddPolylines(picture.m_shapes);
    m_pImageTrace->AddPolylines(picture.m_drawnPolylines);
    m_pImageTrace->AddPolylinesFromList(picture.m_ctrlCurves);
    m_pImageTrace->AddCurvesToDocument(1.0);
    m_bBusy = false;
    close();
    return true;
}

bool CDlgTopCamera::OnBnClickedOutputPicture() {
    CRuviRIDoc* doc = Document();
    if (m_bBusy || m_pImageTrace == nullptr || doc == nullptr)
        return false;
    auto* view = dynamic_cast<CRuviRIView*>(doc->GetView(CRuviRIView::GetThisClass()));
    const cv::Mat background = m_matImage.clone();
    m_bBusy = true;
    UpdateData(true);
    m_pImageTrace->ClearCurves();
    CStaticGL& picture = *m_staticPicture;
    // Picture pixels become drawing units as they are.
    ForEachOutputPoint(picture, true, [](CPoint3D& p) { p.m_dZ = 0.0; });
    if (m_pImageTrace->m_pTraceDocument == nullptr)
        m_pImageTrace->m_pTraceDocument = doc->GetTraceLink();
    m_pImageTrace->AddPolylines(picture.m_shapes);
    m_pImageTrace->AddPolylines(picture.m_drawnPolylines);
    m_pImageTrace->AddPolylinesFromList(picture.m_ctrlCurves);
    m_pImageTrace->AddPointListsAsPolylines(picture.m_bezierCurves);
    m_pImageTrace->AddCurvesToDocument(1.0);
    m_bBusy = false;
    if (view != nullptr && !background.empty()) {
        view->m_matBackImage = background;
        view->m_bTextureFromImage = 1;
        view->m_bShowBackImage = 1;
        view->m_bReloadTexture = 1;
        view->update();
    }
    close();
    return true;
}
