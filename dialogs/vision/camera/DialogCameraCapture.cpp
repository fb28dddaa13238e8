// The capture thread and the frame pipeline: grab, turn, recognise, show.
#include <QImage>
#include <cmath>
#include <cstdio>
#include <limits>
#include <opencv2/imgproc.hpp>

#include "app/document/MainWindowLink.h"
#include "machine/card/CardCalls.h"
#include "machine/card/NewMotionCard.h"
#include "platform/camsim/CameraFeatures.h"
#include "platform/gts/Gts.h"
#include "platform/win/TimeSource.h"
#include "vision/camera/CameraRunFlags.h"
#include "dialogs/vision/camera/DialogCamera.h"
#include "vision/camera/FramePipeline.h"
#include "vision/halcon/ShapeTemplate.h"

namespace {

constexpr unsigned int kBayerGR8 = 0x01080008, kBayerRG8 = 0x01080009, kBayerGB8 = 0x0108000A,
                       kBayerBG8 = 0x0108000B;

const cv::Scalar kRed(0, 0, 255), kGreen(0, 255, 0), kBlue(255, 0, 0);

QString Format2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return QString::fromLatin1(text);
}

void PostToMainWindow(const char* text) {
    if (IMainWindowLink* frame = GetMainWindowLink())
        frame->PostText(text);
}

}  // namespace

bool CDialogCamera::AxesIdle() const {
    // The fault bit as the card's status test reads it, and also the moving bit: no recognition
    // while the machine moves.
    if (m_card.AxesStatusClear(1) != 1)
        return false;
    const short last = m_card.m_Para.m_iMachineType == 3 ? 7 : 8;
    for (short profile = 1; profile <= last; ++profile)
        if (IsAxisMoving(1, profile))
            return false;
    return true;
}

void CDialogCamera::WakeCapture() {
    { std::lock_guard<std::mutex> lock(m_hCaptureMutex); }
    m_cvCapture.notify_all();
}

void CDialogCamera::StartCaptureThread() {
    JoinCaptureThread();
    // The flags are set here, before the thread runs, and not again by the thread: a pause asked
    // right after the start (a barcode read stops the grabbing to use the frame buffer) would be
    // undone by a late start of the thread, which would then grab into the buffer being used.
    g_bCaptureRun = 1;
    g_bGrabFrames = 1;
    m_grabThread = std::thread([this] { GrabThreadProc(); });
}

// The waits below are platform waits of the time source: a thread that takes part in virtual
// time (a grabbing thread does) lets the clock run while it waits for another.
void CDialogCamera::JoinCaptureThread() {
    if (m_grabThread.joinable()) {
        g_bCaptureRun = 0;
        WakeCapture();
        ruviri::win::WaitScope waiting;
        m_grabThread.join();
    }
}

void CDialogCamera::WaitUntilNotBusy() {
    ruviri::win::WaitScope waiting;
    std::unique_lock<std::mutex> lock(m_hCaptureMutex);
    m_cvCapture.wait(lock, [this] { return m_bGrabBusy.load() == 0; });
}

void CDialogCamera::GrabThreadProc() {
    while (g_bCaptureRun) {
        if (g_bGrabFrames) {
            {
                std::lock_guard<std::mutex> lock(m_hCaptureMutex);
                if (!g_bGrabFrames || !g_bCaptureRun)
                    continue;
                m_bGrabBusy = 1;
            }
            GrabAndProcessFrame();
            {
                std::lock_guard<std::mutex> lock(m_hCaptureMutex);
                m_bGrabBusy = 0;
            }
            m_cvCapture.notify_all();
        } else {
            // Idle: wait in wall time, never on the virtual clock, so an idle camera does not
            // move simulated time (nor hold it back).
            ruviri::win::WaitScope waiting;
            std::unique_lock<std::mutex> lock(m_hCaptureMutex);
            m_cvCapture.wait_for(lock, std::chrono::milliseconds(50),
                                 [] { return g_bGrabFrames.load() != 0 || g_bCaptureRun.load() == 0; });
        }
    }
    // Grabbing on this thread ends with it, so the camera's clock hold is given back.
}

void CDialogCamera::SetNoMark() {
    m_bMarkFound = false;
    m_dMarkRadius = 0;
    m_dOffsetX = kNoMarkOffset;
    m_dOffsetY = kNoMarkOffset;
}

bool CDialogCamera::EnsureFrameBuffer(bool captureThread) {
    if (m_pFrameBuf)
        return true;
    // The capture thread tries again every pass: it tells the main window once per failure, not
    // once per pass.
    const auto report = [this, captureThread](const char* text) {
        if (!captureThread || !m_bBufferFailureReported.exchange(true))
            PostToMainWindow(text);
    };
    long long payload = 0;
    if (m_pCamera == nullptr || m_pCamera->GetIntValue(ruviri::camera_feature::kPayloadSize, &payload) != 0 ||
        payload <= 0) {
        report("failed in get PayloadSize");
        return false;
    }
    // The grab takes the buffer size in 32 bits: a larger payload would be wrapped, not grabbed.
    if (static_cast<unsigned long long>(payload) > std::numeric_limits<unsigned int>::max() - 2048ull) {
        report("failed in get PayloadSize");
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(payload) + 2048;
    m_pFrameBuf.reset(new (std::nothrow) unsigned char[size]);
    if (!m_pFrameBuf) {
        report("malloc fail");
        return false;
    }
    m_nFrameBufSize = static_cast<unsigned int>(size);
    m_bBufferFailureReported = false;
    return true;
}

void CDialogCamera::PauseAfterFailure(int milliseconds) {
    ruviri::win::WaitScope waiting;
    std::unique_lock<std::mutex> lock(m_hCaptureMutex);
    m_cvCapture.wait_for(lock, std::chrono::milliseconds(milliseconds),
                         [] { return g_bCaptureRun.load() == 0 || g_bGrabFrames.load() == 0; });
}

std::unique_lock<std::mutex> CDialogCamera::LockVideoDevice() {
    // The other user may hold the device while it waits for a frame on the virtual clock.
    ruviri::win::WaitScope waiting;
    return std::unique_lock<std::mutex>(m_hVideoMutex);
}

cv::Mat CDialogCamera::ReadVideoFrame() {
    const std::unique_lock<std::mutex> lock = LockVideoDevice();
    cv::Mat frame;
    if (!m_videoCapture.isOpened())
        return frame;
    m_videoCapture.read(frame);
    return frame.clone();
}

bool CDialogCamera::OpenVideoDevice() {
    const std::unique_lock<std::mutex> lock = LockVideoDevice();
    if (!m_videoCapture.isOpened())
        m_videoCapture.open(0);
    return m_videoCapture.isOpened();
}

void CDialogCamera::ReleaseVideoDevice() {
    const std::unique_lock<std::mutex> lock = LockVideoDevice();
    if (m_videoCapture.isOpened())
        m_videoCapture.release();
}

bool CDialogCamera::VideoDeviceOpen() {
    const std::unique_lock<std::mutex> lock = LockVideoDevice();
    return m_videoCapture.isOpened();
}

void CDialogCamera::GrabAndProcessFrame() {
    const bool video = UsesVideoDevice();
    if (m_pCamera == nullptr) {
        if (!video) {
            PauseAfterFailure(20);
            return;
        }
        if (!VideoDeviceOpen() && !OpenVideoDevice()) {
            PauseAfterFailure(20);
            return;
        }
    }
    ++m_nFrameCount;
    const MachineParameters& para = m_card.m_Para;
    const int newCamera = para.m_bisSmallMachineNewCamera;
    const int s3 = para.m_bisS3, s3t = para.m_bisS3_T;

    if (!video) {
        MvFrameInfo info;
        unsigned int length = 0;
        if (!m_pFrameBuf) {
            if (!EnsureFrameBuffer(true)) {
                PauseAfterFailure(200);
                return;
            }
            m_pRawImage.release();
            m_pGrabImage.release();
            if (m_pCamera->GetOneFrameTimeout(m_pFrameBuf.get(), &length, m_nFrameBufSize, &info, 100) == 0) {
                const int type = m_bMonoCamera ? CV_8UC1 : CV_8UC3;
                m_pRawImage.create(info.height, info.width, type);
                m_pGrabImage.create(info.height, info.width, type);
            }
        }
        if (m_pCamera->GetOneFrameTimeout(m_pFrameBuf.get(), &length, m_nFrameBufSize, &info, 200) != 0) {
            // Time-out: the previous results stay. A camera that fails at once (lost) would
            // otherwise keep the loop spinning.
            PauseAfterFailure(20);
            return;
        }
        const bool oneChannel = m_bBayerCamera || m_bMonoCamera;
        if (static_cast<unsigned long long>(info.width) * info.height * (oneChannel ? 1 : 3) >
            m_nFrameBufSize)
            return;
        cv::Mat wrapped(info.height, info.width, oneChannel ? CV_8UC1 : CV_8UC3, m_pFrameBuf.get());
        if (wrapped.empty())
            return;
        if (newCamera && !(s3 && s3t)) {
            cv::flip(wrapped, wrapped, 0);
            cv::flip(wrapped, wrapped, 1);
        }
        if (m_bBayerCamera) {
            // OpenCV's code of the same name as the frame's format, then red and blue exchanged:
            // OpenCV names its Bayer codes one position off the camera's, and the exchange makes
            // the colours right again.
            int code = -1;
            switch (info.pixelType) {
                case kBayerBG8:
                    code = cv::COLOR_BayerBG2BGR;
                    break;
                case kBayerRG8:
                    code = cv::COLOR_BayerRG2BGR;
                    break;
                case kBayerGB8:
                    code = cv::COLOR_BayerGB2BGR;
                    break;
                case kBayerGR8:
                    code = cv::COLOR_BayerGR2BGR;
                    break;
                default:
                    break;
            }
            cv::Mat colour;
            if (code >= 0)
                cv::cvtColor(wrapped, colour, code);
            else
                cv::cvtColor(wrapped, colour, cv::COLOR_GRAY2BGR);
            cv::cvtColor(colour, m_pGrabImage, cv::COLOR_RGB2BGR);
        } else if (m_bMonoCamera) {
            m_pGrabImage = wrapped;
        } else {
            cv::cvtColor(wrapped, m_pGrabImage, cv::COLOR_RGB2BGR);
        }
        const double angle = newCamera && !s3t ? 0 : 90;
        m_pShowImage = RotateImage(m_pGrabImage, angle, false);
    } else {
        cv::Mat frame = ReadVideoFrame();
        if (m_bFirstVideoFrame) {
            m_bFirstVideoFrame = 0;
            m_pGrayImage.release();
            if (!frame.empty())
                m_pRawImage.create(frame.rows, frame.cols, CV_8UC3);
        }
        if (frame.empty())
            return;
        m_pRawImage = frame;
        m_pShowImage = RotateImage(frame, 0, false);
    }
    if (m_pShowImage.empty())
        return;

    if (m_bSmartSearch) {
        DrawImage(m_pShowImage);
        return;
    }
    m_pGrayImage = cv::Mat(m_pShowImage.rows, m_pShowImage.cols, CV_8UC1);
    if (m_bEdgeMode)
        RecogniseEdge(m_pShowImage);
    else
        RecogniseMarks(m_pShowImage);
    DrawImage(m_pShowImage);
}

void CDialogCamera::RecogniseEdge(cv::Mat& show) {
    if (!AxesIdle()) {
        SetNoMark();
        return;
    }
    const int cx = show.cols / 2, cy = show.rows / 2;
    const CaptureSettings settings = CaptureSettingsCopy();
    double x = 0, y = 0;
    if (!CShapeTemplate::FindDarkAreaEdgePoint(show, m_iThreshold, x, y, m_iEdgeAxis != 0,
                                               settings.searchDir)) {
        SetNoMark();
        return;
    }
    m_bMarkFound = true;
    m_dMarkRadius = 100;
    m_dMarkX = x;
    m_dMarkY = y;
    m_dOffsetX = cx - x;
    m_dOffsetY = cy - y;
    cv::line(show, cv::Point(static_cast<int>(x - 50), static_cast<int>(y)),
             cv::Point(static_cast<int>(x + 50), static_cast<int>(y)), kBlue, 5, cv::LINE_8);
    cv::line(show, cv::Point(static_cast<int>(x), static_cast<int>(y - 50)),
             cv::Point(static_cast<int>(x), static_cast<int>(y + 50)), kBlue, 5, cv::LINE_8);
    PostControlText(1383, Format2(m_dOffsetX));
    PostControlText(1384, Format2(m_dOffsetY));
}

void CDialogCamera::RecogniseMarks(cv::Mat& show) {
    const int cx = show.cols / 2, cy = show.rows / 2;
    const double r0 = m_dRadius;
    const int r = static_cast<int>(r0);
    const int shape = m_iShape;
    const CaptureSettings settings = CaptureSettingsCopy();
    if (AxesIdle()) {
        if (g_bTwoMarkMode) {
            std::vector<CPoint3D> centres;
            double radius = 0;
            const bool found = CShapeTemplate::FindTwoCircleMarks(
                show, r, m_iThreshold, centres, radius, settings.matchDegree, shape, settings.reverse != 0);
            if (found) {
                m_bMarkFound = true;
                if (centres.size() == 2)
                    m_dMarkRadius =
                        std::hypot(centres[0].m_dX - centres[1].m_dX, centres[0].m_dY - centres[1].m_dY);
                for (const CPoint3D& c : centres)
                    cv::circle(show, cv::Point(static_cast<int>(c.m_dX), static_cast<int>(c.m_dY)),
                               static_cast<int>(radius), kGreen, 3, cv::LINE_AA);
            } else {
                m_bMarkFound = false;
                m_dMarkRadius = 0;
                centres.clear();
            }
            std::lock_guard<std::mutex> lock(m_hMarkCentresMutex);
            m_vecMarkCentres = std::move(centres);
        } else {
            double x = 0, y = 0, radius = 0;
            if (CShapeTemplate::FindSingleMark(show, r, m_iThreshold, x, y, radius, settings.matchDegree,
                                               shape, settings.reverse != 0)) {
                m_bMarkFound = true;
                m_dMarkRadius = radius;
                m_dMarkX = x;
                m_dMarkY = y;
                const cv::Point c(static_cast<int>(x), static_cast<int>(y));
                const int R = static_cast<int>(radius);
                if (shape == 0) {
                    cv::circle(show, c, R, kGreen, 3, cv::LINE_AA);
                } else if (shape == 1) {
                    cv::rectangle(show, cv::Point(c.x - R, c.y - R), cv::Point(c.x + R, c.y + R), kGreen, 3,
                                  cv::LINE_AA);
                } else {
                    cv::line(show, cv::Point(c.x - R, c.y), cv::Point(c.x + R, c.y), kBlue, 3, cv::LINE_8);
                    cv::line(show, cv::Point(c.x, c.y - R), cv::Point(c.x, c.y + R), kBlue, 3, cv::LINE_8);
                }
                m_dOffsetX = cx - x;
                m_dOffsetY = cy - y;
                PostControlText(1383, Format2(m_dOffsetX));
                PostControlText(1384, Format2(m_dOffsetY));
                PostControlText(2071, Format2(radius));
            } else {
                SetNoMark();
            }
        }
    } else {
        SetNoMark();
    }
    // The expected mark at the picture centre, in red.
    if (shape == 0) {
        cv::circle(show, cv::Point(cx, cy), r, kRed, 3, cv::LINE_AA);
    } else if (shape == 1) {
        cv::rectangle(show, cv::Point(static_cast<int>(cx - r0), static_cast<int>(cy - r0)),
                      cv::Point(static_cast<int>(cx + r0), static_cast<int>(cy + r0)), kRed, 3, cv::LINE_AA);
    } else {
        cv::line(show, cv::Point(static_cast<int>(cx - r0), cy), cv::Point(static_cast<int>(cx + r0), cy),
                 kRed, 3, cv::LINE_8);
        cv::line(show, cv::Point(cx, static_cast<int>(cy - r0)), cv::Point(cx, static_cast<int>(cy + r0)),
                 kRed, 3, cv::LINE_8);
    }
}

void CDialogCamera::DrawImage(const cv::Mat& image) {
    if (image.empty() || image.cols == 0 || image.rows == 0)
        return;
    const int wc = m_pictureWidth, hc = m_pictureHeight;
    if (wc <= 0 || hc <= 0)
        return;
    const cv::Mat turned = TurnForDisplay(image, CaptureSettingsCopy().rotateIndex);
    const cv::Rect place = FitIntoControl(turned.cols, turned.rows, wc, hc);
    if (place.width <= 0 || place.height <= 0)
        return;
    cv::Mat canvas(hc, wc, CV_8UC3, cv::Scalar::all(0));
    cv::Mat colour;
    if (turned.channels() == 1)
        cv::cvtColor(turned, colour, cv::COLOR_GRAY2BGR);
    else
        colour = turned;
    cv::resize(colour, canvas(place), place.size(), 0, 0, cv::INTER_AREA);
    cv::cvtColor(canvas, canvas, cv::COLOR_BGR2RGB);
    const QImage picture =
        QImage(canvas.data, canvas.cols, canvas.rows, static_cast<int>(canvas.step), QImage::Format_RGB888)
            .copy();
    QMetaObject::invokeMethod(
        this, [this, picture] { ShowPicture(picture); }, Qt::QueuedConnection);
}
