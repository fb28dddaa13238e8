// Tracing a picture into the closed outlines of its dark shapes.
#include <cmath>
#include <cstddef>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "geometry/polyline/AzClipper.h"
#include "geometry/polyline/PolylineSimplification.h"
#include "geometry/polyline/RingOrientation.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/trace/KRVImageTrace.h"

namespace {

// The white frame put around the picture, so that the frame is the outermost bright region and
// every dark shape touching the picture's border is still a closed hole.
constexpr int kFrame = 10;
// Larger padded pictures are refused: their working copies would take gigabytes.
constexpr double kMaxTracePixels = 200'000'000.0;

// Douglas-Peucker's tolerance on the traced outlines (pixels): it drops the vertices that lie on
// the line through their neighbours, no more.
constexpr double kSimplifyTolerance = 0.002;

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

// Vertex i of x and y pairs.
double X(const simplify::Coords& ring, int i) {
    return ring[2 * static_cast<std::size_t>(i)];
}
double Y(const simplify::Coords& ring, int i) {
    return ring[2 * static_cast<std::size_t>(i) + 1];
}

// Closes the ring of x and y pairs as a polyline closes: its first vertex repeated at the end
// unless the last one is already at it. Answers the closed state that a polyline's closing leaves:
// 0 when a vertex was added, 1 when none was, -1 for an empty ring.
int CloseRing(simplify::Coords& ring) {
    const std::size_t n = ring.size() / 2;
    if (n == 0) {
        return -1;
    }
    if (n > 1 && (ring[0] != ring[2 * n - 2] || ring[1] != ring[2 * n - 1])) {
        ring.push_back(ring[0]);
        ring.push_back(ring[1]);
        return 0;
    }
    return 1;
}

// Reverses a ring that turns counter-clockwise in the bitmap's coordinates (y down the rows).
void MakeRingClockwise(simplify::Coords& ring) {
    const int n = static_cast<int>(ring.size() / 2);
    if (!RingTurnsCounterClockwise(
            n, [&ring](int i) { return X(ring, i); }, [&ring](int i) { return Y(ring, i); })) {
        return;
    }
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        std::swap(ring[2 * static_cast<std::size_t>(i)], ring[2 * static_cast<std::size_t>(j)]);
        std::swap(ring[2 * static_cast<std::size_t>(i) + 1], ring[2 * static_cast<std::size_t>(j) + 1]);
    }
}

// From the framed bitmap's pixels (y down) to the picture's (y up from its bottom edge h).
void FlipRing(simplify::Coords& ring, double h) {
    const double shift = -kFrame;
    for (std::size_t i = 0; i + 1 < ring.size(); i += 2) {
        ring[i] += shift;
        ring[i + 1] = h - (ring[i + 1] + shift);
    }
}

// The vertices of the outlines that a trace replaces, taken out of their polylines to become the
// new outlines' vertices: a retrace writes over thousands of vertices it already holds instead of
// freeing them one by one and making as many again. A vertex handed out is exactly a vertex made
// new; what is not handed out is freed with the stock.
class VertexStock {
public:
    VertexStock() = default;
    VertexStock(const VertexStock&) = delete;
    VertexStock& operator=(const VertexStock&) = delete;
    ~VertexStock() {
        for (; m_next < m_vertices.size(); ++m_next) {
            Prefetch();
            delete m_vertices[m_next];
        }
    }

    // Takes the polylines' vertices and deletes the polylines; the list is left empty.
    void TakeFrom(std::vector<CPolyline*>& polylines) {
        std::size_t count = m_vertices.size();
        for (const CPolyline* polyline : polylines) {
            count += static_cast<std::size_t>(polyline->m_pts.GetSize());
        }
        m_vertices.reserve(count);
        for (CPolyline* polyline : polylines) {
            for (INT_PTR i = 0; i < polyline->m_pts.GetSize(); ++i) {
                // Each is asked for as it is taken, so that the loads overlap with the work
                // on the rings before the vertices are written.
                __builtin_prefetch(polyline->m_pts[i], 1);
                m_vertices.push_back(polyline->m_pts[i]);
            }
            polyline->m_pts.RemoveAll();
            delete polyline;
        }
        polylines.clear();
    }

    // A vertex at (x, y, 0) in the state of one just made.
    CPoint3D* Make(double x, double y) {
        while (m_next < m_vertices.size()) {
            Prefetch();
            CPoint3D* vertex = m_vertices[m_next++];
            // Only a plain vertex is made again in place: a derived one has a size of its own.
            if (typeid(*vertex) == typeid(CPoint3D)) {
                vertex->CPoint3D::~CPoint3D();
                return std::construct_at(vertex, x, y, 0.0);
            }
            delete vertex;
        }
        return new CPoint3D(x, y, 0.0);
    }

private:
    // The vertices were made a trace ago and are out of the cache: each is asked for a few ahead.
    void Prefetch() const {
        constexpr std::size_t kAhead = 8;
        if (m_next + kAhead < m_vertices.size()) {
            __builtin_prefetch(m_vertices[m_next + kAhead], 1);
        }
    }

    std::vector<CPoint3D*> m_vertices;
    std::size_t m_next = 0;
};

// A new polyline of the x and y pairs (z 0) with the given closed state, made in one go.
CPolyline* MakePolyline(const simplify::Coords& vertices, int closedState, VertexStock& stock) {
    auto polyline = std::make_unique<CPolyline>();
    const INT_PTR count = static_cast<INT_PTR>(vertices.size() / 2);
    polyline->m_pts.SetSize(0, count);
    for (std::size_t i = 0; i + 1 < vertices.size(); i += 2) {
        polyline->m_pts.Add(stock.Make(vertices[i], vertices[i + 1]));
    }
    polyline->m_nClosed = closedState;
    return polyline.release();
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
    const std::vector<TracedOutline>& outlines = tracer.GetOutlines();
    if (outlines.empty()) {
        return;
    }
    VertexStock stock;
    stock.TakeFrom(m_vecPolylines);

    // Each outline is closed, turned and simplified as plain coordinates, and becomes a polyline
    // once, with its final vertices: a polyline's vertices are objects of their own.
    const double d = para->m_dOffsetDis;
    const bool offset = std::fabs(d) > 0.0;
    const std::vector<double>& coordinates = tracer.GetCoordinates();
    simplify::Coords ring;
    simplify::Coords kept;
    for (const TracedOutline& outline : outlines) {
        // Only the frame's own outline goes: when the area bounds reject the frame, the first
        // region is a real bright region (an island inside a dark shape) whose outline is a cut.
        if (outline.m_kind == TracedOutline::Kind::Frame) {
            continue;
        }
        const auto first = coordinates.begin() + static_cast<std::ptrdiff_t>(2 * outline.m_first);
        ring.assign(first, first + static_cast<std::ptrdiff_t>(2 * outline.m_count));
        const int closedState = CloseRing(ring);
        if (outline.m_kind == TracedOutline::Kind::Region) {
            MakeRingClockwise(ring);
        }
        const simplify::Coords* vertices = &ring;
        if (!offset) {
            FlipRing(ring, h);
            kept.clear();
            if (ring.size() >= 4) {
                simplify::DouglasPeucker(ring, kSimplifyTolerance, kept);
            }
            if (!kept.empty()) {
                vertices = &kept;
            }
        }
        m_vecPolylines.push_back(MakePolyline(*vertices, closedState, stock));
    }

    if (!m_vecPolylines.empty() && offset) {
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
    }
}
