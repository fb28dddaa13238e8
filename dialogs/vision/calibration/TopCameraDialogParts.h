#pragma once
// What the two top-camera dialogs (the top-camera picture dialog and the large-format vision
// dialog) do alike over their camera control, their picture views and the recognition record:
// one piece of code so both keep answering the camera and the files the same way.
#include <QString>
#include <opencv2/core.hpp>
#include <string>

#include "machine/parameters/PictureRecognitionParameters.h"

class CDlgCameraCalibration;
class CEosCtrl;
class CImageTrace;
class CNewMotionCard;
class CShapeTemplate;
class CStaticGL;
class ICameraCalibrationParent;
class QComboBox;
class QWidget;

// The filter of the dialogs' "Opening Image..." file choice.
inline constexpr const char* kTopCameraImageFilter =
    "Supported Types (*.jpg *.png *.gif *.bmp);;Tiff (*.tiff *.tif);;All Files (*)";

// The control's start-up settings; false when no camera is attached.
bool PrepareEosCamera(CEosCtrl& camera);

// A shutter value the camera reports: its entry chosen, or the text shown when not listed.
void ShowShutterValue(QComboBox& shutter, const QString& value);

// Whether a focus-mode value the camera reports lets the auto focus run.
bool FocusModeAllowsAutoFocus(const QString& value);

// The shutter entry the user chose, sent to the camera.
void SendShutterChoice(CEosCtrl& camera, const QComboBox& shutter, int index);

// A picture shown in the view in place of what it showed, shapes cleared.
void ShowPictureIn(CStaticGL& view, const cv::Mat& picture);

// The view told to read the picture from the file (the calibration panel's capture).
void ShowPictureFileIn(CStaticGL& view, const std::string& path);

// Clears the template's shape model when it holds one.
void ClearShapeModel(CShapeTemplate& shapeTemplate);

// Searches the cross points of the template's picture for the calibration panel and hands them
// to the panel; the record's extraction mode is the same again afterwards.
void FindCalibrationCrosses(CShapeTemplate& shapeTemplate, PictureRecognitionParameters& para,
                            CDlgCameraCalibration& panel);

// The template management window opened afresh (the old one destroyed) on the dialog's picture,
// showing the shapes of the dialog's view; the template's shape model is cleared, as the window
// makes its own. Stays null without a tracer or a template management window to make.
void ReopenTemplateManager(QWidget*& window, CImageTrace* trace, PictureRecognitionParameters& para,
                           const cv::Mat& picture, CStaticGL& source, QWidget* parent,
                           CShapeTemplate& shapeTemplate);

// The calibration panel opened afresh (the old one destroyed) as a window of its own on the
// dialog's picture, showing the shapes of the dialog's view, working on card. Stays null without
// a tracer.
void ReopenCalibrationPanel(CNewMotionCard& card, CDlgCameraCalibration*& panel, CImageTrace* trace,
                            const cv::Mat& picture, CStaticGL& source, ICameraCalibrationParent* owner,
                            QWidget* parent);
