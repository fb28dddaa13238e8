#pragma once
// The bitmap tracer's wrapper: binarises a picture, traces it with potrace and flattens the
// outlines of its bright regions and their holes into chains of vertices. Points are in the picture's
// pixels, x to the right and y down the rows, pixel corners on whole numbers.
#include <potracelib.h>

#include <cstddef>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "geometry/math/Point3D.h"
#include "geometry/polyline/Polyline.h"

// One outline of the trace: its vertices are m_count (x, y) pairs of the tracer's coordinates from
// pair m_first on, along the flattened curve of its path. Not closed: its last vertex is the
// curve's start point.
struct TracedOutline {
    enum class Kind {
        Region,  // a bright region's own outline
        Frame,   // the first bright region of the path list: the white frame around the picture
        Hole,    // a dark shape directly inside the bright region before it
    };
    std::size_t m_first = 0;
    std::size_t m_count = 0;
    Kind m_kind = Kind::Region;
};

// One bright region of the traced picture with the dark shapes directly inside it, as
// polylines. Copying a group copies the pointers: the polylines belong to whoever takes them over.
struct TraceOutlineGroup {
    CPolyline* m_pOuter = nullptr;       // the region's own outline
    std::vector<CPolyline*> m_vecHoles;  // the outlines of its direct child holes
    bool m_bFrame = false;               // made from the first bright region of the path list
};

// Deletes the polylines of the groups (for callers that take none of them).
void DeleteOutlineGroups(std::vector<TraceOutlineGroup>& groups);

class KRVImageTrace {
public:
    KRVImageTrace() = default;

    void SetAlphaMax(double value) { m_dAlphaMax = value; }
    void SetTurdSize(int value) { m_nTurdSize = value; }
    void SetOptTolerance(double value) { m_dOptTolerance = value; }
    void SetThreshold(int value) { m_nThreshold = value; }
    // A step not above 0 keeps the previous one (and is logged).
    void SetSampleStep(double step);
    void SetMinArea(double value) { m_dMinArea = value; }
    void SetMaxArea(double value) { m_dMaxArea = value; }
    // +1: only the first bright region of the path list; -1: every one.
    void SetOutermostOnly(int value) { m_nOutermostOnly = value; }
    double GetSampleStep() const { return m_dSampleStep; }

    // Traces an 8-bit picture of 1 (grey), 3 (BGR) or 4 (BGRA) channels inside a white frame of
    // the given width (the bitmap is the framed picture; the picture itself is not copied):
    // pixels brighter than the threshold are the regions. On success the outlines are replaced:
    // each region that the area bounds take, its own outline followed by its holes', and the
    // answer is true.
    bool Trace(const cv::Mat& image, int frame = 0);
    const std::vector<TracedOutline>& GetOutlines() const { return m_outlines; }
    // The vertices of every outline, x and y by turns.
    const std::vector<double>& GetCoordinates() const { return m_coordinates; }
    // The last trace's outlines as groups of new polylines, one group a region with its holes;
    // the caller owns the polylines. The trace itself keeps plain vertices, which the picture
    // tracer turns into its polylines once.
    std::vector<TraceOutlineGroup> GetGroups() const;

private:
    double m_dAlphaMax = 1.0;
    int m_nTurdSize = 2;
    double m_dOptTolerance = 0.2;
    int m_nThreshold = 0;
    double m_dSampleStep = 1.0;
    std::vector<TracedOutline> m_outlines;
    std::vector<double> m_coordinates;
    double m_dMinArea = 0.0;
    double m_dMaxArea = 9999999999.0;
    int m_nOutermostOnly = -1;
};

// The potrace bitmap of an 8-bit one-channel picture: a bit set where the value is above the
// threshold (0 for a binary picture), the most significant bit of a word the leftmost pixel, one
// row of words per picture row (top row first). The holder owns the words.
struct TraceBitmap {
    std::vector<potrace_word> m_words;
    potrace_bitmap_t m_bitmap{};
};
void BuildTraceBitmap(const cv::Mat& grey, int threshold, TraceBitmap& out);
// The same bitmap made straight from an 8-bit picture of 1 (grey), 3 (BGR) or 4 (BGRA) channels
// inside a white frame of the given width: a colour pixel's grey is OpenCV's cvtColor's, exactly.
void BuildTraceBitmap(const cv::Mat& picture, int threshold, int frame, TraceBitmap& out);
// The widest vector instructions that the calling thread's colour bitmaps are packed with: the
// processor's widest by default. Each gives the same bits; the tests pack with each of them.
enum class TraceBitmapInstructions { Plain, Avx2, Avx512 };
void LimitTraceBitmapInstructions(TraceBitmapInstructions widest);

// The steps of the trace, on potrace's path list: the outlines of the regions whose area lies
// between the bounds (only the first region's with outermost above 0), each followed by its holes
// of an area above minArea, appended to outlines with their vertices appended to coordinates.
void CollectOutlines(const potrace_path_t* list, double step, double minArea, double maxArea, int outermost,
                     std::vector<TracedOutline>& outlines, std::vector<double>& coordinates);
// The same walk as groups of polylines: the regions between the bounds, each with its holes.
std::vector<TraceOutlineGroup> CollectOutlineGroups(const potrace_path_t* list, double step, double minArea,
                                                    double maxArea, int outermost);
// One region's group, or none when its area is outside the bounds; empty in check mode.
std::optional<TraceOutlineGroup> MakeOutlineGroup(const potrace_path_t* path, double step, double minArea,
                                                  double maxArea, bool skipHoles, bool checkOnly);
// The polylines of the path's direct child holes of an area above minArea.
std::vector<CPolyline*> CollectHoles(const potrace_path_t* path, double step, double minArea);
// A new polyline along the flattened curve of the path, or null when its area is below minArea.
// Not closed: its last vertex is the curve's start point.
CPolyline* PathToPolyline(const potrace_path_t* path, double step, double minArea);
// Appends the vertices of the path's flattened curve to coordinates (x and y by turns) and answers
// how many.
std::size_t FlattenPath(const potrace_path_t* path, double step, std::vector<double>& coordinates);
// Points a cubic segment is flattened into: its control polygon's length over the step, at least 3.
int BezierStepCount(const CPoint3D& p0, const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3,
                    double step);
CPoint3D BezierPoint(const CPoint3D& p0, const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3,
                     double t);
CPoint3D LerpPoint(const CPoint3D& a, const CPoint3D& b, double t);
