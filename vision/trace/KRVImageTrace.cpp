#include "vision/trace/KRVImageTrace.h"

#include <climits>
#include <cmath>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <string>

#include "base/Log.h"

namespace {

struct ParamDeleter {
    void operator()(potrace_param_t* p) const { potrace_param_free(p); }
};
struct StateDeleter {
    void operator()(potrace_state_t* s) const { potrace_state_free(s); }
};

constexpr int kWordBits = static_cast<int>(sizeof(potrace_word) * CHAR_BIT);
constexpr potrace_word kLeftmostBit = potrace_word{1} << (kWordBits - 1);

CPoint3D ToPoint(const potrace_dpoint_t& p) {
    return CPoint3D(p.x, p.y, 0.0);
}

}  // namespace

void DeleteOutlineGroups(std::vector<TraceOutlineGroup>& groups) {
    for (TraceOutlineGroup& group : groups) {
        delete group.m_pOuter;
        group.m_pOuter = nullptr;
        for (CPolyline* hole : group.m_vecHoles) {
            delete hole;
        }
        group.m_vecHoles.clear();
    }
    groups.clear();
}

void KRVImageTrace::SetSampleStep(double step) {
    if (!(step > 0.0)) {
        WriteLog(("Tracing: a sampling step of " + std::to_string(step) + " is not above 0; the step stays " +
                  std::to_string(m_dSampleStep))
                     .c_str());
        return;
    }
    m_dSampleStep = step;
}

void BuildTraceBitmap(const cv::Mat& binary, TraceBitmap& out) {
    const int w = binary.cols;
    const int h = binary.rows;
    const int dy = (w + kWordBits - 1) / kWordBits;
    out.m_words.assign(static_cast<std::size_t>(dy) * static_cast<std::size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = binary.ptr<unsigned char>(y);
        potrace_word* words = out.m_words.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(dy);
        for (int x0 = 0, k = 0; x0 < w; x0 += kWordBits, ++k) {
            const int end = std::min(w, x0 + kWordBits);
            potrace_word word = 0;
            potrace_word bit = kLeftmostBit;
            for (int x = x0; x < end; ++x, bit >>= 1) {
                if (row[x] > 0) {
                    word |= bit;
                }
            }
            words[k] = word;
        }
    }
    out.m_bitmap.w = w;
    out.m_bitmap.h = h;
    out.m_bitmap.dy = dy;
    out.m_bitmap.map = out.m_words.data();
}

bool KRVImageTrace::Trace(const cv::Mat& image) {
    if (image.empty() || image.type() != CV_8UC3) {
        WriteLog("Tracing: the picture is not an 8-bit picture with 3 channels; nothing is traced.");
        return false;
    }
    TraceBitmap bitmap;
    {
        cv::Mat grey;
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
        cv::Mat binary;
        cv::threshold(grey, binary, static_cast<double>(m_nThreshold), 255.0, cv::THRESH_BINARY);
        BuildTraceBitmap(binary, bitmap);
    }
    const std::unique_ptr<potrace_param_t, ParamDeleter> param(potrace_param_default());
    if (!param) {
        return false;
    }
    param->alphamax = m_dAlphaMax;
    param->opttolerance = m_dOptTolerance;
    param->turdsize = m_nTurdSize;
    const std::unique_ptr<potrace_state_t, StateDeleter> state(potrace_trace(param.get(), &bitmap.m_bitmap));
    if (!state || state->status != POTRACE_STATUS_OK) {
        return false;
    }
    m_vecGroups = CollectOutlineGroups(state->plist, m_dSampleStep, m_dMinArea, m_dMaxArea, m_nOutermostOnly);
    return true;
}

std::vector<TraceOutlineGroup> CollectOutlineGroups(const potrace_path_t* list, double step, double minArea,
                                                    double maxArea, int outermost) {
    std::vector<TraceOutlineGroup> result;
    int counter = 1;
    for (const potrace_path_t* path = list; path != nullptr; path = path->next) {
        if (path->sign != '+') {
            continue;  // holes are reached through their region
        }
        if (outermost > 0 && counter > 1) {
            break;
        }
        if (MakeOutlineGroup(path, step, minArea, maxArea, false, true)) {
            std::optional<TraceOutlineGroup> group =
                MakeOutlineGroup(path, step, minArea, maxArea, false, false);
            group->m_bFrame = counter == 1;
            result.push_back(*group);
        }
        ++counter;
    }
    return result;
}

std::optional<TraceOutlineGroup> MakeOutlineGroup(const potrace_path_t* path, double step, double minArea,
                                                  double maxArea, bool skipHoles, bool checkOnly) {
    // The area is an int; the default upper bound does not fit one.
    const double area = static_cast<double>(path->area);
    if (!(minArea < area && area < maxArea)) {
        return std::nullopt;
    }
    TraceOutlineGroup group;
    if (checkOnly) {
        return group;
    }
    group.m_pOuter = PathToPolyline(path, step, minArea);
    if (!skipHoles) {
        group.m_vecHoles = CollectHoles(path, step, minArea);
    }
    return group;
}

std::vector<CPolyline*> CollectHoles(const potrace_path_t* path, double step, double minArea) {
    std::vector<CPolyline*> holes;
    for (const potrace_path_t* child = path->childlist; child != nullptr; child = child->sibling) {
        if (child->sign == '-' && static_cast<double>(child->area) > minArea) {
            if (CPolyline* hole = PathToPolyline(child, step, minArea)) {
                holes.push_back(hole);
            }
        }
    }
    return holes;
}

CPolyline* PathToPolyline(const potrace_path_t* path, double step, double minArea) {
    if (static_cast<double>(path->area) < minArea) {
        return nullptr;
    }
    auto polyline = std::make_unique<CPolyline>();
    const potrace_curve_t& curve = path->curve;
    for (int i = 0; i < curve.n; ++i) {
        const potrace_dpoint_t* c = curve.c[i];
        if (curve.tag[i] == POTRACE_CURVETO) {
            const CPoint3D start =
                polyline->GetCount() > 0 ? polyline->GetEndPoint() : ToPoint(curve.c[curve.n - 1][2]);
            const CPoint3D c0 = ToPoint(c[0]);
            const CPoint3D c1 = ToPoint(c[1]);
            const CPoint3D c2 = ToPoint(c[2]);
            const int n = BezierStepCount(start, c0, c1, c2, step);
            for (int k = 1; k <= n; ++k) {
                const CPoint3D p = BezierPoint(start, c0, c1, c2, static_cast<double>(k) / n);
                polyline->AddVertexXYZ(p.m_dX, p.m_dY, 0.0);
            }
        } else if (curve.tag[i] == POTRACE_CORNER) {
            polyline->AddVertexXYZ(c[1].x, c[1].y, 0.0);
            polyline->AddVertexXYZ(c[2].x, c[2].y, 0.0);
        }
    }
    return polyline.release();
}

int BezierStepCount(const CPoint3D& p0, const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3,
                    double step) {
    const double length = std::hypot(p1.m_dX - p0.m_dX, p1.m_dY - p0.m_dY) +
                          std::hypot(p2.m_dX - p1.m_dX, p2.m_dY - p1.m_dY) +
                          std::hypot(p3.m_dX - p2.m_dX, p3.m_dY - p2.m_dY);
    const double count = length / step;
    // A count beyond an int (or not a number) cannot come from a picture; it gets the minimum.
    int n = count >= 0.0 && count < static_cast<double>(INT_MAX) ? static_cast<int>(count) : 0;
    if (n < 3) {
        n = 3;
    }
    return n;
}

CPoint3D LerpPoint(const CPoint3D& a, const CPoint3D& b, double t) {
    return CPoint3D(a.m_dX + (b.m_dX - a.m_dX) * t, a.m_dY + (b.m_dY - a.m_dY) * t, 0.0);
}

CPoint3D BezierPoint(const CPoint3D& p0, const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3,
                     double t) {
    const CPoint3D q0 = LerpPoint(p0, p1, t);
    const CPoint3D q1 = LerpPoint(p1, p2, t);
    const CPoint3D q2 = LerpPoint(p2, p3, t);
    const CPoint3D r0 = LerpPoint(q0, q1, t);
    const CPoint3D r1 = LerpPoint(q1, q2, t);
    return LerpPoint(r0, r1, t);
}
