// Tracing a picture into the closed outlines of its dark shapes.
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <string>

#include "base/Log.h"
#include "geometry/polyline/AzClipper.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/trace/KRVImageTrace.h"

namespace {

// The white frame put around the picture, so that the frame is the outermost bright region and
// every dark shape touching the picture's border is still a closed hole.
constexpr int kFrame = 10;
// Larger padded pictures are refused: their working copies would take gigabytes.
constexpr double kMaxTracePixels = 200'000'000.0;

void Log(const std::string& text) {
    WriteLog(text.c_str());
}

// Whether the picture can be traced: 8-bit grey, BGR or BGRA (logged when not).
bool Traceable(const cv::Mat& picture) {
    if (picture.depth() != CV_8U) {
        Log("Tracing: the picture is not 8-bit (OpenCV depth " + std::to_string(picture.depth()) +
            "); nothing is traced.");
        return false;
    }
    const int channels = picture.channels();
    if (channels != 1 && channels != 3 && channels != 4) {
        Log("Tracing: a picture of " + std::to_string(channels) + " channels is not traced.");
        return false;
    }
    return true;
}

}  // namespace

void CImageTrace::TraceImage(const PictureRecognitionParameters* para, const cv::Mat* image) {
    const cv::Mat* source = image != nullptr ? image : GetImage();
    if (source == nullptr || source->empty() || para == nullptr) {
        return;
    }
    const int w = source->cols;
    const int h = source->rows;
    if (static_cast<double>(w + 2 * kFrame) * static_cast<double>(h + 2 * kFrame) > kMaxTracePixels) {
        Log("Tracing: a picture of " + std::to_string(w) + " x " + std::to_string(h) +
            " pixels is too large to trace.");
        return;
    }
    if (!Traceable(*source)) {
        return;
    }

    KRVImageTrace tracer;
    tracer.SetThreshold(para->m_thread_value);
    tracer.SetTurdSize(para->m_iMinimunPixelThread);
    tracer.SetAlphaMax(para->m_dSmoothPara / 100.0 * 1.3334);
    tracer.SetOptTolerance(para->m_dCurveOptimizationPara / 100.0);
    const double step = (100.0 - para->m_dBezierSample) / 100.0 * 10.0;
    tracer.SetSampleStep(step > 0.0 ? step : 0.2);
    tracer.SetMinArea(para->m_bSizeLimit_x != 0 ? para->m_dSizeLimit_x : 0.0);
    tracer.SetMaxArea(para->m_bSizeLimit_y != 0 ? para->m_dSizeLimit_y : 9999999999.0);
    tracer.SetOutermostOnly(para->m_bExtractOutMost != 0 ? 1 : -1);
    if (!tracer.Trace(*source, kFrame)) {
        return;
    }
    std::vector<TraceOutlineGroup> groups = tracer.GetGroups();
    if (groups.empty()) {
        return;
    }
    DeletePolylines(m_vecPolylines);

    for (TraceOutlineGroup& group : groups) {
        // Only the frame's own outline goes: when the area bounds reject the frame, the first
        // group is a real bright region (an island inside a dark shape) whose outline is a cut.
        if (group.m_bFrame) {
            delete group.m_pOuter;
        } else if (group.m_pOuter != nullptr) {
            group.m_pOuter->Close();
            group.m_pOuter->MakeClockwise();
            m_vecPolylines.push_back(group.m_pOuter);
        }
        group.m_pOuter = nullptr;
        for (CPolyline*& hole : group.m_vecHoles) {
            hole->Close();
            m_vecPolylines.push_back(hole);
            hole = nullptr;
        }
    }

    const double d = para->m_dOffsetDis;
    if (!m_vecPolylines.empty() && std::fabs(d) > 0.0) {
        std::vector<CPolyline*> input;
        for (CPolyline* polyline : m_vecPolylines) {
            if (polyline->GetCount() > 0) {
                input.push_back(polyline);
            }
        }
        std::vector<CPolyline*> output;
        AzClipper::Offset(input, output, d, ClipperLibX::jtSquare, 0.0, true);
        DeletePolylines(m_vecPolylines);
        for (CPolyline* polyline : output) {
            polyline->MoveAndFlipY(h, -kFrame, -kFrame);
            m_vecPolylines.push_back(polyline);
        }
    } else {
        for (CPolyline* polyline : m_vecPolylines) {
            polyline->MoveAndFlipY(h, -kFrame, -kFrame);
            polyline->Simplify(6, 1, 0.002, 0.0);
        }
    }
}
