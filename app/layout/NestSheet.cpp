// A sheet of the sheet job: strip-by-strip step-and-repeat fill, DXF output and showing the sheet
// as the document's job.
#include "app/layout/NestSheet.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cmath>

#include "app/document/RuviRIDoc.h"
#include "base/SemaphoreLock.h"
#include "geometry/curve/CompoundCurve.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/File.h"
#include "platform/mfc/MessageBox.h"
#include "platform/nestkernel/NestFacade.h"

namespace {

// Cells per axis beyond this are not laid out: a step that small is no real part.
constexpr double kMaxCellsPerAxis = 1e6;
// The chord tolerance of the curves' line and arc items, as the document's DXF export uses.
constexpr double kItemTolerance = 0.1;

// A rectangle of the sheet, in x and y.
struct Room {
    double x = 0.0;
    double y = 0.0;
    double sizeX = 0.0;
    double sizeY = 0.0;
};

// How many cells of size `cell` at pitch `step` fit into `room`; 0 when not even one does.
int CellsAlong(double room, double cell, double step) {
    if (!(room >= cell)) {
        return 0;
    }
    return static_cast<int>(std::min((room - cell) / step + 1.0, kMaxCellsPerAxis));
}

bool Finite(double v) {
    return std::isfinite(v);
}

}  // namespace

CNestSheet::CNestSheet() = default;

CNestSheet::CNestSheet(double length, double width, int dirPreference, double gap)
    : m_dGap(gap), m_dLength(length), m_dWidth(width), m_nDirPreference(dirPreference) {}

CNestSheet::~CNestSheet() = default;

// The sheet is used strip by strip. With columns first, the strips are columns side by side
// along x and each fills upwards along y; otherwise rows stacked along y, each filling along x.
// "Across" below is the axis along which the strips follow each other, "along" the axis inside
// a strip. A group is offered two rooms in turn: the rest of the open strip above (or beside)
// what it holds, then everything beyond the open strip. Placing into the second room opens a new
// strip: the group's last column (or row) when that is not complete, so that the next group can
// go on above it, else the whole block the group took.
int CNestSheet::FillWithGroup(const std::vector<CCompoundCurve*>& group, const CBox3D& box,
                              unsigned char pairFlag, int count, double stepX, double stepY, double extraX,
                              double extraY) {
    if (count < 0) {
        m_bClosed = 0;
        return count;
    }
    const bool pair = pairFlag != 0;
    const double boxW = box.m_dMaxX - box.m_dMinX;
    const double boxH = box.m_dMaxY - box.m_dMinY;
    if (stepX == 0.0) {
        stepX = boxW;
    }
    if (stepY == 0.0) {
        stepY = boxH;
    }
    // Nothing is placed for an empty group, a box or steps that are no numbers, or steps that do
    // not advance (every cell would lie on the first).
    if (group.empty() || !Finite(boxW) || !Finite(boxH) || boxW < 0.0 || boxH < 0.0 || !Finite(stepX) ||
        !Finite(stepY) || !(stepX > 0.0) || !(stepY > 0.0) ||
        (pair && (!Finite(extraX) || !Finite(extraY)))) {
        m_bClosed = 1;
        return count;
    }
    const bool unlimited = count == 0;
    int remaining = count;
    const size_t half = pair ? group.size() / 2 : group.size();
    const CBox3D partBox =
        CRuviRIDoc::GetCurvesExtents(std::vector<CCompoundCurve*>(group.begin(), group.begin() + half));
    const bool columnsFirst = m_nDirPreference != 0;
    const double sizeAcross = columnsFirst ? m_dLength : m_dWidth;
    const double sizeAlong = columnsFirst ? m_dWidth : m_dLength;

    auto toRoom = [&](double acrossFrom, double acrossTo, double alongFrom) {
        Room room;
        const double across = std::max(acrossTo - acrossFrom, 0.0);
        const double along = std::max(sizeAlong - alongFrom, 0.0);
        if (columnsFirst) {
            room = {acrossFrom, alongFrom, across, along};
        } else {
            room = {alongFrom, acrossFrom, along, across};
        }
        return room;
    };

    for (int which = 0; which < 2 && (unlimited || remaining > 0); ++which) {
        const bool inStrip = which == 0;
        if (inStrip && !(m_dStripSize > 0.0)) {
            continue;
        }
        const double acrossFrom =
            inStrip ? m_dStripStart : (m_dStripSize > 0.0 ? m_dStripStart + m_dStripSize + m_dGap : 0.0);
        const double acrossTo = inStrip ? m_dStripStart + m_dStripSize : sizeAcross;
        const Room room = toRoom(acrossFrom, acrossTo, inStrip ? m_dStripUsed : 0.0);

        const int cols = CellsAlong(room.sizeX, boxW, stepX);
        const int rows = CellsAlong(room.sizeY, boxH, stepY);
        if (cols == 0 || rows == 0) {
            continue;
        }
        int allCols = cols;
        int allRows = rows;
        if (pair) {
            // A half column (or row) holds the part alone where the far edge still has room for it.
            if (extraX < room.sizeX - boxW - stepX * (cols - 1)) {
                ++allCols;
            }
            if (extraY < room.sizeY - boxH - stepY * (rows - 1)) {
                ++allRows;
            }
        }
        const int outerCount = columnsFirst ? allCols : allRows;
        const int innerCount = columnsFirst ? allRows : allCols;

        // What this room's placement covers, across and along the strips.
        bool placedAny = false;
        double blockAcrossMax = 0.0;
        double blockAlongMax = 0.0;
        int lastOuter = -1;
        int lastOuterCells = 0;
        double lastAcrossMin = 0.0;
        double lastAcrossMax = 0.0;
        double lastAlongMax = 0.0;
        double prevAcrossMax = 0.0;

        for (int outer = 0; outer < outerCount && (unlimited || remaining > 0); ++outer) {
            for (int inner = 0; inner < innerCount && (unlimited || remaining > 0); ++inner) {
                const int i = columnsFirst ? outer : inner;
                const int j = columnsFirst ? inner : outer;
                const double x = room.x + i * stepX;
                const double y = room.y + j * stepY;
                const bool halfCell = i >= cols || j >= rows;
                // The last copy wanted of a pair is the part alone.
                const bool partOnly = halfCell || (pair && !unlimited && remaining == 1);
                const size_t used = partOnly ? half : group.size();
                const double dx = x - box.m_dMinX;
                const double dy = y - box.m_dMinY;
                for (size_t n = 0; n < used; ++n) {
                    auto* copy = new CCompoundCurve(*group[n]);
                    group[n]->CopyMoved(copy, dx, dy, 0.0);
                    m_arrCurves.push_back(copy);
                }
                remaining -= pair && !partOnly ? 2 : 1;
                const CBox3D cell = partOnly ? partBox : box;
                const double cellMinX = cell.m_dMinX + dx;
                const double cellMaxX = cell.m_dMaxX + dx;
                const double cellMinY = cell.m_dMinY + dy;
                const double cellMaxY = cell.m_dMaxY + dy;
                const double acrossMin = columnsFirst ? cellMinX : cellMinY;
                const double acrossMax = columnsFirst ? cellMaxX : cellMaxY;
                const double alongMax = columnsFirst ? cellMaxY : cellMaxX;
                if (outer != lastOuter) {
                    if (lastOuter >= 0) {
                        prevAcrossMax = std::max(prevAcrossMax, lastAcrossMax);
                    }
                    lastOuter = outer;
                    lastOuterCells = 0;
                    lastAcrossMin = acrossMin;
                    lastAcrossMax = acrossMax;
                    lastAlongMax = alongMax;
                } else {
                    lastAcrossMin = std::min(lastAcrossMin, acrossMin);
                    lastAcrossMax = std::max(lastAcrossMax, acrossMax);
                    lastAlongMax = std::max(lastAlongMax, alongMax);
                }
                ++lastOuterCells;
                if (!placedAny) {
                    blockAcrossMax = acrossMax;
                    blockAlongMax = alongMax;
                    placedAny = true;
                }
                blockAcrossMax = std::max(blockAcrossMax, acrossMax);
                blockAlongMax = std::max(blockAlongMax, alongMax);
            }
        }
        if (!placedAny) {
            continue;
        }
        if (inStrip) {
            m_dStripUsed = std::max(m_dStripUsed, blockAlongMax + m_dGap);
            continue;
        }
        // An incomplete last column goes on as the open strip, kept clear of the column before.
        const double lastFrom =
            lastOuter > 0 ? std::max(lastAcrossMin, prevAcrossMax + m_dGap) : lastAcrossMin;
        if (lastOuterCells < innerCount && lastAcrossMax > lastFrom) {
            m_dStripStart = lastFrom;
            m_dStripSize = lastAcrossMax - lastFrom;
            m_dStripUsed = lastAlongMax + m_dGap;
        } else {
            m_dStripStart = acrossFrom;
            m_dStripSize = blockAcrossMax - acrossFrom;
            m_dStripUsed = blockAlongMax + m_dGap;
        }
    }
    m_bClosed = (!unlimited && remaining <= 0) ? 0 : 1;
    return remaining;
}

bool CNestSheet::SaveAsDxf(const std::string& path, bool deleteCurves) {
    auto items = boost::make_shared<ZavaDivedevuz::GeomItemList>();
    for (CCompoundCurve* curve : m_arrCurves) {
        if (curve != nullptr && curve->m_bUsed == 0) {
            curve->ToGeomItems(items, kItemTolerance);
        }
    }
    // The kernel writes to a file name: it writes the temporary file, which replaces the old
    // sheet file only once it is complete.
    const ruviri::AtomicWriteResult written = ruviri::WriteFileAtomically(path, [&](CStdioFile& file) {
        return ZavaDivedevuz::NestFacade::GeomItems2DxfDwg(*items, file.GetFilePath().GetString(), 0, 0);
    });
    if (!written) {
        // The stand-in box has no caption of its own: the application's name stands in its title.
        AfxMessageBox("Fail to save the sheet.", MB_OK | MB_ICONWARNING);
    }
    if (deleteCurves) {
        for (auto it = m_arrCurves.rbegin(); it != m_arrCurves.rend(); ++it) {
            delete *it;
        }
        m_arrCurves.clear();
    }
    return written.ok;
}

void CNestSheet::ShowInDocument(CRuviRIDoc& doc) {
    doc.DeleteContents();
    CSemaphoreLock viewLock(&g_csViewDraw);
    CSemaphoreLock pageLock(&g_csPageData);
    for (CCompoundCurve* curve : m_arrCurves) {
        if (curve != nullptr) {
            curve->m_pDoc = &doc;
            doc.m_arrCurves.Add(curve);
        }
    }
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        doc.m_arrCurves[i]->m_iIndex = static_cast<int>(i);
    }
    doc.RebuildPages();
    // Emptying the document dropped its layer list; without one for the new curves the layer
    // panel would be empty and a run by curve type would cut nothing.
    doc.RebuildLayersAndNotify();
}
