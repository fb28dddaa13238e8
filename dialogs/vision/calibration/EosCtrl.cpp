/*
 * Wraps a camera engine in a Qt widget, turning the engine's callbacks into signals and its live
 * view into a painted picture. Commands go straight through to the engine and return its answer.
 * In the other direction a timer drives Pump, which first lets the engine deliver its events and
 * then keeps a copy of the current frame for paintEvent. The engine's handlers hold a pointer to
 * the widget, so they are detached before the widget goes.
 */
#include "dialogs/vision/calibration/EosCtrl.h"

#include <QPainter>
#include <QVariant>
#include <opencv2/imgproc.hpp>

CEosCtrl::CEosCtrl(QWidget* parent)
    : QWidget(parent), m_engine(std::make_unique<ruviri::axcamera::CameraEngine>()) {
    setObjectName("1932");
    ruviri::axcamera::EventHandlers handlers;
    handlers.propertyValue = [this](int property, const std::string& value) {
        emit PropertyValue(property, QString::fromStdString(value));
    };
    handlers.propertyChoice = [this](int property, const std::string& text, int code, bool settable) {
        emit PropertyChoice(property, QString::fromStdString(text), code, settable);
    };
    handlers.namedEvent = [this](const std::string& name, const ruviri::axcamera::Variant& value) {
        // get_if matches the type held and converts nothing, so a bool reaches the slot as a bool
        // and not as 0 or 1. A value of none of the three types leaves v invalid.
        QVariant v;
        if (const bool* b = std::get_if<bool>(&value))
            v = *b;
        else if (const int* i = std::get_if<int>(&value))
            v = *i;
        else if (const std::string* s = std::get_if<std::string>(&value))
            v = QString::fromStdString(*s);
        emit NamedEvent(QString::fromStdString(name), v);
    };
    handlers.fourInts = [this](int a, int b, int c, int d) { emit FourInts(a, b, c, d); };
    m_engine->SetHandlers(std::move(handlers));
    // The handlers are in place before the timer starts, so the first tick already finds them.
    m_pump.setInterval(30);
    connect(&m_pump, &QTimer::timeout, this, [this] { Pump(); });
    m_pump.start();
}

CEosCtrl::~CEosCtrl() {
    m_pump.stop();
    // No event may reach a half-destroyed window.
    m_engine->SetHandlers({});
}

// Returns what the engine's own Pump returned; a frame taken here does not change it. The live
// view is tested after the events are delivered, and a hidden control skips the frame conversion.
int CEosCtrl::Pump() {
    const int delivered = m_engine->Pump();
    if (m_engine->LiveViewRunning() && isVisible()) {
        const cv::Mat frame = m_engine->LiveViewFrame();
        if (!frame.empty() && frame.type() == CV_8UC3) {
            cv::Mat rgb;
            cv::cvtColor(frame, rgb, cv::COLOR_BGR2RGB);
            // This QImage only borrows the pixels of rgb, which are freed at the end of the block,
            // so copy() gives m_frame its own. The step is passed because rows may be longer than
            // three bytes per pixel.
            m_frame = QImage(rgb.data, rgb.cols, rgb.rows, static_cast<int>(rgb.step), QImage::Format_RGB888)
                          .copy();
            update();
        }
    }
    return delivered;
}

bool CEosCtrl::OpenCamera(short index) {
    return m_engine->OpenCamera(index);
}
bool CEosCtrl::StartLiveView() {
    return m_engine->StartLiveView();
}
bool CEosCtrl::StopLiveView() {
    return m_engine->StopLiveView();
}
bool CEosCtrl::TakePicture(const std::string& path) {
    return m_engine->TakePictureToFile(path);
}
bool CEosCtrl::SetCameraProperty(int property, int value) {
    return m_engine->SetProperty(property, value);
}
short CEosCtrl::GetCameraCount() {
    return m_engine->CameraCount();
}
std::string CEosCtrl::GetCameraName(short index) {
    return m_engine->CameraName(index);
}
void CEosCtrl::SetViewRotation(short degrees) {
    m_engine->SetViewRotation(degrees);
}
void CEosCtrl::Method29(unsigned int value) {
    m_engine->Method29(value);
}
bool CEosCtrl::AutoFocus() {
    return m_engine->AutoFocus();
}
void CEosCtrl::Method31(unsigned int value) {
    m_engine->Method31(value);
}
void CEosCtrl::Method36(unsigned int a, unsigned int b) {
    m_engine->Method36(a, b);
}
void CEosCtrl::Method40(short value) {
    m_engine->Method40(value);
}
void CEosCtrl::SetProperty2(bool value) {
    m_engine->SetProperty2(value);
}
void CEosCtrl::SetBorderStyle(short style) {
    m_engine->SetBorderStyle(style);
}

void CEosCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // m_frame keeps the last picture after the live view stops, so the running test is what turns
    // the control black again.
    if (m_frame.isNull() || !m_engine->LiveViewRunning())
        return;
    // The frame is fitted whole and centred: 1200x800 in a 600x600 control becomes 600x400, drawn
    // at (0, 100) with black bars above and below.
    const QImage scaled = m_frame.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
}
