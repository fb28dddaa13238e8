/*
 * Small steps shared by dialogs that own a camera control, picture views and a recognition record.
 * Nothing is stored here: each function works on the objects passed in, and the two Reopen
 * functions also replace the caller's window pointer through a reference. Those two delete the old
 * window first, give the tracer the picture, and only then build the new window on it.
 */
#include "dialogs/vision/calibration/TopCameraDialogParts.h"

#include <QComboBox>
#include <QVariant>
#include <exception>

#include "platform/axcamera/CameraEngine.h"
#include "platform/halcon/ShapeModelOperators.h"
#include "view/StaticGL.h"
#include "dialogs/vision/calibration/DlgCameraCalibration.h"
#include "dialogs/vision/calibration/EosCtrl.h"
#include "dialogs/vision/calibration/TopCameraHooks.h"
#include "vision/halcon/ShapeTemplate.h"
#include "vision/recognition/ImageTrace.h"

bool PrepareEosCamera(CEosCtrl& camera) {
    camera.Method40(1);
    camera.SetProperty2(false);
    camera.SetBorderStyle(0);
    camera.Method29(0);
    camera.Method31(0);
    return camera.GetCameraCount() >= 1;
}

void ShowShutterValue(QComboBox& shutter, const QString& value) {
    const int index = shutter.findText(value);
    // An unlisted text shows only in an editable box; on a fixed list setCurrentText changes
    // nothing.
    if (index >= 0)
        shutter.setCurrentIndex(index);
    else
        shutter.setCurrentText(value);
}

bool FocusModeAllowsAutoFocus(const QString& value) {
    // Manual focus is the single refusal, so a value not known here also lets the auto focus run.
    return value != ruviri::axcamera::kManualFocus;
}

void SendShutterChoice(CEosCtrl& camera, const QComboBox& shutter, int index) {
    // Qt reports -1 when no entry is chosen. The camera's code travels as the entry's item data,
    // not its text; an entry without data would send 0.
    if (index >= 0)
        camera.SetCameraProperty(ruviri::axcamera::kPropertyShutter, shutter.itemData(index).toInt());
}

// The source flag is true for a picture held in m_matImage and false for a path, so each of the
// two Show functions sets it along with its own input. The reload mark comes before update().
void ShowPictureIn(CStaticGL& view, const cv::Mat& picture) {
    view.ClearShapes();
    view.m_matImage = picture;
    view.SetImageSource(true);
    view.SetReloadImage(true);
    view.update();
}

// Unlike ShowPictureIn, this leaves the view's shapes as they are.
void ShowPictureFileIn(CStaticGL& view, const std::string& path) {
    view.SetImagePath(CString(path.c_str()));
    view.SetImageSource(false);
    view.SetReloadImage(true);
    view.update();
}

// An id of -1 means no model. The empty test must come first, as element 0 is read next. After a
// model with id 3 is cleared the id becomes -1, even if clearing threw, so a second call does
// nothing.
void ClearShapeModel(CShapeTemplate& shapeTemplate) {
    if (!shapeTemplate.m_htModelID.IsEmpty() && shapeTemplate.m_htModelID[0].IsNumber() &&
        shapeTemplate.m_htModelID.L() > -1) {
        try {
            ruviri::halcon::clear_shape_model(shapeTemplate.m_htModelID);
        } catch (const std::exception&) {
            // Cleared already by its user.
        }
        shapeTemplate.m_htModelID = ruviri::halcon::HTuple(-1);
    }
}

void FindCalibrationCrosses(CShapeTemplate& shapeTemplate, PictureRecognitionParameters& para,
                            CDlgCameraCalibration& panel) {
    // The crosses are found by the template search whatever extraction the record is set to.
    const int extractMode = para.m_iExtractMode;
    // Load reads the record through the pointer, so the mode is switched in the caller's record: a
    // stored 3 is 1 during the search and 3 again at the end. The cross-point flag is likewise up
    // only for the Load call.
    para.m_iExtractMode = 1;
    shapeTemplate.m_bCrossPoint = true;
    shapeTemplate.Load(&para);
    shapeTemplate.m_bCrossPoint = false;
    panel.ClearFoundPoints();
    // The swap hands the points over without copying; the template is left with the panel's vector
    // as ClearFoundPoints left it.
    panel.m_vecFoundPoints.swap(shapeTemplate.m_vecFoundPoints);
    para.m_iExtractMode = extractMode;
}

void ReopenTemplateManager(QWidget*& window, CImageTrace* trace, PictureRecognitionParameters& para,
                           const cv::Mat& picture, CStaticGL& source, QWidget* parent,
                           CShapeTemplate& shapeTemplate) {
    // The pointer is nulled at once, so every early return below leaves the caller with null and
    // not with a deleted window.
    delete window;
    window = nullptr;
    // The template management dialog's own start-up install fills the top-camera hook.
    const TopCameraHooks& hooks = GetTopCameraHooks();
    if (trace == nullptr || !hooks.createTemplateManager)
        return;
    trace->SetImageFromMat(picture);
    window = hooks.createTemplateManager(&para, trace, parent);
    if (window == nullptr)
        return;
    window->show();
    if (auto* target = window->findChild<CStaticGL*>())
        target->AddPolylinesFrom(&source);
    // Reached only when a new window exists; the early returns keep the template's model.
    ClearShapeModel(shapeTemplate);
}

void ReopenCalibrationPanel(CNewMotionCard& card, CDlgCameraCalibration*& panel, CImageTrace* trace,
                            const cv::Mat& picture, CStaticGL& source, ICameraCalibrationParent* owner,
                            QWidget* parent) {
    // Same pattern as the template window: delete, null, then build only with a tracer.
    delete panel;
    panel = nullptr;
    if (trace == nullptr)
        return;
    trace->SetImageFromMat(picture);
    panel = new CDlgCameraCalibration(card, 0, trace, owner, parent);
    // The window flag is set before show(), because changing it on a visible widget hides that
    // widget.
    panel->setWindowFlag(Qt::Window);
    panel->show();
    panel->m_staticGL->AddPolylinesFrom(&source);
}
