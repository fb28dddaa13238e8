#pragma once
// The main view's fast road for large jobs: a compound curve whose picture in render mode is its
// chain alone (with its fill, for a closed curve of cutter 3), in one colour and at line width 1
// (stippled when selected; no marks, labels, arrows or run marks), is drawn together with the
// other such curves of its colour from one vertex buffer with one call, instead of one call per
// curve. The buffers are built per zoom band (pixel sizes within a factor of two), once, and again
// only when the curves change; a band leaves out the vertices that would move the picture by less
// than half a pixel, so a job seen whole draws a few vertices per small curve instead of hundreds.
// The curves outside the view are left out of the call. A curve with anything more is drawn by its own Draw.
// The curves of one colour are drawn together, so where curves of two colours overlap the later colour may
// differ from the page order. The tests compare both roads pixel for pixel; selection mode always uses the
// curves' own Draw, which keeps the per-curve pick names.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/settings/CurveSettings.h"
#include "view/ParallelBatchDraw.h"

class QOpenGLContext;

class PlainCurveBatch {
public:
    // Starts a frame's collection; the arrays and their buffers stay for the frames that follow.
    void Clear();
    // Takes each curve of the list that is not hidden, in the list's order, into the batch when its
    // picture is its plain chain (stippled when selected); taken[i] is 0 when curve
    // i must draw itself. Each curve's m_pView is first set to view, as a frame sets it before the
    // curve draws. A long list is read on a few threads at once: one frame's pass over a large
    // job's curves mostly waits for memory. The caller holds g_csGlobal, as the curve's own colour
    // choice does, and keeps the curves alive until Draw.
    void AddAll(const std::vector<CCompoundCurve*>& curves, CurveDrawContext& view,
                const CurveSettings& settings, std::vector<char>& taken);
    // One multiple draw per colour, with the context current, of the curves whose box meets the
    // view. The buffers of a zoom band are built when the band is first drawn and kept while the
    // curves taken stay those they were built from (the same curves and chains, filled alike); a
    // selection or another colour only moves the curve's strip to another call.
    // A large job's builds are spread over frames that each return to the window after a short
    // while: the frames after its curves changed make the records, then the band's arrays, and
    // draw none of the batch; a band first seen on a zoom is drawn from the band drawn last until
    // its own arrays are built. Draw then returns true and the caller asks for the next frame soon.
    bool Draw();
    // The world box the view shows; an empty box culls nothing.
    void SetCullBox(const CBox3D& box) { m_cullBox = box; }
    // The world length of one pixel of the view; 0 (a tilted view, one of unknown scale) draws
    // every vertex of the chains.
    void SetPixelSize(double size) { m_dPixelSize = size; }
    // A step of a large job's build waits this long after the step before, so that the window's
    // other events have their turn between two steps; the caller asks for the next frame after it.
    static constexpr std::chrono::milliseconds kBuildPause{30};
    // How long a large job's frame works on its build, and how many vertices of chains it reads
    // between two looks at the clock (a test makes the steps small).
    void SetBuildStep(std::chrono::milliseconds frameTime, std::size_t chunkVertices) {
        m_buildFrameTime = frameTime;
        m_nBuildChunkVertices = std::max<std::size_t>(1, chunkVertices);
    }
    // The buffers go, with the context current (before it goes).
    void ReleaseBuffers();
    // A frame of this many vertices or more is drawn in parts side by side on a software renderer
    // (ParallelBatchDraw); how many parts drew the last frame (0: drawn in one).
    void SetParallelVertices(std::size_t vertices) { m_nParallelVertices = vertices; }
    int ParallelParts() const { return m_nParallelParts; }
    // Ends the parallel parts, if they run, and gives their memory back; with the context current.
    // The next frame drawn in parts makes them again (tens of milliseconds on a software renderer).
    void ReleaseParallelDraw();
    // The vertices of the largest job the running parts drew since they started (0: none run).
    std::size_t ParallelPartsJobVertices() const { return m_parallel.Running() ? m_nParallelJobVertices : 0; }
    static constexpr std::size_t kParallelVertices = 150000;
    std::size_t CurveCount() const { return m_nCurves; }
    // The curves taken changed and the batch has not drawn them yet (a large job's build frames; a
    // band first seen on a zoom is drawn from another band meanwhile, so that is not this).
    bool Building() const { return m_bFreshRecords; }
    // The view's band is still being built while another band stands in for it.
    bool BandBuilding() const { return m_bBandPending; }
    // How many times the curves' records were made again because the curves changed.
    std::size_t BuildCount() const { return m_nBuilds; }
    // How many times a zoom band's arrays were built and uploaded.
    std::size_t UploadCount() const { return m_nUploads; }
    // The vertices of the last frame's calls, and of all the chains taken in full.
    std::size_t DrawnVertexCount() const { return m_nDrawnVertices; }
    std::size_t FullVertexCount() const { return m_nFullVertices; }

    // How far a chain drawn for a band may stray from the curve's own chain, in pixels.
    static constexpr double kStrayPixels = 0.5;
    // Appends the vertices of a chain (x, y, z floats) that a band of this tolerance (world
    // units) draws: each left-out vertex lies within the tolerance of the chain drawn.
    static void AppendThinned(const std::vector<float>& chain, double tolerance, std::vector<float>& out);

private:
    struct Entry {
        const CCompoundCurve* curve;
        unsigned key;
        float red, green, blue;
        bool selected;
    };
    // One multiple draw: the strips' first vertices and counts.
    struct Calls {
        std::vector<int> firsts;
        std::vector<int> counts;
    };
    // This frame's calls of one colour, from the band's buffers.
    struct Colour {
        float red = 1.0f, green = 1.0f, blue = 1.0f;
        Calls solid, stippled, fans, selectedFans;
    };
    // Where a curve's strip (and fan) lies in a band's buffers.
    struct Span {
        int first = 0, count = 0;
        int fanFirst = 0, fanCount = 0;
    };
    // The chains of all curves taken as one zoom band draws them, end to end in page order, each
    // drawn as its own strip as the curve draws it (with the vertices that a band of pixels this
    // coarse cannot tell apart left out, or all of them: kFullBand); the fills of the closed curves
    // of cutter 3 (each its box centre, then its chain) in a second buffer. The colour is no part
    // of the buffers: each frame sorts the strips into the calls of their curve's colour, so a curve
    // given another head needs nothing built. The vertices stay in the program only until they
    // were uploaded.
    struct Level {
        int band = 0;
        std::vector<float> vertices;
        std::vector<float> fanVertices;
        unsigned buffer = 0;
        unsigned fanBuffer = 0;
        bool uploaded = false;
        std::vector<Span> spans;  // by place
        // The places whose spans are made: a large job's band is built over several frames.
        std::size_t built = 0;
        std::size_t vertexCount = 0;
        std::uint64_t used = 0;
        bool Complete(std::size_t places) const { return built >= places; }
    };
    // What a curve's records were made from, and its box for the view's cull.
    struct Place {
        const CCompoundCurve* curve = nullptr;
        bool filled = false;
        unsigned version = 0;
        std::uint64_t hash = 0;
        std::array<float, 4> box{};
    };
    using Clock = std::chrono::steady_clock;
    // The entry of a curve whose picture is its plain chain; false when the curve draws itself.
    static bool MakeEntry(const CCompoundCurve& curve, const CurveDrawContext& view,
                          const CurveSettings& settings, Entry& entry);
    bool BuffersHoldTheCurves();
    void Rebuild();
    // Makes the records after the last one made, on a large job until the frame's time is spent.
    void MakePlaces(Clock::time_point until);
    int BandOf(double pixelSize) const;
    Level* FindLevel(int band) const;
    Level& NewLevel(int band);
    // Builds the band's spans after the last one built, on a large job until the frame's time is
    // spent; a band that ends up keeping most vertices hands its place to the full chains, and the
    // level to build on is returned.
    Level& BuildLevel(Level& level, Clock::time_point until);
    void ForgetLevel(const Level& level);
    // The level's arrays go to their buffers, with the context current, once.
    void Upload(Level& level);
    void DropLevels();
    void FreeBuffers();
    bool Large() const { return m_nFullVertices >= kBuildOverFramesVertices; }

    // A job of this many vertices builds over several frames, and each of them returns to the window
    // once it has worked m_buildFrameTime (reading m_nBuildChunkVertices vertices between two looks
    // at the clock).
    static constexpr std::size_t kBuildOverFramesVertices = 1000000;

    static constexpr int kFullBand = -1000;
    static constexpr std::size_t kKeptLevels = 3;

    std::vector<Entry> m_vecEntries;
    std::vector<std::unique_ptr<Level>> m_vecLevels;
    // Bands this fine or finer draw every vertex: simplifying them left most vertices.
    int m_nFullUpToBand = kFullBand;
    CBox3D m_cullBox;
    double m_dPixelSize = 0.0;
    QOpenGLContext* m_pContext = nullptr;
    std::vector<unsigned> m_vecFreedBuffers;
    std::vector<Place> m_vecPlaces;
    std::size_t m_nPlacesMade = 0;
    Clock::time_point m_lastBuildStep{};
    std::chrono::milliseconds m_buildFrameTime{40};
    std::size_t m_nBuildChunkVertices = 2000000;
    std::map<unsigned, Colour> m_mapColours;
    ParallelBatchDraw m_parallel;
    std::vector<ParallelBatchDraw::Call> m_vecParallelCalls;
    std::size_t m_nParallelVertices = kParallelVertices;
    std::size_t m_nParallelJobVertices = 0;
    bool m_bSoftware = false;
    int m_nParallelParts = 0;
    std::uint64_t m_nFrame = 0;
    // The records were made again and no band was drawn from them yet.
    bool m_bFreshRecords = false;
    // The view's band was not built yet in the last frame.
    bool m_bBandPending = false;
    std::size_t m_nCurves = 0;
    std::size_t m_nBuilds = 0;
    std::size_t m_nUploads = 0;
    std::size_t m_nDrawnVertices = 0;
    std::size_t m_nFullVertices = 0;
};
