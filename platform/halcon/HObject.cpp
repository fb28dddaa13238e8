/*
 * Measures regions by their runs and implements the one-kind object list behind HObject. The From
 * functions are where a list gets its kind, and an empty list stays Kind::Empty, so a kind other
 * than Empty means at least one object. Counting and selecting switch on that kind to reach the
 * one list in use.
 */
#include "platform/halcon/HObject.h"

#include <algorithm>
#include <climits>

#include "platform/halcon/HException.h"

namespace ruviri::halcon {

// Both run ends are inclusive, so columns 3..7 count 7 - 3 + 1 = 5 pixels; the sum is kept in 64
// bits.
std::int64_t HRegion::Area() const {
    std::int64_t area = 0;
    for (const HRun& run : runs)
        area += std::int64_t(run.columnEnd) - run.columnBegin + 1;
    return area;
}

cv::Rect HRegion::BoundingBox() const {
    if (runs.empty())
        return {};
    int columnMin = INT_MAX;
    int columnMax = INT_MIN;
    for (const HRun& run : runs) {
        columnMin = std::min(columnMin, run.columnBegin);
        columnMax = std::max(columnMax, run.columnEnd);
    }
    // Relies on the runs being sorted by row; the columns have no such order across rows and need
    // the loop above.
    const int rowMin = runs.front().row;
    const int rowMax = runs.back().row;
    return {columnMin, rowMin, columnMax - columnMin + 1, rowMax - rowMin + 1};
}

Hlong HObject::CountObj() const {
    switch (m_kind) {
        case Kind::Image:
            return static_cast<Hlong>(m_images.size());
        case Kind::Region:
            return static_cast<Hlong>(m_regions.size());
        case Kind::Xld:
            return static_cast<Hlong>(m_xlds.size());
        case Kind::Empty:
            break;
    }
    return 0;
}

void HObject::Clear() {
    *this = HObject();
}

HObject HObject::FromImages(std::vector<HImage> images) {
    HObject object;
    if (!images.empty()) {
        object.m_kind = Kind::Image;
        object.m_images = std::move(images);
    }
    return object;
}

HObject HObject::FromRegions(std::vector<HRegion> regions) {
    HObject object;
    if (!regions.empty()) {
        object.m_kind = Kind::Region;
        object.m_regions = std::move(regions);
    }
    return object;
}

HObject HObject::FromXlds(std::vector<HXld> xlds) {
    HObject object;
    if (!xlds.empty()) {
        object.m_kind = Kind::Xld;
        object.m_xlds = std::move(xlds);
    }
    return object;
}

// Returns a new list with a copy of the one object, its kind kept. Indices start at 1, so an empty
// object refuses every index.
HObject HObject::Select(Hlong index, const char* procName) const {
    if (index < 1 || index > CountObj())
        throw HException(procName, "object index " + std::to_string(index) + " out of range 1.." +
                                       std::to_string(CountObj()));
    const auto at = static_cast<std::size_t>(index - 1);
    switch (m_kind) {
        case Kind::Image:
            return FromImages({m_images[at]});
        case Kind::Region:
            return FromRegions({m_regions[at]});
        case Kind::Xld:
            return FromXlds({m_xlds[at]});
        case Kind::Empty:
            break;
    }
    return {};
}

void CountObj(const HObject& objects, HTuple* number) {
    *number = HTuple(objects.CountObj());
}

void SelectObj(const HObject& objects, HObject* selected, const HTuple& index) {
    // Checked first because index.L() below is meant for a single value; the range is checked by
    // Select.
    if (index.Length() != 1)
        throw HException("SelectObj", "one index expected");
    *selected = objects.Select(index.L(), "SelectObj");
}

}  // namespace ruviri::halcon
