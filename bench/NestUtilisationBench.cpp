// Sheet utilisation of the nesting task window's Execute (every part in a regular grid over its
// own sheets, the pitch measured over libnest2d) beside libnest2d's own best placement of the same
// copies (no-fit-polygon placer, first-fit selection, turns of 0 and 180 degrees, the same gap),
// on 1200 x 800 sheets with a 5 mm gap. Every placement of both is checked as placed (Execute's
// read back from the sheet files it writes, libnest2d's from its items): a copy that leaves its
// sheet, overlaps another or comes closer to one than the gap (to 0.01 mm) has failed; libnest2d's
// packaged no-fit polygons are exact for convex outlines only, so its copies of non-convex parts
// (the brackets, the crosses) can overlap. For each part set it prints the valid copies, the failed
// ones, the sheets used and the utilisation (area of the valid copies over the area of the sheets
// used) of both, and their ratio.
//
//   bench_nest_utilisation                    every set
//   bench_nest_utilisation --set rectangles --copies 12 --check
//       one set; with --check the program fails unless both figures are computed and Execute
//       places the hand-counted copies validly on one sheet (12 rectangles 100 x 50: one sheet,
//       0.0625).
#include "nest/client/Libnest2d.h"

#include <libnest2d/libnest2d.hpp>

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/card/NewMotionCard.h"
#include "nest/client/PlacementCheck.h"
#include "dialogs/nest/NestDemoDlg.h"
#include "platform/mfc/MessageBox.h"
#include "platform/nestkernel/NestFacade.h"

namespace {

constexpr double kSheetLength = 1200.0;
constexpr double kSheetWidth = 800.0;
constexpr double kGap = 5.0;
constexpr double kTimeCap = 60.0;          // seconds for libnest2d's run of one set
constexpr double kCheckTolerance = 0.01;   // mm to which placements are judged
constexpr double kChainTolerance = 0.001;  // mm at which the sheet files' lines are chained

using Contour = std::vector<std::pair<double, double>>;  // mm, counter-clockwise, not repeated

struct Shape {
    Contour outer;
    std::vector<Contour> holes;
};

struct PartSet {
    std::string name;
    std::vector<std::pair<Shape, int>> parts;  // shape and copies
};

Contour Circle(double radius, int segments = 72) {
    Contour points;
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * std::numbers::pi * i / segments;
        points.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return points;
}

Contour Rect(double w, double h) {
    return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}

double Area(const Contour& c) {
    double twice = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const auto& [x1, y1] = c[i];
        const auto& [x2, y2] = c[(i + 1) % c.size()];
        twice += x1 * y2 - x2 * y1;
    }
    return std::fabs(twice) / 2;
}

double Area(const Shape& s) {
    double area = Area(s.outer);
    for (const Contour& hole : s.holes)
        area -= Area(hole);
    return area;
}

std::vector<PartSet> Sets(int copiesOverride) {
    auto n = [copiesOverride](int copies) { return copiesOverride > 0 ? copiesOverride : copies; };
    Shape hexagon{Circle(50, 6), {}};
    Shape cross{{{30, 0},
                 {60, 0},
                 {60, 30},
                 {90, 30},
                 {90, 60},
                 {60, 60},
                 {60, 90},
                 {30, 90},
                 {30, 60},
                 {0, 60},
                 {0, 30},
                 {30, 30}},
                {}};
    return {
        {"rectangles 100 x 50", {{Shape{Rect(100, 50), {}}, n(60)}}},
        {"discs of 90 mm", {{Shape{Circle(45), {}}, n(40)}}},
        {"L-brackets 120 x 80, legs 40",
         {{Shape{{{0, 0}, {120, 0}, {120, 40}, {40, 40}, {40, 80}, {0, 80}}, {}}, n(30)}}},
        {"rings 150/70 mm", {{Shape{Circle(75), {Circle(35)}}, n(24)}}},
        {"mixed: triangles, trapezoids, hexagons, crosses",
         {{Shape{{{0, 0}, {120, 0}, {60, 100}}, {}}, n(10)},
          {Shape{{{0, 0}, {150, 0}, {110, 70}, {40, 70}}, {}}, n(10)},
          {hexagon, n(10)},
          {cross, n(10)}}},
    };
}

std::unique_ptr<CCompoundCurve> Curve(const Contour& contour, double dx) {
    auto curve = std::make_unique<CCompoundCurve>();
    for (const auto& [x, y] : contour)
        curve->m_aVertices.Add(new CDot(x + dx, y, 0.0));
    curve->m_aVertices.Add(new CDot(contour.front().first + dx, contour.front().second, 0.0));
    curve->m_bClosed = 1;
    curve->m_bReady = 1;
    curve->GetBoundingRect(true);
    curve->BuildAreaPath();
    return curve;
}

struct Figures {
    int placed = 0;  // valid copies
    int failed = 0;  // copies off their sheet, overlapping or closer than the gap
    int offSheet = 0;
    int overlapping = 0;
    int tooClose = 0;
    int unread = 0;  // promised by a sheet file's name and not read back from it
    int sheets = 0;
    double area = 0;  // of the valid copies
    double Utilisation() const { return sheets > 0 ? area / (sheets * kSheetLength * kSheetWidth) : 0.0; }
};

// The placed copies of one sheet in libnest2d's units, each with its area (mm2), checked on a
// sheet from (minX, minY) of the bench's size; `repeats` identical sheets count with each.
void CountChecked(const std::vector<PlacedPart>& parts, const std::vector<double>& areas, double minX,
                  double minY, int repeats, Figures& figures) {
    PlacementRules rules;
    rules.sheet = {libnest2d::mm(minX), libnest2d::mm(minY), libnest2d::mm(minX + kSheetLength),
                   libnest2d::mm(minY + kSheetWidth)};
    rules.gap = static_cast<double>(libnest2d::mm(kGap));
    rules.tolerance = static_cast<double>(libnest2d::mm(kCheckTolerance));
    const std::vector<PlacementFault> faults = CheckPlacements(parts, rules);
    for (size_t i = 0; i < faults.size(); ++i) {
        if (faults[i] == PlacementFault::kNone) {
            figures.placed += repeats;
            figures.area += repeats * areas[i];
        } else {
            figures.failed += repeats;
            (faults[i] == PlacementFault::kOffSheet  ? figures.offSheet
             : faults[i] == PlacementFault::kOverlap ? figures.overlapping
                                                     : figures.tooClose) += repeats;
        }
    }
}

ClipperLib::Path ToUnits(const std::vector<ZavaDivedevuz::Point2D>& points) {
    ClipperLib::Path path;
    for (const ZavaDivedevuz::Point2D& p : points)
        path.emplace_back(libnest2d::mm(p.X()), libnest2d::mm(p.Y()));
    return path;
}

// The copies of one part on a sheet file that Execute wrote, read back with the kernel's DXF
// reader. The writer puts each copy's outline and then its holes, and closed chains come back in
// that order, so every 1 + holes polygons are one copy; a copy whose area is not the part's (a
// chain that ran into another copy) is read as no copy at all, and is counted failed.
std::vector<PlacedPart> ReadSheetFile(const std::string& path, const Shape& shape, int expected) {
    std::vector<PlacedPart> parts;
    const ZavaDivedevuz::ImpDataPtr drawing = ZavaDivedevuz::NestFacade::ExtractGeomItems(path);
    if (!drawing)
        return parts;
    const ZavaDivedevuz::Poly2DListPtr polygons =
        ZavaDivedevuz::NestFacade::BuildPolyListFromLineArc(*drawing->GetAllGeomItems(), kChainTolerance);
    const size_t perCopy = 1 + shape.holes.size();
    for (size_t first = 0; polygons && first + perCopy <= polygons->size(); first += perCopy) {
        PlacedPart part;
        double area = 0;
        for (size_t k = 0; k < perCopy; ++k) {
            const ZavaDivedevuz::Polygon2D& polygon = *(*polygons)[first + k];
            part.contours.push_back(ToUnits(polygon.GetPointList()));
            area += (k == 0 ? 1 : -1) * polygon.GetArea();
        }
        if (std::fabs(area - Area(shape)) <= 1e-6 * Area(shape))
            parts.push_back(std::move(part));
    }
    if (static_cast<int>(parts.size()) != expected)
        std::printf("%s: %d copies read back of %d\n", path.c_str(), static_cast<int>(parts.size()),
                    expected);
    return parts;
}

// Execute of the task window on the set: each part writes its sheets, whose names give the
// sheets ("-<sheets>-<copies a sheet>") and copies placed; each file's copies are checked.
Figures RunExecute(const PartSet& set, CNewMotionCard& card) {
    Figures figures;
    QTemporaryDir folder;
    std::vector<std::unique_ptr<CCompoundCurve>> curves;
    NestDemoDlg::CurveGroups groups;
    double dx = 0;
    for (const auto& [shape, copies] : set.parts) {
        std::vector<CCompoundCurve*> group;
        curves.push_back(Curve(shape.outer, dx));
        group.push_back(curves.back().get());
        for (const Contour& hole : shape.holes) {
            curves.push_back(Curve(hole, dx));
            group.push_back(curves.back().get());
        }
        groups.push_back(group);
        dx += 1000;
    }
    for (size_t j = 0; j < set.parts.size(); ++j) {
        // One part at a time: each has its own count.
        card.m_Para.m_iPartTotalSz = set.parts[j].second;
        NestDemoDlg dialog(nullptr, card);
        dialog.SetRunningState(1);
        dialog.SetResultsFolder(CString(folder.path().toUtf8().constData()));
        NestDemoDlg::CurveGroups one{groups[j]};
        NestDemoDlg::CurveGroups sheets;
        dialog.ClearTask();
        dialog.SetPartCurveGroups(one);
        dialog.SetMatCurveGroups(sheets);
        dialog.BuildNestTask();
        dialog.OnExecute();
        const std::regex name(R"(KRVNest_\d+-(\d+)-(\d+)\.dxf)");
        for (const auto& entry : std::filesystem::directory_iterator(folder.path().toStdString())) {
            std::smatch match;
            const std::string file = entry.path().filename().string();
            if (!std::regex_match(file, match, name))
                continue;
            const int count = std::stoi(match[1]);
            const int perSheet = std::stoi(match[2]);
            figures.sheets += count;
            const Shape& shape = set.parts[j].first;
            const std::vector<PlacedPart> parts = ReadSheetFile(entry.path().string(), shape, perSheet);
            CountChecked(parts, std::vector<double>(parts.size(), Area(shape)), 0.0, 0.0, count, figures);
            // Copies the name promises and the file does not hold were not placed.
            const int unread = count * std::max(perSheet - static_cast<int>(parts.size()), 0);
            figures.failed += unread;
            figures.unread += unread;
        }
    }
    return figures;
}

ClipperLib::Path ToPath(const Contour& contour, bool clockwise) {
    ClipperLib::Path path;
    for (const auto& [x, y] : contour)
        path.emplace_back(libnest2d::mm(x), libnest2d::mm(y));
    if (ClipperLib::Orientation(path) == clockwise)
        std::reverse(path.begin(), path.end());
    path.push_back(path.front());
    return path;
}

// libnest2d's own placement: the clipper backend wants clockwise contours (holes the other way).
Figures RunLibnest2d(const PartSet& set) {
    std::vector<libnest2d::Item> items;
    std::vector<double> areas;
    for (const auto& [shape, copies] : set.parts) {
        libnest2d::PolygonImpl polygon;
        polygon.Contour = ToPath(shape.outer, true);
        for (const Contour& hole : shape.holes)
            polygon.Holes.push_back(ToPath(hole, false));
        for (int i = 0; i < copies; ++i) {
            items.emplace_back(polygon);
            areas.push_back(Area(shape));
        }
    }
    libnest2d::NestConfig<libnest2d::NfpPlacer, libnest2d::FirstFitSelection> config;
    config.placer_config.rotations = {libnest2d::Radians(0.0), libnest2d::Radians(std::numbers::pi)};
    const auto start = std::chrono::steady_clock::now();
    libnest2d::NestControl control([start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > kTimeCap;
    });
    const libnest2d::Box bin(libnest2d::mm(kSheetLength), libnest2d::mm(kSheetWidth));
    Figures figures;
    figures.sheets = static_cast<int>(libnest2d::nest(items, bin, libnest2d::mm(kGap), config, control));
    // A copy counts by where it lies, not by the bin it was given.
    std::vector<PlacedPart> parts;
    std::vector<double> placedAreas;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].binId() < 0)
            continue;
        const libnest2d::PolygonImpl shape = items[i].transformedShape();
        PlacedPart part{items[i].binId(), {shape.Contour}};
        part.contours.insert(part.contours.end(), shape.Holes.begin(), shape.Holes.end());
        parts.push_back(std::move(part));
        placedAreas.push_back(areas[i]);
    }
    const double minX = static_cast<double>(bin.minCorner().X) / libnest2d::mm(1.0);
    const double minY = static_cast<double>(bin.minCorner().Y) / libnest2d::mm(1.0);
    CountChecked(parts, placedAreas, minX, minY, 1, figures);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A program folder of its own: the task window saves its parameter file there.
    QTemporaryDir home;
    qputenv("RUVIRI_HOME", home.path().toUtf8());
    std::filesystem::create_directories(home.path().toStdString() + "/KRVParameters");
    QApplication app(argc, argv);
    std::string only;
    int copies = 0;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--set") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--copies") == 0 && i + 1 < argc)
            copies = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--check") == 0)
            check = true;
    }
    // Messages of the run (none are expected) go to the output instead of a window.
    ruviri::SetMessageBoxHandler([](const char* text, UINT, UINT) {
        std::printf("message: %s\n", text);
        return IDOK;
    });
    CNewMotionCard card;
    card.m_Para.m_dBinSize_len = kSheetLength;
    card.m_Para.m_dBinSize_width = kSheetWidth;
    card.m_Para.m_dNestGap = kGap;
    card.m_Para.m_iNestLayers = 1;
    card.m_Para.m_iMatTotalSz = 1;
    card.m_Para.m_bAllowRotation = 1;
    g_pMotionCard = &card;

    int failures = 0;
    std::printf("%-48s %28s %28s %8s\n", "set", "Execute valid/failed/sheets/util",
                "libnest2d valid/failed/sheets/util", "ratio");
    for (const PartSet& set : Sets(copies)) {
        if (!only.empty() && set.name.rfind(only, 0) != 0)
            continue;
        const Figures ours = RunExecute(set, card);
        const Figures theirs = RunLibnest2d(set);
        const double ratio = theirs.Utilisation() > 0 ? ours.Utilisation() / theirs.Utilisation() : 0.0;
        std::printf("%-48s %6d %6d %4d %10.4f %6d %6d %4d %10.4f %8.3f\n", set.name.c_str(), ours.placed,
                    ours.failed, ours.sheets, ours.Utilisation(), theirs.placed, theirs.failed, theirs.sheets,
                    theirs.Utilisation(), ratio);
        for (const auto& [side, figures] : {std::pair{"Execute", &ours}, std::pair{"libnest2d", &theirs}})
            if (figures->failed > 0)
                std::printf(
                    "  %s failed: %d overlapping, %d closer than the gap, %d off the sheet, %d not read "
                    "back\n",
                    side, figures->overlapping, figures->tooClose, figures->offSheet, figures->unread);
        if (check) {
            int wanted = 0;
            double area = 0;
            for (const auto& [shape, n] : set.parts) {
                wanted += n;
                area += n * Area(shape);
            }
            const double hand = area / (kSheetLength * kSheetWidth);
            if (ours.placed != wanted || ours.failed != 0 || ours.sheets != 1 ||
                std::fabs(ours.Utilisation() - hand) > 1e-9) {
                std::printf(
                    "Execute: %d valid and %d failed copies on %d sheets, utilisation %.6f; by hand %d "
                    "on 1, %.6f\n",
                    ours.placed, ours.failed, ours.sheets, ours.Utilisation(), wanted, hand);
                ++failures;
            }
            if (theirs.placed <= 0 || theirs.sheets <= 0 || !(theirs.Utilisation() > 0)) {
                std::printf("libnest2d placed nothing validly\n");
                ++failures;
            }
        }
    }
    g_pMotionCard = nullptr;
    return failures == 0 ? 0 : 1;
}
