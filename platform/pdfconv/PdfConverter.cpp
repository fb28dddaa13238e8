#include "platform/pdfconv/PdfConverter.h"

#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>
#include <mupdf/fitz.h>
#include <stdlib.h>
#include <unistd.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/isolation/IsolatedRun.h"
#include "platform/nestkernel/DxfWriter.h"

namespace ruviri::pdfconv {

namespace {

constexpr double kPointToMm = 25.4 / 72.0;
// Flattening never splits one Bezier into more pieces than this, whatever its size.
constexpr int kMaxBezierPieces = 4096;
// Ghostscript may run a PostScript program for at most this long.
constexpr auto kPostScriptTimeLimit = std::chrono::seconds(60);

std::mutex& OptionLock() {
    static std::mutex lock;
    return lock;
}

std::string& OptionsFile() {
    static std::string file;
    return file;
}

struct Point {
    double x;
    double y;
};

// One subpath as it goes into the DXF: millimetres, y up.
struct Outline {
    std::vector<Point> points;
    bool closed = false;
    std::uint32_t rgb = 0;  // 0x00RRGGBB
};

// The clipping polygons work in integers: 1e5 units a millimetre. Points beyond kClipLimit
// millimetres are held there, so no coordinate leaves the integer range; the page clips them
// away in any case.
constexpr double kClipScale = 1e5;
constexpr double kClipLimit = 1e9;

ClipperLib::IntPoint ToClip(const Point& p) {
    const auto unit = [](double v) {
        return static_cast<ClipperLib::cInt>(
            std::llround(std::clamp(v, -kClipLimit, kClipLimit) * kClipScale));
    };
    return ClipperLib::IntPoint(unit(p.x), unit(p.y));
}

Point FromClip(const ClipperLib::IntPoint& p) {
    return Point{static_cast<double>(p.X) / kClipScale, static_cast<double>(p.Y) / kClipScale};
}

// What may be drawn at present: the page, narrowed by every clip the content has set and not yet
// restored. An empty polygon list lets nothing through.
struct ClipRegion {
    ClipperLib::Paths polygons;
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;  // bounds, mm
    bool rectangle = false;                         // the region is exactly its bounds
};

ClipRegion RegionOf(ClipperLib::Paths polygons) {
    ClipRegion region;
    region.polygons = std::move(polygons);
    if (region.polygons.empty()) {
        return region;
    }
    const ClipperLib::IntRect box = [&] {
        ClipperLib::Clipper bounds;
        bounds.AddPaths(region.polygons, ClipperLib::ptSubject, true);
        return bounds.GetBounds();
    }();
    region.x0 = static_cast<double>(box.left) / kClipScale;
    region.y0 = static_cast<double>(box.top) / kClipScale;
    region.x1 = static_cast<double>(box.right) / kClipScale;
    region.y1 = static_cast<double>(box.bottom) / kClipScale;
    if (region.polygons.size() == 1 && region.polygons[0].size() == 4) {
        region.rectangle = true;
        for (const ClipperLib::IntPoint& p : region.polygons[0]) {
            region.rectangle = region.rectangle && (p.X == box.left || p.X == box.right) &&
                               (p.Y == box.top || p.Y == box.bottom);
        }
    }
    return region;
}

ClipperLib::Path RectanglePath(double x0, double y0, double x1, double y1) {
    return {ToClip({x0, y0}), ToClip({x1, y0}), ToClip({x1, y1}), ToClip({x0, y1})};
}

// The region narrowed by closed outlines under their fill rule.
ClipRegion Narrowed(const ClipRegion& region, const ClipperLib::Paths& outlines, bool evenOdd) {
    if (region.polygons.empty() || outlines.empty()) {
        return RegionOf({});
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(outlines, ClipperLib::ptSubject, true);
    clipper.AddPaths(region.polygons, ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    clipper.Execute(ClipperLib::ctIntersection, result,
                    evenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return RegionOf(std::move(result));
}

// What the device collects. It lives outside every fz_try block, and the device and path walker
// callbacks only reach it through a pointer; none of them lets a C++ exception reach MuPDF.
struct Collector {
    std::vector<Outline> outlines;
    std::size_t points = 0;
    bool overflow = false;
    bool failed = false;
    // Placement of the current page: x0 and y1 of its bounds (points) and its x offset (mm).
    double pageX0 = 0.0;
    double pageY1 = 0.0;
    double offset = 0.0;
    // The path being walked.
    fz_matrix ctm = fz_identity;
    std::uint32_t rgb = 0;
    Point current{0.0, 0.0};
    Point start{0.0, 0.0};
    bool open = false;  // outlines.back() takes further segments
    // The outlines of the last filled path, so that its stroke is not taken a second time; when
    // the clip changed the fill, the outlines as the path gave them, to compare the stroke with.
    std::size_t lastFillBegin = 0;
    std::size_t lastFillEnd = 0;
    bool lastWasFill = false;
    std::vector<Outline> lastFillUnclipped;
    bool lastFillClipped = false;
    long long lastFillClipGeneration = 0;
    // The clip stack; its first region is the page. The generation changes with every push and
    // pop, so that a fill and a stroke are known to share one clip.
    std::vector<ClipRegion> clips;
    long long clipGeneration = 0;
    // Characters of shown text, which is not converted.
    long long textCharacters = 0;

    Point ToMm(float x, float y) const {
        const fz_point p = fz_transform_point(fz_make_point(x, y), ctm);
        return Point{(p.x - pageX0) * kPointToMm + offset, (pageY1 - p.y) * kPointToMm};
    }

    void Add(const Point& p) {
        if (overflow) {
            return;
        }
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return;
        }
        if (!open) {
            outlines.push_back(Outline{{current}, false, rgb});
            open = true;
            ++points;
        }
        Outline& outline = outlines.back();
        const Point& last = outline.points.back();
        if (last.x == p.x && last.y == p.y) {
            return;
        }
        if (points >= kMaxPoints) {
            overflow = true;
            return;
        }
        outline.points.push_back(p);
        ++points;
        current = p;
    }

    void MoveTo(const Point& p) {
        open = false;
        current = p;
        start = p;
    }

    void Close() {
        if (open) {
            outlines.back().closed = true;
        }
        open = false;
        current = start;
    }

    // Chords of the cubic from the current point whose distance from the curve stays within the
    // tolerance: uniform steps, n from the bound on the second derivative.
    void Cubic(const Point& p1, const Point& p2, const Point& p3) {
        const Point p0 = current;
        const double d1 = std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y);
        const double d2 = std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y);
        const double bound = std::sqrt(0.75 * std::max(d1, d2) / kChordTolerance);
        // Clamped before the conversion: a bound beyond an int's range (a huge control point) is
        // undefined as an int.
        const double most = kMaxBezierPieces;
        const int n = std::isfinite(bound) ? static_cast<int>(std::clamp(std::ceil(bound), 1.0, most)) : 1;
        for (int i = 1; i <= n; ++i) {
            const double t = static_cast<double>(i) / n;
            const double u = 1.0 - t;
            const double a = u * u * u;
            const double b = 3 * u * u * t;
            const double c = 3 * u * t * t;
            const double d = t * t * t;
            Add(Point{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
        }
    }
};

// ---- the path walker -----------------------------------------------------------------------------

Collector* Of(void* arg) {
    return static_cast<Collector*>(arg);
}

template <typename Step>
void Guarded(void* arg, Step step) noexcept {
    Collector* c = Of(arg);
    if (c->failed) {
        return;
    }
    try {
        step(*c);
    } catch (...) {
        c->failed = true;
    }
}

void WalkMoveTo(fz_context*, void* arg, float x, float y) {
    Guarded(arg, [&](Collector& c) { c.MoveTo(c.ToMm(x, y)); });
}

void WalkLineTo(fz_context*, void* arg, float x, float y) {
    Guarded(arg, [&](Collector& c) { c.Add(c.ToMm(x, y)); });
}

void WalkCurveTo(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
    Guarded(arg, [&](Collector& c) { c.Cubic(c.ToMm(x1, y1), c.ToMm(x2, y2), c.ToMm(x3, y3)); });
}

void WalkClose(fz_context*, void* arg) {
    Guarded(arg, [&](Collector& c) { c.Close(); });
}

// Quadratic, "v" and "y" curves and rectangles are simulated by MuPDF through the four above.
const fz_path_walker kWalker = {WalkMoveTo, WalkLineTo, WalkCurveTo, WalkClose,
                                nullptr,    nullptr,    nullptr,     nullptr};

// ---- the device ----------------------------------------------------------------------------------

struct CollectDevice {
    fz_device super;
    Collector* collector;
};

// The colour as 0x00RRGGBB; black when it cannot be converted.
std::uint32_t ToRgb(fz_context* ctx, fz_colorspace* colorspace, const float* color, fz_color_params params) {
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    if (colorspace != nullptr && color != nullptr) {
        fz_try(ctx) {
            fz_convert_color(ctx, colorspace, color, fz_device_rgb(ctx), rgb, nullptr, params);
        }
        fz_catch(ctx) {
            rgb[0] = rgb[1] = rgb[2] = 0.0f;
        }
    }
    std::uint32_t value = 0;
    for (float channel : rgb) {
        const float clamped = std::clamp(channel, 0.0f, 1.0f);
        value = (value << 8) | static_cast<std::uint32_t>(std::lround(clamped * 255.0f));
    }
    return value;
}

bool SameOutlines(const Outline* a, const Outline* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const Outline& x = a[i];
        const Outline& y = b[i];
        if (x.closed != y.closed || x.points.size() != y.points.size()) {
            return false;
        }
        for (std::size_t k = 0; k < x.points.size(); ++k) {
            if (x.points[k].x != y.points[k].x || x.points[k].y != y.points[k].y) {
                return false;
            }
        }
    }
    return true;
}

bool InsideRectangle(const ClipRegion& region, const std::vector<Outline>& outlines, std::size_t begin) {
    for (std::size_t i = begin; i < outlines.size(); ++i) {
        for (const Point& p : outlines[i].points) {
            if (!(p.x >= region.x0 && p.x <= region.x1 && p.y >= region.y0 && p.y <= region.y1)) {
                return false;
            }
        }
    }
    return true;
}

// Cuts the outlines from begin on to the clip region: a filled path keeps the outline of what of
// its area shows (closed), a stroked one the pieces of its lines that show. False when nothing
// had to be cut.
bool ClipOutlines(Collector* c, std::size_t begin, bool fill, bool evenOdd) {
    const ClipRegion& region = c->clips.back();
    if (region.rectangle && InsideRectangle(region, c->outlines, begin)) {
        return false;
    }
    std::vector<Outline> clipped;
    if (!region.polygons.empty()) {
        ClipperLib::Clipper clipper;
        for (std::size_t i = begin; i < c->outlines.size(); ++i) {
            const Outline& outline = c->outlines[i];
            ClipperLib::Path path;
            for (const Point& p : outline.points) {
                path.push_back(ToClip(p));
            }
            const bool area = fill && path.size() >= 3;
            if (!area && outline.closed && !path.empty()) {
                path.push_back(path.front());
            }
            if (path.size() >= 2) {
                clipper.AddPath(path, ClipperLib::ptSubject, area);
            }
        }
        clipper.AddPaths(region.polygons, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        clipper.Execute(ClipperLib::ctIntersection, tree,
                        evenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        ClipperLib::Paths closed;
        ClipperLib::Paths open;
        ClipperLib::ClosedPathsFromPolyTree(tree, closed);
        ClipperLib::OpenPathsFromPolyTree(tree, open);
        for (const ClipperLib::Path& path : closed) {
            Outline outline{{}, true, c->rgb};
            for (const ClipperLib::IntPoint& p : path) {
                outline.points.push_back(FromClip(p));
            }
            clipped.push_back(std::move(outline));
        }
        for (const ClipperLib::Path& path : open) {
            Outline outline{{}, false, c->rgb};
            for (const ClipperLib::IntPoint& p : path) {
                outline.points.push_back(FromClip(p));
            }
            // A closed line that lies wholly inside comes back as a ring.
            if (outline.points.size() > 3 && path.front() == path.back()) {
                outline.points.pop_back();
                outline.closed = true;
            }
            clipped.push_back(std::move(outline));
        }
    }
    for (std::size_t i = begin; i < c->outlines.size(); ++i) {
        c->points -= c->outlines[i].points.size();
    }
    c->outlines.resize(begin);
    for (Outline& outline : clipped) {
        c->points += outline.points.size();
        c->outlines.push_back(std::move(outline));
    }
    return true;
}

// Walks the path into the collector and cuts it to the clip. Nothing in here throws into MuPDF:
// fz_walk_path only calls the guarded walker, and the clipping's failures end the collection.
void Collect(fz_context* ctx, Collector* c, const fz_path* path, fz_matrix ctm, std::uint32_t rgb, bool fill,
             bool evenOdd) {
    if (c->failed || c->overflow) {
        return;
    }
    c->ctm = ctm;
    c->rgb = rgb;
    c->open = false;
    const std::size_t begin = c->outlines.size();
    fz_walk_path(ctx, path, &kWalker, c);
    c->open = false;
    const std::size_t end = c->outlines.size();
    try {
        if (!fill && c->lastWasFill && c->lastFillEnd == begin &&
            c->lastFillClipGeneration == c->clipGeneration) {
            const bool same = c->lastFillClipped ? end - begin == c->lastFillUnclipped.size() &&
                                                       SameOutlines(c->lastFillUnclipped.data(),
                                                                    c->outlines.data() + begin, end - begin)
                                                 : end - begin == c->lastFillEnd - c->lastFillBegin &&
                                                       SameOutlines(c->outlines.data() + c->lastFillBegin,
                                                                    c->outlines.data() + begin, end - begin);
            if (same) {
                // The stroke of the path just filled: taken once, in the stroke colour.
                for (std::size_t i = begin; i < end; ++i) {
                    c->points -= c->outlines[i].points.size();
                }
                c->outlines.resize(begin);
                for (std::size_t i = c->lastFillBegin; i < c->lastFillEnd; ++i) {
                    c->outlines[i].rgb = rgb;
                }
                c->lastWasFill = false;
                c->lastFillUnclipped.clear();
                return;
            }
        }
        std::vector<Outline> unclipped;
        if (fill) {
            unclipped.assign(c->outlines.begin() + static_cast<std::ptrdiff_t>(begin), c->outlines.end());
        }
        const bool clipped = ClipOutlines(c, begin, fill, evenOdd);
        c->lastWasFill = fill;
        c->lastFillBegin = begin;
        c->lastFillEnd = c->outlines.size();
        c->lastFillClipped = fill && clipped;
        c->lastFillUnclipped = c->lastFillClipped ? std::move(unclipped) : std::vector<Outline>();
        c->lastFillClipGeneration = c->clipGeneration;
    } catch (...) {
        c->failed = true;
    }
}

// ---- the clip stack ------------------------------------------------------------------------------

// A rectangle of page space (y down) in millimetres.
ClipperLib::Path PageRectangle(const Collector& c, fz_rect r) {
    const double x0 = (r.x0 - c.pageX0) * kPointToMm + c.offset;
    const double x1 = (r.x1 - c.pageX0) * kPointToMm + c.offset;
    const double y0 = (c.pageY1 - r.y1) * kPointToMm;
    const double y1 = (c.pageY1 - r.y0) * kPointToMm;
    return RectanglePath(x0, y0, x1, y1);
}

void PushClip(Collector* c, ClipRegion region) {
    c->clips.push_back(std::move(region));
    ++c->clipGeneration;
    c->lastWasFill = false;
}

// Clips to the rectangle (the bounds of a stroke, a text or an image mask, whose exact shapes are
// not followed); an empty rectangle lets nothing through.
void PushClipRectangle(Collector* c, fz_rect r) {
    if (c->failed) {
        return;
    }
    try {
        const bool empty = !(r.x1 > r.x0 && r.y1 > r.y0);
        PushClip(c, empty ? RegionOf({}) : Narrowed(c->clips.back(), {PageRectangle(*c, r)}, false));
    } catch (...) {
        c->failed = true;
    }
}

void DeviceClipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
                    fz_rect) {
    Collector* c = reinterpret_cast<CollectDevice*>(dev)->collector;
    if (c->failed) {
        return;
    }
    // The clip path is walked like a drawn one, then taken out of the drawing again.
    c->ctm = ctm;
    c->open = false;
    const std::size_t begin = c->outlines.size();
    const bool overflow = c->overflow;
    fz_walk_path(ctx, path, &kWalker, c);
    c->open = false;
    try {
        ClipperLib::Paths polygons;
        for (std::size_t i = begin; i < c->outlines.size(); ++i) {
            ClipperLib::Path polygon;
            for (const Point& p : c->outlines[i].points) {
                polygon.push_back(ToClip(p));
            }
            c->points -= c->outlines[i].points.size();
            if (polygon.size() >= 3) {
                polygons.push_back(std::move(polygon));
            }
        }
        c->outlines.resize(begin);
        c->overflow = overflow;
        PushClip(c, Narrowed(c->clips.back(), polygons, evenOdd != 0));
    } catch (...) {
        c->failed = true;
    }
}

void DeviceClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                          fz_matrix ctm, fz_rect) {
    Collector* c = reinterpret_cast<CollectDevice*>(dev)->collector;
    PushClipRectangle(c, fz_bound_path(ctx, path, stroke, ctm));
}

// The bounds of a text; only plain C objects live here, so an error's longjmp skips nothing.
fz_rect TextBounds(fz_context* ctx, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm) {
    fz_rect bounds = fz_empty_rect;
    fz_try(ctx) {
        bounds = fz_bound_text(ctx, text, stroke, ctm);
    }
    fz_catch(ctx) {
        bounds = fz_empty_rect;
    }
    return bounds;
}

long long CharactersOf(const fz_text* text) {
    long long count = 0;
    for (const fz_text_span* span = text != nullptr ? text->head : nullptr; span != nullptr;
         span = span->next) {
        count += span->len;
    }
    return count;
}

void DeviceClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect) {
    Collector* c = reinterpret_cast<CollectDevice*>(dev)->collector;
    c->textCharacters += CharactersOf(text);
    PushClipRectangle(c, TextBounds(ctx, text, nullptr, ctm));
}

void DeviceClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                          fz_matrix ctm, fz_rect) {
    Collector* c = reinterpret_cast<CollectDevice*>(dev)->collector;
    c->textCharacters += CharactersOf(text);
    PushClipRectangle(c, TextBounds(ctx, text, stroke, ctm));
}

void DeviceClipImageMask(fz_context*, fz_device* dev, fz_image*, fz_matrix ctm, fz_rect) {
    Collector* c = reinterpret_cast<CollectDevice*>(dev)->collector;
    PushClipRectangle(c, fz_transform_rect(fz_unit_rect, ctm));
}

// A soft mask is popped like a clip; it does not narrow the outline of what is drawn.
void DeviceEndMask(fz_context*, fz_device* dev) {
    Collector* c = reinterpret_cast<CollectDevice*>(dev)->collector;
    if (c->failed) {
        return;
    }
    try {
        PushClip(c, c->clips.back());
    } catch (...) {
        c->failed = true;
    }
}

void DevicePopClip(fz_context*, fz_device* dev) {
    Collector* c = reinterpret_cast<CollectDevice*>(dev)->collector;
    // The page itself is never popped, whatever the content does.
    if (c->clips.size() > 1) {
        c->clips.pop_back();
        ++c->clipGeneration;
        c->lastWasFill = false;
    }
}

void DeviceFillText(fz_context*, fz_device* dev, const fz_text* text, fz_matrix, fz_colorspace*, const float*,
                    float, fz_color_params) {
    reinterpret_cast<CollectDevice*>(dev)->collector->textCharacters += CharactersOf(text);
}

void DeviceStrokeText(fz_context*, fz_device* dev, const fz_text* text, const fz_stroke_state*, fz_matrix,
                      fz_colorspace*, const float*, float, fz_color_params) {
    reinterpret_cast<CollectDevice*>(dev)->collector->textCharacters += CharactersOf(text);
}

void DeviceFillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm,
                    fz_colorspace* colorspace, const float* color, float, fz_color_params params) {
    Collector* c = reinterpret_cast<CollectDevice*>(dev)->collector;
    const std::uint32_t rgb = ToRgb(ctx, colorspace, color, params);
    Collect(ctx, c, path, ctm, rgb, true, evenOdd != 0);
}

void DeviceStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state*,
                      fz_matrix ctm, fz_colorspace* colorspace, const float* color, float,
                      fz_color_params params) {
    Collector* c = reinterpret_cast<CollectDevice*>(dev)->collector;
    const std::uint32_t rgb = ToRgb(ctx, colorspace, color, params);
    Collect(ctx, c, path, ctm, rgb, false, false);
}

fz_device* NewCollectDevice(fz_context* ctx, Collector* collector) {
    CollectDevice* dev = fz_new_derived_device(ctx, CollectDevice);
    dev->super.fill_path = DeviceFillPath;
    dev->super.stroke_path = DeviceStrokePath;
    dev->super.clip_path = DeviceClipPath;
    dev->super.clip_stroke_path = DeviceClipStrokePath;
    dev->super.clip_text = DeviceClipText;
    dev->super.clip_stroke_text = DeviceClipStrokeText;
    dev->super.clip_image_mask = DeviceClipImageMask;
    dev->super.end_mask = DeviceEndMask;
    dev->super.pop_clip = DevicePopClip;
    dev->super.fill_text = DeviceFillText;
    dev->super.stroke_text = DeviceStrokeText;
    dev->collector = collector;
    return &dev->super;
}

// Nothing outside the page shows: the page is the first clip of its content.
void BeginPage(Collector* c, fz_rect bounds) {
    c->pageX0 = bounds.x0;
    c->pageY1 = bounds.y1;
    c->lastWasFill = false;
    c->clips.clear();
    try {
        c->clips.push_back(RegionOf({PageRectangle(*c, bounds)}));
    } catch (...) {
        c->failed = true;
    }
    ++c->clipGeneration;
}

void EndPage(Collector* c, fz_rect bounds) {
    c->offset += (bounds.x1 - bounds.x0) * kPointToMm + kPageGap;
}

void IgnoreMessage(void*, const char*) {}

enum ReadResult { kRead = 0, kNeedsPassword = 1, kReadFailed = 2 };

// Every page of the PDF into the collector. Only plain C objects live in this function, so the
// longjmp of an error leaves nothing undestroyed.
int ReadPdf(const char* path, Collector* collector, char* message, std::size_t messageSize) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr) {
        std::snprintf(message, messageSize, "%s", "the PDF reader cannot start");
        return kReadFailed;
    }
    fz_set_warning_callback(ctx, IgnoreMessage, nullptr);
    fz_set_error_callback(ctx, IgnoreMessage, nullptr);
    fz_stream* volatile stream = nullptr;
    fz_document* volatile doc = nullptr;
    fz_page* volatile page = nullptr;
    fz_device* volatile dev = nullptr;
    volatile int result = kRead;
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
        stream = fz_open_file(ctx, path);
        doc = fz_open_document_with_stream(ctx, "application/pdf", stream);
        if (fz_needs_password(ctx, doc)) {
            result = kNeedsPassword;
        } else {
            const int count = fz_count_pages(ctx, doc);
            for (int i = 0; i < count && !collector->overflow && !collector->failed; ++i) {
                page = fz_load_page(ctx, doc, i);
                const fz_rect bounds = fz_bound_page(ctx, page);
                BeginPage(collector, bounds);
                dev = NewCollectDevice(ctx, collector);
                fz_run_page_contents(ctx, page, dev, fz_identity, nullptr);
                fz_close_device(ctx, dev);
                fz_drop_device(ctx, dev);
                dev = nullptr;
                fz_drop_page(ctx, page);
                page = nullptr;
                EndPage(collector, bounds);
            }
        }
    }
    fz_always(ctx) {
        fz_drop_device(ctx, dev);
        fz_drop_page(ctx, page);
        fz_drop_document(ctx, doc);
        fz_drop_stream(ctx, stream);
    }
    fz_catch(ctx) {
        std::snprintf(message, messageSize, "%s", fz_caught_message(ctx));
        result = kReadFailed;
    }
    fz_drop_context(ctx);
    return result;
}

// ---- Ghostscript ----------------------------------------------------------------------------------

// One Ghostscript run in its child process. A PostScript program may loop for ever and
// Ghostscript cannot be stopped from inside, so it runs in a child that is killed at the time
// limit; the child's environment names the run's own temporary folder, which the program's never
// does.
struct GhostscriptRun {
    std::string input;
    std::string pdf;
    std::string folder;  // the run's private temporary folder, which holds pdf
    std::string errors;
};

std::atomic<long long> g_postScriptLimitMs{
    std::chrono::duration_cast<std::chrono::milliseconds>(kPostScriptTimeLimit).count()};

// Far above Ghostscript's first error lines, which are all the reply holds besides its result.
constexpr std::size_t kGhostscriptReplyLimit = std::size_t{1} << 20;
// What Ghostscript may allocate in its child before its allocations fail.
constexpr unsigned long long kGhostscriptMemoryLimit = 1ull << 30;

void RemoveFolder(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

int GSDLLCALL GsNoInput(void*, char*, int) {
    return 0;
}

int GSDLLCALL GsDiscard(void*, const char*, int len) {
    return len;
}

int GSDLLCALL GsCollectErrors(void* handle, const char* text, int len) {
    auto* run = static_cast<GhostscriptRun*>(handle);
    try {
        if (run->errors.size() < 2000 && len > 0) {
            run->errors.append(text, static_cast<std::size_t>(len));
        }
    } catch (...) {
    }
    return len;
}

std::string FirstLine(const std::string& text) {
    std::string line;
    for (char ch : text) {
        if (ch == '\n' || ch == '\r') {
            if (!line.empty()) {
                break;
            }
            continue;
        }
        line += ch;
    }
    return line;
}

// Runs in the child: Ghostscript's result as text, a new line, and its first error lines. A
// drawing's PostScript may open files, and -dSAFER still lets it read and write the temporary
// folder, so the child's temporary folder (TMPDIR, and TEMP, which Ghostscript reads next) is the
// run's own: the program can reach only that folder and its input.
std::string RunGhostscript(GhostscriptRun& run) {
    setenv("TMPDIR", run.folder.c_str(), 1);
    setenv("TEMP", run.folder.c_str(), 1);
    void* instance = nullptr;
    if (gsapi_new_instance(&instance, &run) < 0 || instance == nullptr) {
        return "-1\nthe PostScript reader cannot start";
    }
    gsapi_set_stdio_with_handle(instance, GsNoInput, GsDiscard, GsCollectErrors, &run);
    gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
    // "%" in the output name would be taken as a page number pattern.
    std::string output;
    for (char ch : run.pdf) {
        output += ch;
        if (ch == '%') {
            output += '%';
        }
    }
    // An absolute input path never starts with "-", so it cannot be taken as a switch.
    std::error_code code;
    const std::string absolute = std::filesystem::absolute(run.input, code).string();
    std::vector<std::string> args = {"ruviri",
                                     "-dSAFER",
                                     "-dBATCH",
                                     "-dNOPAUSE",
                                     "-dQUIET",
                                     "-dEPSCrop",
                                     "-sDEVICE=pdfwrite",
                                     "-sOutputFile=" + output,
                                     "-f",
                                     code ? run.input : absolute};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    int result = gsapi_init_with_args(instance, static_cast<int>(argv.size()), argv.data());
    const int exitResult = gsapi_exit(instance);
    if (result == 0 || result == gs_error_Quit) {
        result = exitResult;
    }
    gsapi_delete_instance(instance);
    return std::to_string(result) + "\n" + run.errors;
}

// The PostScript or EPS file as a PDF at pdf, through Ghostscript's pdfwrite device in a child
// process. folder is the run's private temporary folder, holding pdf; a failed run removes it.
bool PostScriptToPdf(const std::string& input, const std::string& folder, const std::string& pdf,
                     std::string* message) {
    using Outcome = ruviri::isolation::ChildRun::Outcome;
    const std::chrono::milliseconds limit(g_postScriptLimitMs.load());
    GhostscriptRun run{input, pdf, folder, {}};
    const ruviri::isolation::ChildRun child = ruviri::isolation::RunIsolated(
        [&] { return RunGhostscript(run); }, limit, kGhostscriptReplyLimit, kGhostscriptMemoryLimit);
    if (child.outcome == Outcome::TimedOut) {
        RemoveFolder(folder);
        *message = "the PostScript file did not finish within " +
                   std::to_string((limit.count() + 999) / 1000) + " s";
        return false;
    }
    if (child.outcome == Outcome::NoChild) {
        RemoveFolder(folder);
        *message = "the PostScript reader cannot start: " + child.error;
        return false;
    }
    const std::size_t end = child.reply.find('\n');
    if (!child.Succeeded() || end == std::string::npos || child.reply.compare(0, end, "0") != 0) {
        RemoveFolder(folder);
        const std::string reason =
            !child.Succeeded() || end == std::string::npos
                ? "the PostScript reader " + ruviri::isolation::DescribeEnd(child.status)
                : FirstLine(child.reply.substr(end + 1));
        *message =
            "the PostScript file cannot be converted" + (reason.empty() ? std::string() : ": " + reason);
        return false;
    }
    return true;
}

// ---- the DXF ---------------------------------------------------------------------------------------

bool WriteDxf(const std::vector<Outline>& outlines, const std::string& path) {
    DL_Dxf dxf;
    std::unique_ptr<DL_WriterA> writer = ZavaDivedevuz::BeginDxfEntities(dxf, path, DL_Codes::AC1015);
    if (!writer) {
        return false;
    }
    DL_WriterA& dw = *writer;
    for (const Outline& outline : outlines) {
        const DL_Attributes attributes("0", 7, static_cast<int>(outline.rgb), -1, "CONTINUOUS");
        const std::vector<Point>& p = outline.points;
        if (p.size() == 2) {
            dxf.writeLine(dw, DL_LineData(p[0].x, p[0].y, 0.0, p[1].x, p[1].y, 0.0), attributes);
            continue;
        }
        dxf.writePolyline(dw, DL_PolylineData(static_cast<int>(p.size()), 0, 0, outline.closed ? 1 : 0),
                          attributes);
        for (const Point& v : p) {
            dxf.writeVertex(dw, DL_VertexData(v.x, v.y, 0.0, 0.0));
        }
        dxf.writePolylineEnd(dw);
    }
    ZavaDivedevuz::EndDxfEntities(dxf, dw, DL_Codes::AC1015);
    return true;
}

// Outlines that the DXF can hold: the closing vertex of a closed outline is its first, and an
// outline needs two distinct points.
void Tidy(std::vector<Outline>& outlines) {
    std::vector<Outline> kept;
    kept.reserve(outlines.size());
    for (Outline& outline : outlines) {
        std::vector<Point>& p = outline.points;
        if (outline.closed && p.size() > 1 && p.front().x == p.back().x && p.front().y == p.back().y) {
            p.pop_back();
        }
        if (p.size() < 2) {
            continue;
        }
        if (p.size() == 2) {
            outline.closed = false;
        }
        kept.push_back(std::move(outline));
    }
    outlines.swap(kept);
}

enum class Body { kPdf, kPostScript, kOther };

std::string UpperExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::toupper(ch); });
    return ext;
}

// A PDF body has its header within the first 1024 bytes (readers allow leading bytes); a
// PostScript body starts with "%!" or the binary header of a DOS EPS file.
Body BodyOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[1024] = {};
    in.read(head, sizeof head);
    const std::string text(head, static_cast<std::size_t>(in.gcount()));
    if (text.find("%PDF-") != std::string::npos) {
        return Body::kPdf;
    }
    if (text.rfind("%!", 0) == 0 || text.rfind("\xC5\xD0\xD3\xC6", 0) == 0) {
        return Body::kPostScript;
    }
    const std::string ext = UpperExtension(path);
    if (ext == ".PDF") {
        return Body::kPdf;  // MuPDF names what it cannot read
    }
    if (ext == ".PS" || ext == ".EPS") {
        return Body::kPostScript;
    }
    return Body::kOther;
}

// A new folder that only this user can enter, for one PostScript conversion; empty when none can
// be made.
std::string MakePrivateFolder() {
    std::error_code code;
    std::filesystem::path folder = std::filesystem::temp_directory_path(code);
    if (code) {
        folder = "/tmp";
    }
    std::string pattern = (folder / "ruviri-ps-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        return std::string();
    }
    return std::string(buffer.data());
}

int Fail(std::string* message, const std::string& text) {
    if (message != nullptr) {
        *message = text;
    }
    return -1;
}

}  // namespace

int SetOption(int option, const std::string& value) {
    // The options file belonged to the former converter; MuPDF needs none, so it is only kept.
    if (option == kOptionOptionsFile) {
        std::lock_guard<std::mutex> guard(OptionLock());
        OptionsFile() = value;
    }
    return 0;
}

void SetPostScriptTimeLimit(std::chrono::milliseconds limit) {
    g_postScriptLimitMs = limit.count();
}

bool IsAvailable() {
    return true;
}

int ConvertFile(const std::string& input, const std::string& output, int format, int flag,
                std::string* message) {
    (void)flag;
    if (format != kFormatDxf) {
        return Fail(message, "only DXF output is supported");
    }
    std::string pdf = input;
    std::string temporaryFolder;
    switch (BodyOf(input)) {
        case Body::kPdf:
            break;
        case Body::kPostScript: {
            temporaryFolder = MakePrivateFolder();
            if (temporaryFolder.empty()) {
                return Fail(message, "no file can be made in the temporary folder");
            }
            std::string reason;
            pdf = temporaryFolder + "/drawing.pdf";
            if (!PostScriptToPdf(input, temporaryFolder, pdf, &reason)) {
                return Fail(message, reason);
            }
            break;
        }
        case Body::kOther:
            return Fail(message, kNoDrawingMessage);
    }
    Collector collector;
    char reason[512] = {};
    const int read = ReadPdf(pdf.c_str(), &collector, reason, sizeof reason);
    if (!temporaryFolder.empty()) {
        RemoveFolder(temporaryFolder);
    }
    if (read == kNeedsPassword) {
        return Fail(message, kPasswordMessage);
    }
    if (read != kRead) {
        return Fail(message, std::string("the PDF file cannot be read: ") + reason);
    }
    if (collector.failed) {
        return Fail(message, "the PDF file's drawing does not fit in memory");
    }
    if (collector.overflow) {
        return Fail(message, "the PDF file holds more than " + std::to_string(kMaxPoints) + " points");
    }
    Tidy(collector.outlines);
    if (collector.outlines.empty()) {
        return Fail(message, kNoDrawingMessage);
    }
    if (!WriteDxf(collector.outlines, output)) {
        return Fail(message, "the converted drawing cannot be written");
    }
    if (message != nullptr) {
        message->clear();
        if (collector.textCharacters > 0) {
            *message = "the text (" + std::to_string(collector.textCharacters) +
                       (collector.textCharacters == 1 ? " character" : " characters") +
                       ") is not converted into outlines";
        }
    }
    return 0;
}

}  // namespace ruviri::pdfconv
