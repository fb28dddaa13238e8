#pragma once
// The industrial camera's exposure time, gain and frame rate: read from the camera, written to it,
// and kept in the camera window's settings record (saved after every write).
#include <QDialog>

class CIndustrialCamera;
class CDialogCamera;
class QLineEdit;

class CDlgCameraSetting : public QDialog {
    Q_OBJECT
public:
    // The camera is not owned (null: no industrial camera; the buttons then only keep the typed
    // values). With the camera window the record's three values are shown.
    CDlgCameraSetting(CIndustrialCamera* camera, CDialogCamera* cameraDialog, QWidget* parent = nullptr);

    CIndustrialCamera* m_hCamera = nullptr;
    double m_dExposure = 0;
    double m_dGain = 0;
    double m_dFrameRate = 0;

    // 0, or -1 when the camera call failed (the member keeps its value); 0 without a camera.
    int ReadExposure();
    int ReadGain();
    int ReadFrameRate();
    int WriteExposure();
    int WriteGain();
    int WriteFrameRate();
    // Button 1633: exposure, frame rate, gain in this order.
    void OnRead();
    // Button 1636: the three writes around a stop and restart of grabbing; the record receives the
    // typed values and is saved whatever the camera answered.
    void OnWrite();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void TakeValues();
    void ShowValues();
    CDialogCamera* m_pCameraDialog = nullptr;
    QLineEdit *m_editExposure = nullptr, *m_editGain = nullptr, *m_editFrameRate = nullptr;
};
