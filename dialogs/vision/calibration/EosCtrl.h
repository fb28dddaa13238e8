#pragma once
// The top camera control (control 1932 of the top-camera picture dialog): a window over the
// camera engine of platform/axcamera. Each dispatch method keeps its number beside it; the
// control's events are signals with the same parameters, delivered on the user-interface thread
// by a timer that pumps the engine. The live-view picture is drawn in the control.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/axcamera/CameraEngine.h"

class CEosCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CEosCtrl(QWidget* parent = nullptr);
    ~CEosCtrl() override;

    bool OpenCamera(short index);                     // 3
    bool StartLiveView();                             // 5
    bool StopLiveView();                              // 6
    bool TakePicture(const std::string& path);        // 7
    bool SetCameraProperty(int property, int value);  // 8
    short GetCameraCount();                           // 11
    std::string GetCameraName(short index);           // 12
    void SetViewRotation(short degrees);              // 28
    void Method29(unsigned int value);                // 29
    bool AutoFocus();                                 // 30
    void Method31(unsigned int value);                // 31
    void Method36(unsigned int a, unsigned int b);    // 36
    void Method40(short value);                       // 40
    // Control properties: property 2 and the border style.
    void SetProperty2(bool value);
    void SetBorderStyle(short style);

    // Delivers the engine's queued events now (the timer does it every 30 ms).
    int Pump();
    ruviri::axcamera::CameraEngine& Engine() { return *m_engine; }

signals:
    void PropertyValue(int property, QString value);                           // event 1
    void PropertyChoice(int property, QString text, int code, bool settable);  // event 2
    void NamedEvent(QString name, QVariant value);                             // event 3
    void FourInts(int a, int b, int c, int d);                                 // event 4

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<ruviri::axcamera::CameraEngine> m_engine;
    QTimer m_pump;
    QImage m_frame;
};
