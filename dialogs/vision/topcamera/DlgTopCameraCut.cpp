// The vision dialog's template from a selected shape and its vision cut: the worker thread waits
// for the camera's picture, searches the marks and maps them; everything that touches a widget,
// the document or the card runs back on the user-interface thread.
#include <QMetaObject>
#include <QPushButton>
#include <QSlider>
#include <chrono>
#include <filesystem>

#include "app/document/RuviRIDoc.h"
#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "view/StaticGL.h"
#include "dialogs/vision/calibration/EosCtrl.h"
#include "dialogs/vision/calibration/TopCameraHooks.h"
#include "vision/halcon/ShapeTemplate.h"
#include "vision/recognition/ImageTrace.h"
#include "dialogs/vision/topcamera/DlgTopCamera.h"
#include "vision/topcamera/VisionCut.h"

namespace {

// Entry numbers for GetLangText, which supplies the message in the current language.
constexpr int kSelectOneShapeText = 962;
constexpr int kMarkCountDiffersText = 455;
constexpr int kNoMarkCurveText = 456;
constexpr int kNoPictureText = 9900;
constexpr int kMarkOutsideZonesText = 9901;

// Appends to what the polyline already holds and sets every height to 0, so only the planar shape
// goes on to the template.
void PointsToPolyline(const std::vector<CPoint3D>& points, CPolyline& polyline) {
    for (const CPoint3D& p : points)
        polyline.AddVertexXYZ(p.m_dX, p.m_dY, 0);
}

}  // namespace

void CDlgTopCamera::ShowContours(const std::vector<CPolyline*>& contours) {
    // Painting is off while the shapes are handed over, so that no repaint meets a half-changed
    // list; the update afterwards asks for one fresh drawing.
    m_staticPicture->EnablePaint(false);
    m_staticPicture->AddShapes(contours, 0, 1, true);
    m_staticPicture->EnablePaint(true);
    m_staticPicture->update();
}

void CDlgTopCamera::ShowTemplateMatches() {
    // The template object is global and the vision cut's worker searches with it too, so the lock
    // is held from the clearing to the display. The mutex is recursive, so this thread may take it
    // again in a nested call. Without a picture nothing is searched after the clearing.
    const std::lock_guard<std::recursive_mutex> lock(g_shapeTemplateLargeFormat.m_mutex);
    g_shapeTemplateLargeFormat.ClearFoundCurves();
    if (!m_matImage.empty()) {
        // Copying a cv::Mat shares its pixels; the clone gives the template pixels of its own,
        // apart from the dialog's picture.
        g_shapeTemplateLargeFormat.SetImageFromMat(m_matImage.clone());
        g_shapeTemplateLargeFormat.Load(&m_recogPara);
    }
    // Shown in picture coordinates (y upward); the second call turns the stored curves back to
    // their rows.
    ShowContours(g_shapeTemplateLargeFormat.GetFoundCurves());
    g_shapeTemplateLargeFormat.GetFoundCurves();
}

void CDlgTopCamera::OnBnClickedExtractContours() {
    if (m_bBusy)
        return;
    UpdateData(true);
    // Written after UpdateData has read the widgets, so the slider and the current mode decide
    // these two fields whatever was read before.
    m_recogPara.m_thread_value = m_sliderThreshold->value();
    m_recogPara.m_iExtractMode = m_iMode;
    CropBoxToRecord();
    m_bBusy = true;
    try {
        if (m_iMode == 0 && m_pImageTrace != nullptr) {
            m_pImageTrace->ExtractLinesAndCircles(m_matImage.clone(), &m_recogPara, false);
            ShowContours(m_pImageTrace->GetPolylines());
        } else if (m_iMode == 1) {
            ShowTemplateMatches();
        } else if (m_iMode == 2 && m_pImageTrace != nullptr) {
            m_pImageTrace->TraceSkeleton(m_matImage.clone(), m_recogPara);
            ShowContours(m_pImageTrace->GetPolylines());
        }
    } catch (const std::exception& e) {
        AfxMessageBox(e.what(), MB_OK);
    }
    // Also reached after a caught exception, because the handler does not return; a flag left set
    // would make every later click return at once.
    m_bBusy = false;
}

// Turns the selected shape into the default template and switches the dialog to template mode. The
// result is 0 on every path, so it does not tell success from failure. With several shapes
// selected the message appears and the first one is used.
int CDlgTopCamera::OnCreateTemplate() {
    CStaticGL& picture = *m_staticPicture;
    const INT_PTR selected = picture.m_selKinds.GetSize();
    if (selected != 1)
        AfxMessageBox(GetLangText(kSelectOneShapeText), MB_OK);
    if (selected == 0 || picture.m_selIndices.GetSize() == 0)
        return 0;
    const int kind = picture.m_selKinds[0];
    const int index = picture.m_selIndices[0];
    const auto inRange = [index](const auto& list) {
        // The selection stores plain numbers, so the index is checked against the list it refers
        // to; the negative test comes before the cast, which would turn -1 into a huge value.
        return index >= 0 && static_cast<std::size_t>(index) < list.size() && list[index] != nullptr;
    };
    CPolyline source;
    switch (kind) {
        case CStaticGL::kDrawnPolyline:
            if (!inRange(picture.m_drawnPolylines))
                return 0;
            picture.m_drawnPolylines[index]->CopyVerticesTo(&source, false, 0);
            break;
        case CStaticGL::kCtrlCurve:
            if (!inRange(picture.m_ctrlCurves))
                return 0;
            PointsToPolyline(picture.m_ctrlCurves[index]->m_vecCurve, source);
            break;
        case CStaticGL::kBezierSet:
            if (!inRange(picture.m_bezierCurves))
                return 0;
            PointsToPolyline(picture.m_bezierCurves[index]->m_vecPoints, source);
            break;
        case CStaticGL::kShape:
            if (!inRange(picture.m_shapes))
                return 0;
            // A selected contour is drawn dashed; the template's contour is not a selection.
            picture.m_shapes[index]->m_bSelected = 0;
            picture.m_shapes[index]->CopyVerticesTo(&source, false, 0);
            break;
        default:
            return 0;
    }
    // Reads the widgets first, because the start and end angles passed to MakeDefaultTemplate come
    // from the record.
    UpdateData(true);
    std::string error;
    if (!MakeDefaultTemplate(g_shapeTemplateLargeFormat, m_matImage, source,
                             m_recogPara.m_iTemplate_Start_angle, m_recogPara.m_iTemplate_End_angle, error)) {
        // A failure may come without a text; then only the log mentions it, and mode and record
        // stay as they were.
        if (!error.empty())
            AfxMessageBox(error.c_str(), MB_OK);
        WriteLog(("large-format vision: no template from the selected shape " + error).c_str());
        return 0;
    }
    m_iMode = 1;
    if (m_recogPara.m_iExtractMode != 1) {
        m_recogPara.m_iExtractMode = 1;
        EnableModeButtons();
    }
    // The count and the name list describe the same templates and must agree: one entry, the
    // template just made.
    m_recogPara.m_iTemplateCount = 1;
    m_recogPara.m_strTemplateName.RemoveAll();
    m_recogPara.m_strTemplateName.Add(CString(kDefaultTemplateName));
    UpdateData(false);
    EnableModeButtons();
    picture.update();
    return 0;
}

// Collects the mark centres, requests a picture and starts the worker, which posts its result back
// to this thread. The earlier marks are cleared before the checks, so a start that fails later
// does not leave old ones in the document.
void CDlgTopCamera::OnStartVisionCut() {
    if (m_bWorkerRunning.load())
        return;
    // A finished thread stays joinable until it is joined, and assigning a new thread to a
    // joinable std::thread ends the program.
    if (m_worker.joinable())
        m_worker.join();
    CRuviRIDoc* doc = Document();
    if (doc == nullptr)
        return;
    doc->m_vecMarkPoints.clear();
    CCurveGroup* group = doc->GetCurrentCurveGroup();
    if (group == nullptr)
        return;
    for (const CPoint3D& mark : MarkCurveCentres(group))
        doc->m_vecMarkPoints.emplace_back(mark.m_dX, mark.m_dY, 0.0);
    if (doc->m_vecMarkPoints.empty()) {
        AfxMessageBox(GetLangText(kNoMarkCurveText), MB_OK);
        return;
    }
    if (!m_bCameraOpen)
        return;
    UpdateData(true);
    // A picture left from an earlier request must not be searched.
    const std::string path = m_szFilesFolder + "/" + std::to_string(kTopCameraPictureNumber) + ".jpg";
    std::error_code ignored;
    // The error_code form does not throw, and a file that is not there is the normal case.
    std::filesystem::remove(path, ignored);
    m_bPictureRequested = 1;
    m_ctrlCamera->StopLiveView();

    const int marks = static_cast<int>(doc->m_vecMarkPoints.size());
    // Both flags are set before the thread exists: the worker must not see an old stop request,
    // and a second click must find it running.
    m_bStopWorker = false;
    m_bWorkerRunning = true;
    Button("1936")->setEnabled(false);
    const std::chrono::milliseconds limit(m_iPictureWaitMs);
    // The record, the calibration and the number of marks are captured by value, so changes in the
    // dialog do not alter a running search. The flags are reached through this, so the dialog must
    // outlive the thread.
    m_worker = std::thread([this, path, limit, marks, para = m_recogPara, grid = m_caliPara] {
        const auto started = std::chrono::steady_clock::now();
        cv::Mat picture = WaitForPictureFile(
            path, limit, m_bStopWorker, [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); });
        // Shared, because the queued function needs the result after the worker's own function has
        // ended.
        auto result = std::make_shared<MarkLocation>();
        const bool got = !picture.empty();
        if (got && !m_bStopWorker.load())
            *result = LocateMarks(picture, para, g_shapeTemplateLargeFormat, grid, marks);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        WriteLog(
            ("large-format vision: the vision cut took " + std::to_string(took.count()) + " ms").c_str());
        // After a stop request nothing is posted and the worker only clears its running flag.
        if (!m_bStopWorker.load())
            QMetaObject::invokeMethod(
                this,
                [this, got, result, picture, marks] {
                    m_bWorkerRunning = false;
                    // Posting is the worker's last step, so this join is short. StopVisionCut may
                    // already have joined when the stop came after the posting, hence the test.
                    if (m_worker.joinable())
                        m_worker.join();
                    Button("1936")->setEnabled(true);
                    if (!got) {
                        AfxMessageBox(GetLangText(kNoPictureText), MB_OK);
                        return;
                    }
                    m_matImage = picture;
                    ShowImage();
                    std::vector<CPolyline*> shown;
                    // Borrowed pointers: the contours still belong to result, which lives as long
                    // as this queued function.
                    for (const auto& contour : result->contours)
                        shown.push_back(contour.get());
                    ShowContours(shown);
                    // The contours are already on display here, so the operator sees what was
                    // found; both failure branches return before marks are stored or the start
                    // command is sent. With 3 found of 4 the text begins "find 3,input =4".
                    if (result->status == MarkLocation::Status::CountMismatch) {
                        CString text;
                        text.Format("find %d,input =%d", result->found, marks);
                        text += GetLangText(kMarkCountDiffersText);
                        AfxMessageBox(text, MB_OK);
                        return;
                    }
                    if (result->status == MarkLocation::Status::BadZone) {
                        AfxMessageBox(GetLangText(kMarkOutsideZonesText), MB_OK);
                        return;
                    }
                    CRuviRIDoc* doc = Document();
                    if (doc == nullptr)
                        return;
                    doc->m_vecLocatedMarks.clear();
                    for (const CPoint3D& p : result->machine)
                        doc->m_vecLocatedMarks.emplace_back(p.m_dX, p.m_dY, 0.0);
                    // The marks and this flag must be in place before the command goes out, so the
                    // command comes last.
                    m_card.m_bTopCameraLocated = 1;
                    if (GetTopCameraHooks().sendBottomPanelCommand)
                        GetTopCameraHooks().sendBottomPanelCommand(IDC_START_PAUSE);
                },
                Qt::QueuedConnection);
        else
            m_bWorkerRunning = false;
    });
}

// Blocks the caller until the worker has ended. The flag is handed to the wait for the picture but
// not to LocateMarks, so a search already under way is waited out.
void CDlgTopCamera::StopVisionCut() {
    m_bStopWorker = true;
    if (m_worker.joinable())
        m_worker.join();
    m_bWorkerRunning = false;
}
