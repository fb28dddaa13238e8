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
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "geometry/CompoundCurve.h"
#include "geometry/CurveSettings.h"

class QOpenGLContext;

class PlainCurveBatch {
public:
    // Starts a frame's collection; the arrays and their buffers stay for the frames that follow.
    void Clear();
    // Takes each curve of the list that is not hidden, in the list's order, into the array of its
    // colour when its picture is its plain chain (stippled when selected); taken[i] is 0 when curve
    // i must draw itself. Each curve's m_pView is first set to view, as a frame sets it before the
    // curve draws. A long list is read on a few threads at once: one frame's pass over a large
    // job's curves mostly waits for memory. The caller holds g_csGlobal, as the curve's own colour
    // choice does, and keeps the curves alive until Draw.
    void AddAll(const std::vector<CCompoundCurve*>& curves, CurveDrawContext& view,
                const CurveSettings& settings, std::vector<char>& taken);
    // One multiple draw per colour, with the context current, of the curves whose box meets the
    // view. The buffers of a zoom band are built when the band is first drawn and kept while the
    // curves taken stay those they were built from (the same curves, chains and colours); a
    // selection only moves the curve's strip to the stippled call.
    // A large job's first frames after its curves changed only build (the records, then the
    // band's arrays) and draw none of the batch, so that no frame holds the window long; Draw then
    // returns true and the caller asks for the next frame soon.
    bool Draw();
    // The world box the view shows; an empty box culls nothing.
    void SetCullBox(const CBox3D& box) { m_cullBox = box; }
    // The world length of one pixel of the view; 0 (a tilted view, one of unknown scale) draws
    // every vertex of the chains.
    void SetPixelSize(double size) { m_dPixelSize = size; }
    // The buffers go, with the context current (before it goes).
    void ReleaseBuffers();
    std::size_t CurveCount() const { return m_nCurves; }
    // The curves taken changed and the batch has not drawn them yet (a large job's build frames).
    bool Building() const { return m_bFreshRecords; }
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
    // The chains of one colour end to end in one buffer, each drawn as its own strip as the curve
    // draws it; the fills of the closed curves of cutter 3 (each its box centre, then its chain)
    // in a second one. The vertices stay in the program only until they were uploaded.
    struct Strips {
        float red = 1.0f, green = 1.0f, blue = 1.0f;
        std::vector<float> vertices;
        std::vector<float> fanVertices;
        unsigned buffer = 0;
        unsigned fanBuffer = 0;
        bool uploaded = false;
        // This frame's calls.
        Calls solid, stippled, fans, selectedFans;
    };
    // Where a curve's strip (and fan) lies in a band's buffers.
    struct Span {
        Strips* strips = nullptr;
        int first = 0, count = 0;
        int fanFirst = 0, fanCount = 0;
    };
    // The chains of all curves taken as one zoom band draws them: with the vertices that a band of
    // pixels this coarse cannot tell apart left out, or all of them (kFullBand).
    struct Level {
        int band = 0;
        std::map<unsigned, Strips> byColour;
        std::vector<Span> spans;  // by place
        std::size_t vertices = 0;
        std::uint64_t used = 0;
    };
    // What a curve's records were made from, and its box for the view's cull.
    struct Place {
        const CCompoundCurve* curve = nullptr;
        unsigned key = 0;
        bool filled = false;
        unsigned version = 0;
        std::uint64_t hash = 0;
        std::array<float, 4> box{};
    };
    // The entry of a curve whose picture is its plain chain; false when the curve draws itself.
    static bool MakeEntry(const CCompoundCurve& curve, const CurveDrawContext& view,
                          const CurveSettings& settings, Entry& entry);
    bool BuffersHoldTheCurves();
    bool HasLevel(int band) const;
    void Rebuild();
    int BandOf(double pixelSize) const;
    Level& LevelFor(int band);
    void BuildLevel(Level& level);
    void DropLevels();
    void FreeBuffers();

    // A job of this many vertices builds over three frames.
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
    std::uint64_t m_nFrame = 0;
    // The records were made again and no band was drawn from them yet.
    bool m_bFreshRecords = false;
    std::size_t m_nCurves = 0;
    std::size_t m_nBuilds = 0;
    std::size_t m_nUploads = 0;
    std::size_t m_nDrawnVertices = 0;
    std::size_t m_nFullVertices = 0;
};
