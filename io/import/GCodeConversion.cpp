// The loaded G-code path as drawing geometry: cutting moves at height 0 become lines, cutting
// arcs runs of 2-degree chords, and each plunge to height 0 or rapid starts a new compound
// curve; rapids are never cut. The result is placed, cleaned and given its contour hierarchy
// like any other import.
#include "io/import/GCodeConversion.h"

#include <cmath>

#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/entities/Line.h"
#include "io/ArcDiscretisation.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMinMove = 1e-5;
constexpr int kTextNoCurve = 2303;

double Distance(const CPoint3D& a, const CPoint3D& b) {
    return std::sqrt((a.m_dX - b.m_dX) * (a.m_dX - b.m_dX) + (a.m_dY - b.m_dY) * (a.m_dY - b.m_dY) +
                     (a.m_dZ - b.m_dZ) * (a.m_dZ - b.m_dZ));
}

void AddChord(std::vector<CEntity*>& chain, double x1, double y1, double x2, double y2) {
    chain.push_back(new CLine(x1, y1, x2, y2));
}

// The chords of an arc block from prev to cur.
void AddArcChords(std::vector<CEntity*>& chain, const PointSegment& block, const CPoint3D& prev,
                  const CPoint3D& cur) {
    const CPoint3D centre = *block.GetCenterPoint();
    const double r = block.GetRadius();
    const bool clockwise = block.IsClockwise();
    const double a0 = GetArcAngle(centre, prev);
    const double a1 = GetArcAngle(centre, cur);
    const double h = GetArcSweep(a0, a1, clockwise);
    int n = static_cast<int>(std::fabs(h * 180.0 / kPi) / 2.0);
    n = std::max(n, 1);
    const double step = (clockwise ? -h : h) / n;
    double qx = prev.m_dX;
    double qy = prev.m_dY;
    for (int j = 0; j + 1 < n; ++j) {
        const double first = a0 + j * step;
        const double second = a0 + (j + 1) * step;
        const double x2 = centre.m_dX + r * std::cos(second);
        const double y2 = centre.m_dY + r * std::sin(second);
        AddChord(chain, centre.m_dX + r * std::cos(first), centre.m_dY + r * std::sin(first), x2, y2);
        qx = x2;
        qy = y2;
    }
    // The last chord ends on the block's own end point, so the path stays exactly joined.
    if (std::hypot(qx - cur.m_dX, qy - cur.m_dY) > kMinMove) {
        AddChord(chain, qx, qy, cur.m_dX, cur.m_dY);
    }
}

}  // namespace

int ConvertGCodeProgram(const std::vector<PointSegment*>& blocks, const CString& fileName,
                        IImportTarget& target) {
    // The chains are built apart from the document; the document changes only once they are
    // complete, under the locks the view draws with.
    std::vector<std::vector<CEntity*>> chains;
    std::vector<CEntity*> chain;
    auto finish = [&]() {
        if (!chain.empty()) {
            chains.push_back(std::move(chain));
            chain.clear();
        }
    };
    // The first move starts where the program stands before it: the start block's point.
    bool havePrev = false;
    CPoint3D prev;
    if (!blocks.empty() && blocks[0] != nullptr && blocks[0]->GetEndPoint() != nullptr) {
        blocks[0]->ToMillimetre();
        prev = *blocks[0]->GetEndPoint();
        havePrev = true;
    }
    for (size_t i = 1; i < blocks.size(); ++i) {
        PointSegment* block = blocks[i];
        if (block == nullptr || block->GetEndPoint() == nullptr) {
            continue;
        }
        block->ToMillimetre();
        const CPoint3D cur = *block->GetEndPoint();
        if (havePrev) {
            const bool down = prev.m_dZ == 0.0 && cur.m_dZ == 0.0;
            if (block->IsRapid()) {
                // A rapid cuts nothing, whatever its height: the curve ends where it starts.
                if (Distance(prev, cur) > kMinMove) {
                    finish();
                }
            } else if (prev.m_dZ != 0.0 && cur.m_dZ == 0.0) {
                finish();
            } else if (down && block->IsArc() && block->GetCenterPoint() != nullptr &&
                       block->GetRadius() > 0.0) {
                AddArcChords(chain, *block, prev, cur);
            } else if (down && Distance(prev, cur) > kMinMove) {
                // A line, or an arc block without a centre, which can only be drawn straight.
                AddChord(chain, prev.m_dX, prev.m_dY, cur.m_dX, cur.m_dY);
            }
        }
        prev = cur;
        havePrev = true;
    }
    finish();
    if (chains.empty()) {
        // A program read without a refusal may still hold no cut at height 0 (a program that cuts
        // at other depths, or travel moves only): the operator is told rather than shown nothing.
        const std::string text = ruviri::FormatLangText(kTextNoCurve, fileName).GetString();
        WriteLog(text.c_str());
        target.PostText(CString(text.c_str()));
    }

    const ImportSettings settings = target.Settings();
    const ImportOptions& options = settings.options;
    target.HandOver([&] {
        for (std::vector<CEntity*>& entities : chains) {
            target.AddSegmentCurve(std::move(entities), -1);
        }
        if (options.m_bDonotChangeOriginalPos == 0) {
            target.MoveDrawingTo(settings.tableOriginX, settings.tableOriginY);
        }
        // A curve the operator deleted stays deleted: the clean-up below drops it.
        target.RefreshImportedCurves();
        target.RebuildLayers(false);
        target.RemoveDuplicateCurves();
        const std::vector<CCompoundCurve*> all = target.Curves();
        const bool quick = !settings.preciseContours;
        if (options.m_bAutoGroup == 0 && options.m_bImportPart == 0) {
            target.BuildContourTree(all, false, quick, false);
        } else if (options.m_bNeglectIntersect != 0) {
            target.BuildLooseContourTree(all, quick, settings.tolerantContours);
        } else {
            target.BuildGroupedContourTree(all, quick, settings.tolerantContours);
        }
        target.RebuildPages();
    });
    return 1;
}
