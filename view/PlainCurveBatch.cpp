#include "view/PlainCurveBatch.h"

#include <GL/gl.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>

#include "base/HeapPages.h"

namespace {

// The arrow shows once the curve spans more of the view than this; the start and lead marks of
// tools 1 and 7 need more vertices than this.
constexpr double kArrowRatio = 0.3;
constexpr int kMarkedToolMinVertices = 5;
// The stipple of a selected curve's chain, as the curve draws it.
constexpr GLushort kSelectedStipple = 0x0F0F;

struct Rgb {
    double r = 1.0, g = 1.0, b = 1.0;
};

Rgb FromPacked(COLORREF packed) {
    return {(packed & 0xFF) / 255.0, ((packed >> 8) & 0xFF) / 255.0, ((packed >> 16) & 0xFF) / 255.0};
}

// Whether the curve's render-mode picture is its chain alone at width 1, and then its colour.
bool PlainColour(const CCompoundCurve& curve, const CurveDrawContext& view, const CurveSettings& settings,
                 Rgb& colour) {
    if (curve.m_bUsed != 0 || curve.m_bReady == 0 || curve.m_aVertices.GetSize() < 2)
        return false;
    // Hidden curves go to Draw, which leaves them out.
    if (curve.m_bHidden != 0)
        return false;
    if (curve.m_pParent != nullptr && settings.m_bOnlyShowOutContour != 0)
        return false;
    if (settings.m_bShowCurveName != 0 || view.m_bColorByLayer != 0)
        return false;
    if (curve.m_iLabel != -1 || (curve.m_nNumber > 0 && view.m_bShowNumbers != 0) || curve.m_bRegion != 0)
        return false;
    if (curve.m_iRunMark >= 0 && curve.m_iRunMark <= 3)
        return false;
    if (curve.m_iPathParam1 == 1 || curve.m_bHoverValid != 0)
        return false;
    const CCompoundCurve::RarePart* rare = curve.RareIfMade();
    if (!curve.m_vecBlocks.empty() ||
        (rare != nullptr && (!rare->m_vecPicks.empty() || !rare->m_vecWorkB.empty())) ||
        (curve.RunListsIfMade() != nullptr && !curve.RunListsIfMade()->m_vecDotRuns.empty()))
        return false;
    if (curve.m_pDoc != nullptr) {
        bool visible = true;
        COLORREF layerColour = 0;
        if (curve.m_pDoc->GetLayerEntry(curve.m_iLayer, visible, layerColour) && !visible)
            return false;
    }
    const int cutter = curve.m_nLayer;
    const int n = static_cast<int>(curve.m_aVertices.GetSize());
    const int tool = cutter >= 0 && cutter < 5 ? settings.m_iCurrentTool[cutter] : -1;
    if ((tool == 1 && n > kMarkedToolMinVertices) ||
        (tool == 6 && std::fabs(settings.m_deccentricDis_XX[cutter]) > 0.01) ||
        (tool == 7 && curve.m_bClosed != 0 && n > kMarkedToolMinVertices) || tool == 14)
        return false;
    const double viewWidth = view.m_viewBox.m_dMaxX - view.m_viewBox.m_dMinX;
    const double viewHeight = view.m_viewBox.m_dMaxY - view.m_viewBox.m_dMinY;
    const double ratio =
        std::max(viewWidth > 0.0 ? (curve.m_box.m_dMaxX - curve.m_box.m_dMinX) / viewWidth : 0.0,
                 viewHeight > 0.0 ? (curve.m_box.m_dMaxY - curve.m_box.m_dMinY) / viewHeight : 0.0);
    if (ratio > kArrowRatio && curve.m_aMarks.GetSize() >= 4)
        return false;
    if (cutter < 0) {
        if (curve.m_bOuter == 0)
            colour = {0.5, 0.3, 0.0};
        else if (view.m_pEditCurve == &curve)
            colour = {0.0, 1.0, 0.0};
        else
            colour = {view.m_dDefaultColor[0], view.m_dDefaultColor[1], view.m_dDefaultColor[2]};
    } else if (cutter == 4) {
        colour = {1.0, 0.0, 0.0};
    } else if (cutter < kColouredCutterCount) {
        if (!view.m_abCutterVisible[cutter])
            return false;
        colour = FromPacked(view.m_aCutterColor[cutter]);
    }
    return true;
}

}  // namespace

void PlainCurveBatch::Clear() {
    m_vecEntries.clear();
    m_nCurves = 0;
}

bool PlainCurveBatch::MakeEntry(const CCompoundCurve& curve, const CurveDrawContext& view,
                                const CurveSettings& settings, Entry& entry) {
    Rgb colour;
    if (!PlainColour(curve, view, settings, colour))
        return false;
    // The colour as OpenGL keeps it (floats), so equal colours share one array.
    const float red = static_cast<float>(colour.r), green = static_cast<float>(colour.g),
                blue = static_cast<float>(colour.b);
    auto byte = [](float c) {
        return static_cast<unsigned>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
    };
    const unsigned key = byte(red) | byte(green) << 8 | byte(blue) << 16;
    entry = {&curve, key, red, green, blue, curve.m_bSelected != 0};
    return true;
}

namespace {

// The bits of a chain's floats (x, y, z of each vertex, as the curve draws them): two chains that
// hash alike draw alike. Read from the vertices themselves, with no array of floats made. Four
// lanes, so that the multiplications of a long chain do not wait for each other.
std::uint64_t ChainHash(const CCompoundCurve& curve) {
    std::uint64_t lanes[4] = {0xCBF29CE484222325ull, 0x84222325CBF29CE4ull, 0x9E3779B97F4A7C15ull,
                              0xC2B2AE3D27D4EB4Full};
    const std::size_t n = static_cast<std::size_t>(curve.m_aVertices.GetSize());
    const CObject* const* dots = curve.m_aVertices.GetData();
    std::size_t lane = 0;
    auto mix = [&](double value) {
        const float drawn = static_cast<float>(value);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &drawn, sizeof(bits));
        lanes[lane] = (lanes[lane] ^ bits) * 0x100000001B3ull;
        lane = (lane + 1) & 3;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const auto* dot = static_cast<const CDot*>(dots[i]);
        mix(dot->m_dX);
        mix(dot->m_dY);
        mix(dot->m_dZ);
    }
    return (lanes[0] ^ (lanes[1] * 31) ^ (lanes[2] * 131) ^ (lanes[3] * 1313)) ^ (3 * n);
}

// The curve's chain as it draws it (CCompoundCurve::GetDrawCoords) written to out, which has room
// for 3 floats a vertex.
void CopyDrawCoords(const CCompoundCurve& curve, float* out) {
    const std::size_t n = static_cast<std::size_t>(curve.m_aVertices.GetSize());
    const CObject* const* dots = curve.m_aVertices.GetData();
    for (std::size_t i = 0; i < n; ++i) {
        const auto* dot = static_cast<const CDot*>(dots[i]);
        *out++ = static_cast<float>(dot->m_dX);
        *out++ = static_cast<float>(dot->m_dY);
        *out++ = static_cast<float>(dot->m_dZ);
    }
}

// Runs work(begin, end) over [0, count) in a few slices on threads of their own (the caller's
// locks cover them: they end before this returns); a small count runs on the caller's thread.
void InSlices(std::size_t count, const std::function<void(std::size_t, std::size_t, std::size_t)>& work,
              std::size_t slices) {
    if (slices <= 1) {
        work(0, 0, count);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(slices - 1);
    for (std::size_t k = 1; k < slices; ++k)
        threads.emplace_back(work, k, count * k / slices, count * (k + 1) / slices);
    work(0, 0, count / slices);
    for (std::thread& thread : threads)
        thread.join();
}

// Slices for this many vertices: one per 200,000, at most half the machine's cores (others work too)
// and 8.
std::size_t SlicesFor(std::size_t vertices) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency() / 2);
    return std::clamp<std::size_t>(vertices / 200000, 1, std::min<std::size_t>(cores, 8));
}

// Slices for a pass that reads each of this many curves once: one per 20,000.
std::size_t SlicesForCurves(std::size_t curves) {
    return SlicesFor(curves * 10);
}

bool Filled(const CCompoundCurve& curve) {
    return curve.m_nLayer == 3 && curve.m_bClosed != 0;
}

}  // namespace

void PlainCurveBatch::AddAll(const std::vector<CCompoundCurve*>& curves, CurveDrawContext& view,
                             const CurveSettings& settings, std::vector<char>& taken) {
    // The flags' room lasts from frame to frame, but not a far larger job's: it stays resident.
    if (taken.capacity() > 2 * curves.size())
        std::vector<char>().swap(taken);
    taken.assign(curves.size(), 0);
    const std::size_t slices = SlicesForCurves(curves.size());
    // Each slice writes its entries from the place of its first curve on, which they cannot pass;
    // the slices' runs then close up in the curves' order. The array keeps its room from frame to
    // frame: a large job's frame would otherwise fault in its pages anew.
    const std::size_t offset = m_vecEntries.size();
    m_vecEntries.resize(offset + curves.size());
    std::vector<std::pair<std::size_t, std::size_t>> runs(slices);
    InSlices(
        curves.size(),
        [&](std::size_t slice, std::size_t begin, std::size_t end) {
            std::size_t at = offset + begin;
            for (std::size_t i = begin; i < end; ++i) {
                CCompoundCurve& curve = *curves[i];
                if (curve.m_bHidden != 0)
                    continue;
                curve.m_pView = &view;
                if (MakeEntry(curve, view, settings, m_vecEntries[at])) {
                    ++at;
                    taken[i] = 1;
                }
            }
            runs[slice] = {offset + begin, at};
        },
        slices);
    std::size_t end = offset;
    for (const auto& [first, last] : runs) {
        if (first != end)
            std::copy(m_vecEntries.begin() + static_cast<std::ptrdiff_t>(first),
                      m_vecEntries.begin() + static_cast<std::ptrdiff_t>(last),
                      m_vecEntries.begin() + static_cast<std::ptrdiff_t>(end));
        end += last - first;
    }
    m_vecEntries.resize(end);
    m_nCurves += end - offset;
}

// Whether the records hold this frame's curves as they are: the same curves in the same order,
// each filled alike, and its chain unchanged (a chain built again alike counts as unchanged). The
// records that a large job has not made yet are made from the curves as they are then.
bool PlainCurveBatch::BuffersHoldTheCurves() {
    if (m_vecPlaces.size() != m_vecEntries.size())
        return false;
    std::atomic<bool> differs{false};
    InSlices(
        m_nPlacesMade,
        [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end && !differs.load(std::memory_order_relaxed); ++i) {
                const Entry& entry = m_vecEntries[i];
                Place& place = m_vecPlaces[i];
                const CCompoundCurve& curve = *entry.curve;
                if (place.curve != entry.curve || place.filled != Filled(curve)) {
                    differs = true;
                    return;
                }
                if (place.version != curve.m_nChainVersion) {
                    if (place.hash != ChainHash(curve)) {
                        differs = true;
                        return;
                    }
                    place.version = curve.m_nChainVersion;
                }
            }
        },
        SlicesForCurves(m_nPlacesMade));
    return !differs;
}

void PlainCurveBatch::Rebuild() {
    // Every band's buffers were built from the curves before.
    DropLevels();
    m_nFullUpToBand = kFullBand;
    // A job far smaller than the one before gives back the room that one's records took.
    if (m_vecEntries.capacity() > 2 * m_vecEntries.size())
        m_vecEntries.shrink_to_fit();
    if (m_vecPlaces.capacity() > 2 * m_vecEntries.size())
        std::vector<Place>().swap(m_vecPlaces);
    m_vecPlaces.assign(m_vecEntries.size(), Place());
    m_nPlacesMade = 0;
    m_nFullVertices = 0;
    for (const Entry& entry : m_vecEntries)
        m_nFullVertices += static_cast<std::size_t>(entry.curve->m_aVertices.GetSize());
    // The parts hold the renderer's memory of a large job's frames: a job far smaller than the
    // largest they drew gets fresh parts, made again at its first frame drawn in parts.
    if (m_nParallelJobVertices > 2 * m_nFullVertices)
        ReleaseParallelDraw();
    ++m_nBuilds;
}

void PlainCurveBatch::ReleaseParallelDraw() {
    if (!m_parallel.Running())
        return;
    m_parallel.Release();
    m_nParallelJobVertices = 0;
    // What the parts' contexts held was freed on their threads, after the job's own memory went
    // back: their pages go back too.
    ReturnFreedHeapPages();
}

namespace {

// The next chunk of curves from begin: at least one curve, and about this many vertices of their
// chains (no bound: all the rest); its end and the vertices it holds.
struct Chunk {
    std::size_t end = 0;
    std::size_t vertices = 0;
};
template <class ChainSize>
Chunk NextChunk(std::size_t begin, std::size_t count, bool bounded, std::size_t vertices, ChainSize chainSize) {
    Chunk chunk{begin, 0};
    while (chunk.end < count && (chunk.end == begin || !bounded || chunk.vertices < vertices))
        chunk.vertices += chainSize(chunk.end++);
    return chunk;
}

}  // namespace

void PlainCurveBatch::MakePlaces(Clock::time_point until) {
    const std::size_t count = m_vecPlaces.size();
    auto chainSize = [this](std::size_t i) {
        return static_cast<std::size_t>(m_vecEntries[i].curve->m_aVertices.GetSize());
    };
    while (m_nPlacesMade < count) {
        const std::size_t begin = m_nPlacesMade;
        const auto [end, vertices] = NextChunk(begin, count, Large(), m_nBuildChunkVertices, chainSize);
        InSlices(
            end - begin,
            [this, begin](std::size_t, std::size_t from, std::size_t to) {
                for (std::size_t i = begin + from; i < begin + to; ++i) {
                    const Entry& entry = m_vecEntries[i];
                    const CCompoundCurve& curve = *entry.curve;
                    Place& place = m_vecPlaces[i];
                    place.curve = entry.curve;
                    place.filled = Filled(curve);
                    place.version = curve.m_nChainVersion;
                    place.hash = ChainHash(curve);
                    place.box = {static_cast<float>(curve.m_box.m_dMinX),
                                 static_cast<float>(curve.m_box.m_dMinY),
                                 static_cast<float>(curve.m_box.m_dMaxX),
                                 static_cast<float>(curve.m_box.m_dMaxY)};
                }
            },
            SlicesFor(vertices));
        m_nPlacesMade = end;
        if (Clock::now() >= until)
            break;
    }
}

int PlainCurveBatch::BandOf(double pixelSize) const {
    if (!(pixelSize > 0.0) || !std::isfinite(pixelSize))
        return kFullBand;
    const int band = static_cast<int>(std::floor(std::log2(pixelSize)));
    return band <= m_nFullUpToBand ? kFullBand : band;
}

void PlainCurveBatch::ForgetLevel(const Level& level) {
    m_vecFreedBuffers.push_back(level.buffer);
    m_vecFreedBuffers.push_back(level.fanBuffer);
}

void PlainCurveBatch::DropLevels() {
    for (const std::unique_ptr<Level>& level : m_vecLevels)
        ForgetLevel(*level);
    m_vecLevels.clear();
}

PlainCurveBatch::Level* PlainCurveBatch::FindLevel(int band) const {
    for (const std::unique_ptr<Level>& level : m_vecLevels)
        if (level->band == band)
            return level.get();
    return nullptr;
}

PlainCurveBatch::Level& PlainCurveBatch::NewLevel(int band) {
    // The band least lately drawn goes, with its buffers.
    if (m_vecLevels.size() >= kKeptLevels) {
        auto oldest = std::min_element(m_vecLevels.begin(), m_vecLevels.end(),
                                       [](const auto& a, const auto& b) { return a->used < b->used; });
        ForgetLevel(**oldest);
        m_vecLevels.erase(oldest);
    }
    auto level = std::make_unique<Level>();
    level->band = band;
    level->spans.assign(m_vecPlaces.size(), Span());
    // In full the arrays' sizes are known: they are made once at their size.
    if (band == kFullBand) {
        std::size_t fans = 0;
        for (const Place& place : m_vecPlaces)
            fans += place.filled ? static_cast<std::size_t>(place.curve->m_aVertices.GetSize()) + 1 : 0;
        level->vertices.reserve(3 * m_nFullVertices);
        level->fanVertices.reserve(3 * fans);
    }
    m_vecLevels.push_back(std::move(level));
    return *m_vecLevels.back();
}

namespace {

// The vertices of a chain (x, y, z floats) that a line strip needs to stay within tolerance of the
// whole chain: a radial pass drops each vertex nearer than half the tolerance to the last one kept,
// then Douglas-Peucker drops those within the other half of the segment between their neighbours.
// The two halves add up to the tolerance. The ends are always kept, and a closed chain keeps its
// farthest vertex from the start, so that even a curve smaller than a pixel leaves its dot.
class ChainThinner {
public:
    void Append(const std::vector<float>& chain, double tolerance, std::vector<float>& out) {
        const int n = static_cast<int>(chain.size() / 3);
        const float* p = chain.data();
        if (tolerance <= 0.0 || n <= 2) {
            out.insert(out.end(), chain.begin(), chain.begin() + n * 3);
            return;
        }
        const double half = tolerance * 0.5;
        const double radial = half * half;
        m_kept.clear();
        m_kept.push_back(0);
        int last = 0;
        for (int i = 1; i < n - 1; ++i) {
            const double dx = p[i * 3] - p[last * 3];
            const double dy = p[i * 3 + 1] - p[last * 3 + 1];
            if (dx * dx + dy * dy >= radial) {
                m_kept.push_back(i);
                last = i;
            }
        }
        // A chain within the radial distance of its start (a curve smaller than the tolerance)
        // keeps its farthest vertex from the start beside its ends.
        if (m_kept.size() == 1) {
            int farthest = 1;
            double most = -1.0;
            for (int i = 1; i < n - 1; ++i) {
                const double dx = p[i * 3] - p[0];
                const double dy = p[i * 3 + 1] - p[1];
                if (dx * dx + dy * dy > most) {
                    most = dx * dx + dy * dy;
                    farthest = i;
                }
            }
            m_kept.push_back(farthest);
        }
        m_kept.push_back(n - 1);
        const int m = static_cast<int>(m_kept.size());
        m_keep.assign(static_cast<std::size_t>(m), 0);
        m_keep.front() = 1;
        m_keep.back() = 1;
        int keptCount = 2;
        m_stack.clear();
        if (m > 2)
            m_stack.emplace_back(0, m - 1);
        int farthest = -1;
        double farthestDistance = -1.0;
        while (!m_stack.empty()) {
            const auto [a, b] = m_stack.back();
            m_stack.pop_back();
            const float* pa = p + m_kept[a] * 3;
            const float* pb = p + m_kept[b] * 3;
            const double ux = pb[0] - pa[0];
            const double uy = pb[1] - pa[1];
            const double length = ux * ux + uy * uy;
            int split = -1;
            double most = -1.0;
            for (int k = a + 1; k < b; ++k) {
                const float* q = p + m_kept[k] * 3;
                double dx = q[0] - pa[0];
                double dy = q[1] - pa[1];
                if (length > 0.0) {
                    const double t = std::clamp((dx * ux + dy * uy) / length, 0.0, 1.0);
                    dx -= t * ux;
                    dy -= t * uy;
                }
                const double d = dx * dx + dy * dy;
                if (d > most) {
                    most = d;
                    split = k;
                }
            }
            if (a == 0 && b == m - 1) {
                farthest = split;
                farthestDistance = most;
            }
            if (split >= 0 && most > radial) {
                m_keep[static_cast<std::size_t>(split)] = 1;
                ++keptCount;
                m_stack.emplace_back(a, split);
                m_stack.emplace_back(split, b);
            }
        }
        if (keptCount == 2 && farthest >= 0 && farthestDistance >= 0.0)
            m_keep[static_cast<std::size_t>(farthest)] = 1;
        for (int k = 0; k < m; ++k)
            if (m_keep[static_cast<std::size_t>(k)] != 0)
                out.insert(out.end(), p + m_kept[k] * 3, p + m_kept[k] * 3 + 3);
    }

private:
    std::vector<int> m_kept;
    std::vector<char> m_keep;
    std::vector<std::pair<int, int>> m_stack;
};

}  // namespace

void PlainCurveBatch::AppendThinned(const std::vector<float>& chain, double tolerance,
                                    std::vector<float>& out) {
    ChainThinner().Append(chain, tolerance, out);
}

PlainCurveBatch::Level& PlainCurveBatch::BuildLevel(Level& level, Clock::time_point until) {
    const double tolerance = level.band == kFullBand ? 0.0 : std::ldexp(1.0, level.band) * kStrayPixels;
    const std::size_t count = m_vecPlaces.size();
    auto chainSize = [this](std::size_t i) {
        return static_cast<std::size_t>(m_vecPlaces[i].curve->m_aVertices.GetSize());
    };
    // Each slice of a chunk of the curves fills arrays of its own, which then go end to end in the
    // curves' order; the spans of a slice count from its own arrays until then.
    struct SliceArrays {
        std::vector<float> vertices, fanVertices;
    };
    while (!level.Complete(count)) {
        const std::size_t begin = level.built;
        const auto [end, chunkVertices] = NextChunk(begin, count, Large(), m_nBuildChunkVertices, chainSize);
        const std::size_t slices = SlicesFor(chunkVertices);
        std::vector<SliceArrays> sliced(slices);
        std::vector<std::size_t> sliceBegins(slices + 1);
        for (std::size_t k = 0; k <= slices; ++k)
            sliceBegins[k] = begin + (end - begin) * k / slices;
        InSlices(
            end - begin,
            [&](std::size_t slice, std::size_t from, std::size_t to) {
                SliceArrays& arrays = sliced[slice];
                std::vector<float>& vertices = arrays.vertices;
                std::vector<float>& fan = arrays.fanVertices;
                // In full the arrays are sized before they are filled.
                if (tolerance <= 0.0) {
                    std::size_t chains = 0;
                    std::size_t fans = 0;
                    for (std::size_t i = begin + from; i < begin + to; ++i) {
                        const std::size_t n = 3 * chainSize(i);
                        chains += n;
                        fans += m_vecPlaces[i].filled ? n + 3 : 0;
                    }
                    vertices.reserve(chains);
                    fan.reserve(fans);
                }
                ChainThinner thinner;
                std::vector<float> chain;
                for (std::size_t i = begin + from; i < begin + to; ++i) {
                    const Place& place = m_vecPlaces[i];
                    const CCompoundCurve& curve = *place.curve;
                    Span& span = level.spans[i];
                    span.first = static_cast<int>(vertices.size() / 3);
                    if (tolerance <= 0.0) {
                        // In full the floats go straight into the array.
                        const std::size_t at = vertices.size();
                        vertices.resize(at + 3 * static_cast<std::size_t>(curve.m_aVertices.GetSize()));
                        CopyDrawCoords(curve, vertices.data() + at);
                    } else {
                        curve.GetDrawCoords(chain);
                        thinner.Append(chain, tolerance, vertices);
                    }
                    span.count = static_cast<int>(vertices.size() / 3) - span.first;
                    // A closed curve of cutter 3 is filled in its colour (the inverse when
                    // selected): a fan about its box centre under the chain.
                    if (place.filled) {
                        const CPoint3D centre = curve.m_box.GetCenterPoint();
                        span.fanFirst = static_cast<int>(fan.size() / 3);
                        span.fanCount = span.count + 1;
                        fan.insert(fan.end(),
                                   {static_cast<float>(centre.m_dX), static_cast<float>(centre.m_dY), 0.0f});
                        fan.insert(fan.end(), vertices.end() - span.count * 3, vertices.end());
                    }
                }
            },
            slices);
        // The slices' arrays go end to end after what the band holds already.
        for (std::size_t k = 0; k < slices; ++k) {
            const int first = static_cast<int>(level.vertices.size() / 3);
            const int fanFirst = static_cast<int>(level.fanVertices.size() / 3);
            for (std::size_t i = sliceBegins[k]; i < sliceBegins[k + 1]; ++i) {
                Span& span = level.spans[i];
                span.first += first;
                span.fanFirst += fanFirst;
                level.vertexCount += static_cast<std::size_t>(span.count);
            }
            SliceArrays& arrays = sliced[k];
            level.vertices.insert(level.vertices.end(), arrays.vertices.begin(), arrays.vertices.end());
            level.fanVertices.insert(level.fanVertices.end(), arrays.fanVertices.begin(),
                                     arrays.fanVertices.end());
            std::vector<float>().swap(arrays.vertices);
            std::vector<float>().swap(arrays.fanVertices);
        }
        level.built = end;
        if (!level.Complete(count) && Clock::now() >= until)
            return level;
    }
    // A band that keeps most vertices draws no faster than all of them: it and the finer bands
    // share the full chains.
    if (level.band != kFullBand && level.vertexCount * 10 > m_nFullVertices * 7) {
        m_nFullUpToBand = std::max(m_nFullUpToBand, level.band);
        const auto place = std::find_if(m_vecLevels.begin(), m_vecLevels.end(),
                                        [&level](const auto& kept) { return kept.get() == &level; });
        ForgetLevel(level);
        m_vecLevels.erase(place);
        Level* full = FindLevel(kFullBand);
        return BuildLevel(full != nullptr ? *full : NewLevel(kFullBand), until);
    }
    return level;
}

bool PlainCurveBatch::Draw() {
    m_nDrawnVertices = 0;
    m_nParallelParts = 0;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr)
        return false;
    QOpenGLFunctions* gl = context->functions();
    if (context != m_pContext) {
        m_bSoftware = ParallelBatchDraw::SoftwareRenderer();
        // Buffers of another context are not ours to use or free.
        m_vecLevels.clear();
        m_vecPlaces.clear();
        m_nPlacesMade = 0;
        m_vecFreedBuffers.clear();
        m_pContext = context;
    }
    m_bBandPending = false;
    if (m_nCurves == 0) {
        DropLevels();
        // No job on show: the records' room goes too.
        std::vector<Place>().swap(m_vecPlaces);
        std::vector<Entry>().swap(m_vecEntries);
        m_nPlacesMade = 0;
        FreeBuffers();
        ReleaseParallelDraw();
        return false;
    }
    const Clock::time_point start = Clock::now();
    if (!BuffersHoldTheCurves()) {
        Rebuild();
        m_bFreshRecords = true;
    }
    // A large job's frame works on its build this long, then returns to the window.
    const Clock::time_point until = Large() ? start + m_buildFrameTime : Clock::time_point::max();
    // Between two steps of a build the window's other events have their turn, even when frames
    // are asked for one after the other.
    const bool pause = Large() && start - m_lastBuildStep < kBuildPause;
    if (m_nPlacesMade < m_vecPlaces.size()) {
        if (!pause) {
            MakePlaces(until);
            m_lastBuildStep = Clock::now();
        }
        // A large job's records are the work of frames of their own.
        if (Large()) {
            FreeBuffers();
            return true;
        }
    }
    const std::size_t count = m_vecPlaces.size();
    const int band = BandOf(m_dPixelSize);
    Level* found = FindLevel(band);
    const bool foundComplete = found != nullptr && found->Complete(count);
    Level* level = found;
    if (!foundComplete && pause) {
        if (level == nullptr)
            level = &NewLevel(band);
    } else if (!foundComplete) {
        level = &BuildLevel(found != nullptr ? *found : NewLevel(band), until);
        if (Large())
            m_lastBuildStep = Clock::now();
    }
    const bool builtNow = level != found || !foundComplete;
    m_bBandPending = !level->Complete(count);
    FreeBuffers();
    if (!m_bBandPending)
        Upload(*level);
    // A band built in this frame for records just made is drawn in the next one; a band still
    // building is stood in for by the band drawn last.
    if (m_bBandPending || (builtNow && m_bFreshRecords && Large())) {
        Level* standIn = nullptr;
        if (!m_bFreshRecords)
            for (const std::unique_ptr<Level>& kept : m_vecLevels)
                if (kept.get() != level && kept->Complete(count) && kept->uploaded &&
                    (standIn == nullptr || kept->used > standIn->used))
                    standIn = kept.get();
        if (standIn == nullptr) {
            gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
            return true;
        }
        level = standIn;
    }
    m_bFreshRecords = false;
    level->used = ++m_nFrame;
    for (auto& [key, colour] : m_mapColours)
        for (Calls& calls : {std::ref(colour.solid), std::ref(colour.stippled), std::ref(colour.fans),
                             std::ref(colour.selectedFans)}) {
            calls.firsts.clear();
            calls.counts.clear();
        }
    // This frame's calls: the curves whose box meets the view (all when the box is empty), in the
    // stippled call when selected, sorted by colour. A pixel's margin keeps an edge on the view's
    // border drawn.
    const CBox3D& view = m_cullBox;
    const bool cull = view.m_dMaxX > view.m_dMinX && view.m_dMaxY > view.m_dMinY;
    const double marginX = cull ? (view.m_dMaxX - view.m_dMinX) * 0.01 : 0.0;
    const double marginY = cull ? (view.m_dMaxY - view.m_dMinY) * 0.01 : 0.0;
    unsigned lastKey = 0;
    Colour* last = nullptr;
    for (std::size_t i = 0; i < m_vecPlaces.size(); ++i) {
        const Place& place = m_vecPlaces[i];
        if (cull && (place.box[2] < view.m_dMinX - marginX || place.box[0] > view.m_dMaxX + marginX ||
                     place.box[3] < view.m_dMinY - marginY || place.box[1] > view.m_dMaxY + marginY))
            continue;
        const Span& span = level->spans[i];
        const Entry& entry = m_vecEntries[i];
        if (last == nullptr || entry.key != lastKey) {
            last = &m_mapColours[entry.key];
            lastKey = entry.key;
            last->red = entry.red;
            last->green = entry.green;
            last->blue = entry.blue;
        }
        Calls& chain = entry.selected ? last->stippled : last->solid;
        chain.firsts.push_back(span.first);
        chain.counts.push_back(span.count);
        m_nDrawnVertices += static_cast<std::size_t>(span.count);
        if (span.fanCount > 0) {
            Calls& fan = entry.selected ? last->selectedFans : last->fans;
            fan.firsts.push_back(span.fanFirst);
            fan.counts.push_back(span.fanCount);
        }
    }
    using MultiDrawArrays = void (*)(GLenum, const GLint*, const GLsizei*, GLsizei);
    const auto multiDraw = reinterpret_cast<MultiDrawArrays>(context->getProcAddress("glMultiDrawArrays"));
    auto draw = [&](GLenum mode, unsigned buffer, const Calls& calls) {
        if (calls.counts.empty())
            return;
        gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        if (multiDraw != nullptr) {
            multiDraw(mode, calls.firsts.data(), calls.counts.data(),
                      static_cast<GLsizei>(calls.counts.size()));
        } else {
            for (std::size_t i = 0; i < calls.counts.size(); ++i)
                glDrawArrays(mode, calls.firsts[i], calls.counts[i]);
        }
    };
    // A large frame on a software renderer is drawn in parts side by side, with the same pixels.
    if (m_nDrawnVertices >= m_nParallelVertices && m_bSoftware) {
        std::vector<ParallelBatchDraw::Call>& parts = m_vecParallelCalls;
        parts.clear();
        auto add = [&](GLenum mode, unsigned buffer, const Calls& calls, float red, float green, float blue,
                       GLushort stipple) {
            if (!calls.counts.empty())
                parts.push_back({mode, buffer, red, green, blue, stipple, calls.firsts.data(),
                                 calls.counts.data(), calls.counts.size()});
        };
        for (const auto& [key, colour] : m_mapColours) {
            add(GL_TRIANGLE_FAN, level->fanBuffer, colour.fans, colour.red, colour.green, colour.blue, 0);
            add(GL_TRIANGLE_FAN, level->fanBuffer, colour.selectedFans, static_cast<float>(1.0 - colour.red),
                static_cast<float>(1.0 - colour.green), static_cast<float>(1.0 - colour.blue), 0);
            add(GL_LINE_STRIP, level->buffer, colour.solid, colour.red, colour.green, colour.blue, 0);
            add(GL_LINE_STRIP, level->buffer, colour.stippled, colour.red, colour.green, colour.blue,
                kSelectedStipple);
        }
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        if (m_parallel.Draw(parts, m_nParallelVertices / ParallelBatchDraw::kParts)) {
            m_nParallelParts = m_parallel.LastParts();
            m_nParallelJobVertices = std::max(m_nParallelJobVertices, m_nFullVertices);
            return m_bBandPending;
        }
    }
    glLineWidth(1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (const auto& [key, colour] : m_mapColours) {
        // The fills first, as each filled curve draws its fill before its chain.
        glColor3f(colour.red, colour.green, colour.blue);
        draw(GL_TRIANGLE_FAN, level->fanBuffer, colour.fans);
        glColor3f(static_cast<float>(1.0 - colour.red), static_cast<float>(1.0 - colour.green),
                  static_cast<float>(1.0 - colour.blue));
        draw(GL_TRIANGLE_FAN, level->fanBuffer, colour.selectedFans);
        glColor3f(colour.red, colour.green, colour.blue);
        draw(GL_LINE_STRIP, level->buffer, colour.solid);
        if (!colour.stippled.counts.empty()) {
            glLineStipple(1, kSelectedStipple);
            glEnable(GL_LINE_STIPPLE);
            draw(GL_LINE_STRIP, level->buffer, colour.stippled);
            glDisable(GL_LINE_STIPPLE);
        }
    }
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    return m_bBandPending;
}

void PlainCurveBatch::Upload(Level& level) {
    if (level.uploaded)
        return;
    QOpenGLFunctions* gl = m_pContext->functions();
    auto upload = [gl](unsigned& buffer, std::vector<float>& vertices) {
        if (vertices.empty())
            return;
        if (buffer == 0)
            gl->glGenBuffers(1, &buffer);
        gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
        gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                         vertices.data(), GL_STATIC_DRAW);
        // The buffer holds the vertices from now on: no second copy stays in the program.
        std::vector<float>().swap(vertices);
    };
    upload(level.buffer, level.vertices);
    upload(level.fanBuffer, level.fanVertices);
    level.uploaded = true;
    ++m_nUploads;
}

void PlainCurveBatch::FreeBuffers() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr || context != m_pContext) {
        return;
    }
    for (unsigned buffer : m_vecFreedBuffers)
        if (buffer != 0)
            context->functions()->glDeleteBuffers(1, &buffer);
    m_vecFreedBuffers.clear();
}

void PlainCurveBatch::ReleaseBuffers() {
    m_parallel.Release();
    m_nParallelJobVertices = 0;
    DropLevels();
    m_vecPlaces.clear();
    m_nPlacesMade = 0;
    FreeBuffers();
}
