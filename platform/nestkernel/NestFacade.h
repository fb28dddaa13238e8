#pragma once
// The kernel's file operations that the import uses: reading a DXF drawing into an ImpData,
// converting DWG (not possible here) and writing items as DXF.
//
// The DXF reader runs over dxflib. What it reads and leaves out:
// - LINE, ARC, CIRCLE, LWPOLYLINE, 2D POLYLINE (bulges become arcs of sweep 4 atan(b); widths
//   are ignored; polyface and polygon meshes and spline frame vertices are left out), ELLIPSE
//   (flattened at a chord tolerance of kChordTolerance), SPLINE (evaluated from degree, knots,
//   control points and weights; fit points only: an interpolating cubic through them), INSERT
//   and MINSERT (base point, scale, rotation, columns and rows, extrusion; at most
//   kMaxInsertDepth levels; a block that inserts itself is refused).
// - Extrusion (0, 0, -1) mirrors x; any other extrusion is projected onto x-y (arcs flattened).
// - Paper space, TEXT, MTEXT, DIMENSION, HATCH, POINT, SOLID, XLINE, RAY and the other kinds
//   are left out and counted. Frozen and off layers are read like the others.
// - The numbers are kept as the file has them: $INSUNITS is ignored.
// - Binary DXF is refused. Counts that size dxflib's buffers are checked against the pairs that
//   follow before dxflib reads the file. Non-finite coordinates or coordinates beyond
//   kMaxCoordinate drop their entity; nothing after "0 EOF" is read; at most kMaxItems items.
#include <string>

#include "platform/nestkernel/GeomItem.h"
#include "platform/nestkernel/ImpData.h"
#include "platform/nestkernel/NestTask.h"
#include "platform/nestkernel/Polygon2D.h"

namespace ZavaDivedevuz {

// The answer of a check: 0 when it passed.
class KernelResult {
public:
    static constexpr int kOk = 0;
    static constexpr int kNoItems = 1;       // nothing to check
    static constexpr int kOpenBoundary = 2;  // an item end meets no other item end

    explicit KernelResult(int code = kOk) : m_iErrorCode(code) {}
    int GetErrorCode() const { return m_iErrorCode; }

private:
    int m_iErrorCode;
};

class NestFacade {
public:
    static constexpr double kChordTolerance = 0.01;
    static constexpr double kMaxCoordinate = 1e7;
    static constexpr size_t kMaxItems = 5000000;
    static constexpr int kMaxInsertDepth = 16;

    // The drawing, its path recorded. Empty when the file cannot be read; message then names what
    // could not be read. When entities were left out, message says how many and why ("n entities
    // were left out: ...") and the drawing is still given.
    static ImpDataPtr ExtractGeomItems(const std::string& dxfPath, std::string* message = nullptr);
    // The same with the checked copy read in pieces of about pieceBytes side by side (0: one piece);
    // the drawing is the same for every piece size. ExtractGeomItems chooses the pieces by the
    // file's size and the machine's threads.
    static ImpDataPtr ExtractGeomItemsInPieces(const std::string& dxfPath, size_t pieceBytes,
                                               std::string* message = nullptr);
    // How much of its checked copy the extraction running now has parsed, 0 to 1 (0 when none
    // parses); for a progress shown on another thread.
    static double ParseFraction();
    // Asks the extraction running now to end (true) at its next look, giving back what it read,
    // with an empty result and a message; false lets the next extraction run.
    static void StopReading(bool stop);
    // No DWG library exists on this platform: always false, with the message.
    static bool Dwg2Dxf(const std::string& dwgPath, const std::string& dxfPath, int versionType,
                        std::string* message = nullptr);
    // The items as LINE and ARC entities of an R2000 (version 0) or R12 (1) file; true when written.
    static bool GeomItems2DxfDwg(const GeomItemList& items, const std::string& path, int versionType,
                                 int flag);

    // The chord tolerance (mm, greatest distance of a chord from its arc) at which closed chains
    // flatten their arcs into polygons.
    static constexpr double kPolyChordTolerance = 0.01;

    // 0 exactly when the part's items chain into closed loops: every item end meets an end of
    // another item of the loop within tolerance (either end, so reversed items and arcs of either
    // sweep chain), and an item whose own ends meet, a full circle among them, is a loop by
    // itself. An empty list gives kNoItems, an end left open kOpenBoundary.
    static KernelResult CheckClosedBoundary(const PartPtr& part, double tolerance);
    static KernelResult CheckClosedBoundary(const GeomItemList& items, double tolerance);
    // The closed chains as polygons. Chains start at the first unused item in list order and
    // keep its direction, the next item being the nearest free end within tolerance; vertices are
    // the item ends in chain order (the closing vertex not repeated), arcs flattened at
    // kPolyChordTolerance. Open chains are left out; empty when none closes.
    static Poly2DListPtr BuildPolyListFromLineArc(const GeomItemList& items, double tolerance);
    // The layer keeps nothing between calls, so there is nothing to release; safe to call any
    // number of times, and the layer stays usable afterwards.
    static void UnloadNestKernel();

    static constexpr const char* kDwgMessage = "DWG drawings cannot be read here; save the drawing as DXF";
};

}  // namespace ZavaDivedevuz
