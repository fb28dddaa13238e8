/*
 * Reads sheet numbers out of nesting result names and turns imported part geometry into document
 * curves. The listing passes each machined-file entry through the name parser and keeps the rows
 * that it accepts, in the order they came. The curve builder collects touching entities in a
 * pending list and hands that list to the document whenever the chain breaks, and once more at the
 * end.
 */
#include "ui/NestResultFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/document/RuviRIDoc.h"
#include "geometry/entities/Arc.h"
#include "geometry/entities/Line.h"
#include "ui/MachinedFiles.h"

bool ParseNestResultName(const CString& name, int& secondLast, int& last) {
    std::string text = name.GetString();
    // The extension test below takes the last three characters, so a shorter name would make the
    // subtraction wrap around.
    if (text.size() < 3)
        return false;
    std::string extension = text.substr(text.size() - 3);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != "dxf" && extension != "jya" && extension != "plt")
        return false;
    const std::size_t slash = text.find_last_of("\\/");
    const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
    // The last dot may belong to a folder, as in "a.b/dxf"; a dot before the file name is
    // therefore refused.
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos || dot < begin)
        return false;
    std::string stem;
    for (char ch : text.substr(begin, dot - begin))
        if (!std::isspace(static_cast<unsigned char>(ch)))
            stem += ch;
    // "A-3-12" splits into "A", "3" and "12" and gives 3 and 12. Two dashes in a row leave an
    // empty part, which reads as 0.
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t at = stem.find('-', start);
        parts.push_back(stem.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    if (parts.size() < 2)
        return false;
    secondLast = std::atoi(parts[parts.size() - 2].c_str());
    last = std::atoi(parts.back().c_str());
    return true;
}

std::vector<NestResultRow> ListNestResults(const std::string& folder) {
    // The same listing as the machined files: names with a "." that do not begin with one,
    // newest first.
    std::vector<NestResultRow> rows;
    for (const MachinedFileRecord& entry : ListMachinedFiles(folder)) {
        NestResultRow row{entry.m_strName, entry.m_tLastWrite, 0, 0};
        if (ParseNestResultName(entry.m_strName, row.m_nSecondLast, row.m_nLast))
            rows.push_back(row);
    }
    return rows;
}

CString FormatResultTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return CString(text);
}

// An item's cutter and layer are compared with or saved after those of the item before, so a
// finished curve gets the values of its own last item. A change of layer alone does not end a
// curve.
int AddCurvesFromPartItems(CRuviRIDoc& doc, const ZavaDivedevuz::ImpLineArcItemList& items) {
    constexpr double kToDegrees = 360.0 / 2.0 / 3.141592653589793;
    std::vector<CEntity*> pending;
    int cutter = -1;
    int previousCutter = -1;
    CString layer;
    CString previousLayer;
    bool circle = false;
    double radius = 0.0;
    int made = 0;
    auto makeCurve = [&] {
        if (pending.empty())
            return;
        // The current cutter may already be that of the next item, hence the previous one. The
        // list is cleared after the move because a moved-from vector has no promised content.
        CCompoundCurve* curve = doc.AddCompoundCurve(std::move(pending), previousCutter, 0.0, circle, radius);
        pending.clear();
        if (curve != nullptr) {
            curve->m_strLayer = previousLayer;
            ++made;
        }
        circle = false;
    };
    // The pending list becomes a curve first when the next item does not start where the last
    // pending entity ends, or belongs to another cutter.
    auto breaksChain = [&](const ZavaDivedevuz::Point2D& start) {
        if (pending.empty())
            return false;
        CDot from(start.X(), start.Y(), 0.0);
        // Only the item's start is tested against the open end, so an item that touches with its
        // far end begins a new curve.
        return !CDot::IsNear(&from, pending.back()->GetEndDot()) || cutter != previousCutter;
    };
    for (const ZavaDivedevuz::ImpLineArcItemPtr& item : items) {
        const ZavaDivedevuz::GeomItemPtr geometry = item ? item->GetGeomItem() : nullptr;
        if (!geometry)
            continue;
        cutter = item->GetCutter();
        layer = item->GetLayerName().c_str();
        if (geometry->GetType() == ZavaDivedevuz::GeomItem::kLine) {
            const ZavaDivedevuz::Point2D start = geometry->GetStartPoint();
            const ZavaDivedevuz::Point2D end = geometry->GetEndPoint();
            if (breaksChain(start))
                makeCurve();
            pending.push_back(new CLine(start.X(), start.Y(), end.X(), end.Y()));
            circle = false;
        } else {
            // Leaving the loop still runs the last makeCurve, so the entities gathered before the
            // cancel become a curve.
            if (g_bCancelOperation)
                break;
            const auto* arc = static_cast<const ZavaDivedevuz::ArcItem*>(geometry.get());
            if (breaksChain(arc->GetStartPoint()))
                makeCurve();
            // Set after the possible makeCurve, which uses the flag and radius of the finished
            // curve and then resets the flag.
            circle = arc->IsCircle();
            radius = arc->GetRadius();
            // Radians become degrees, and the sweep becomes an end angle: a start of pi/2 with a
            // sweep of pi gives 90 and 270.
            const double start = arc->GetStartAngle() * kToDegrees;
            const double end = (arc->GetStartAngle() + arc->GetSweepAngle()) * kToDegrees;
            pending.push_back(new CArc(arc->GetCenterPoint().X(), arc->GetCenterPoint().Y(), 0.0,
                                       arc->GetRadius(), start, end));
        }
        previousCutter = cutter;
        previousLayer = layer;
    }
    makeCurve();
    return made;
}
