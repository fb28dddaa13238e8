/*
 * Helpers shared by the image operators: checks that unpack arguments or throw an HException
 * naming the procedure, and functions that build and reshape regions. A region is a list of
 * horizontal runs whose first and last columns both belong to it. RegionFromMask and
 * MaskFromRegion convert between runs and pixels, NormalizedRegion puts runs in order, and
 * ConnectedParts splits them using the roots found by RunPartRoots. The connectivity code depends
 * on runs sorted by row and then column.
 */
#include "platform/halcon/Detail.h"

#include <algorithm>
#include <numeric>

namespace ruviri::halcon::detail {

namespace {

const char* KindName(HObject::Kind kind) {
    switch (kind) {
        case HObject::Kind::Image:
            return "an image";
        case HObject::Kind::Region:
            return "a region";
        case HObject::Kind::Xld:
            return "a contour";
        case HObject::Kind::Empty:
            break;
    }
    return "nothing";
}

void RequireKind(const HObject& object, HObject::Kind kind, const char* procName) {
    // An empty object passes whatever kind is expected, so operators accept it as a list without
    // elements.
    if (object.GetKind() != HObject::Kind::Empty && object.GetKind() != kind)
        throw HException(procName, std::string("wrong object kind: ") + KindName(object.GetKind()) +
                                       " where " + KindName(kind) + " is expected");
}

}  // namespace

const std::vector<HImage>& RequireImages(const HObject& object, const char* procName) {
    RequireKind(object, HObject::Kind::Image, procName);
    return object.Images();
}

const std::vector<HRegion>& RequireRegions(const HObject& object, const char* procName) {
    RequireKind(object, HObject::Kind::Region, procName);
    return object.Regions();
}

const std::vector<HXld>& RequireXlds(const HObject& object, const char* procName) {
    RequireKind(object, HObject::Kind::Xld, procName);
    return object.Xlds();
}

double RequireReal(const HTuple& value, const char* procName, const char* what) {
    if (value.Length() != 1 || !value[0].IsNumber())
        throw HException(procName, std::string("one number expected for ") + what);
    return value.D();
}

Hlong RequireInteger(const HTuple& value, const char* procName, const char* what) {
    if (value.Length() != 1 || !value[0].IsNumber())
        throw HException(procName, std::string("one number expected for ") + what);
    const double real = value.D();
    // The round trip through Hlong exposes a fraction: 3.0 comes back equal and passes, 2.5 comes
    // back as 2 and is refused.
    if (real != static_cast<double>(static_cast<Hlong>(real)))
        throw HException(procName, std::string("an integer expected for ") + what);
    return value.L();
}

std::string RequireText(const HTuple& value, const char* procName, const char* what) {
    if (value.Length() != 1 || value[0].IsNumber())
        throw HException(procName, std::string("one text expected for ") + what);
    return value.S();
}

// Scans each row for stretches of non-zero pixels, so runs come out sorted and separated by at
// least one background pixel. A row 0 0 255 255 0 with origin x 10 gives the run 12 to 13.
HRegion RegionFromMask(const cv::Mat& mask, cv::Point origin) {
    CV_Assert(mask.type() == CV_8UC1);
    HRegion region;
    for (int y = 0; y < mask.rows; ++y) {
        const std::uint8_t* row = mask.ptr<std::uint8_t>(y);
        int x = 0;
        while (x < mask.cols) {
            while (x < mask.cols && row[x] == 0)
                ++x;
            if (x == mask.cols)
                break;
            const int begin = x;
            while (x < mask.cols && row[x] != 0)
                ++x;
            region.runs.push_back({y + origin.y, begin + origin.x, x - 1 + origin.x});
        }
    }
    return region;
}

// The reverse of RegionFromMask: passing the returned origin to it restores the position. The
// origin pointer must not be null. The padding leaves a border of zeros on each side, so a filter
// or dilation has room to work.
cv::Mat MaskFromRegion(const HRegion& region, int pad, cv::Point* origin) {
    const cv::Rect box = region.BoundingBox();
    *origin = {box.x - pad, box.y - pad};
    cv::Mat mask = cv::Mat::zeros(box.height + 2 * pad, box.width + 2 * pad, CV_8UC1);
    for (const HRun& run : region.runs) {
        std::uint8_t* row = mask.ptr<std::uint8_t>(run.row - origin->y);
        // The extra 1 is there because columnEnd is part of the run while std::fill stops before
        // its end.
        std::fill(row + (run.columnBegin - origin->x), row + (run.columnEnd - origin->x) + 1,
                  std::uint8_t{255});
    }
    return mask;
}

HRegion ClipRegion(const HRegion& region, int width, int height) {
    HRegion clipped;
    for (const HRun& run : region.runs) {
        if (run.row < 0 || run.row >= height)
            continue;
        // With width 10, a run from -3 to 4 becomes 0 to 4, and one from 12 to 15 becomes 12 to 9
        // and is dropped.
        const int begin = std::max(run.columnBegin, 0);
        const int end = std::min(run.columnEnd, width - 1);
        if (begin <= end)
            clipped.runs.push_back({run.row, begin, end});
    }
    return clipped;
}

HRegion FullRegion(int width, int height) {
    HRegion region;
    if (width <= 0)
        return region;
    // A negative height is raised to 0 first, since converting it to an unsigned size would
    // request an enormous reservation.
    region.runs.reserve(static_cast<std::size_t>(std::max(height, 0)));
    for (int row = 0; row < height; ++row)
        region.runs.push_back({row, 0, width - 1});
    return region;
}

HRegion NormalizedRegion(std::vector<HRun> runs) {
    const auto before = [](const HRun& a, const HRun& b) {
        return a.row != b.row ? a.row < b.row : a.columnBegin < b.columnBegin;
    };
    // Most run lists come in order already.
    if (!std::is_sorted(runs.begin(), runs.end(), before))
        std::sort(runs.begin(), runs.end(), before);
    HRegion region;
    for (const HRun& run : runs) {
        // Runs that overlap or directly adjoin are joined: 3 to 5 and 6 to 9 become 3 to 9. The
        // maximum matters when a run lies inside the one before it, such as 4 to 5 after 3 to 9.
        if (!region.runs.empty() && region.runs.back().row == run.row &&
            run.columnBegin <= region.runs.back().columnEnd + 1)
            region.runs.back().columnEnd = std::max(region.runs.back().columnEnd, run.columnEnd);
        else
            region.runs.push_back(run);
    }
    return region;
}

// Union-find over the runs, linear in their number.
std::vector<std::size_t> RunPartRoots(const std::vector<HRun>& runs, bool diagonal) {
    // The runs must be sorted by row and column and must not overlap within a row. The result
    // gives, for each run, the index of the earliest run in its part.
    const std::size_t count = runs.size();
    const int touch = diagonal ? 1 : 0;
    std::vector<std::size_t> parent(count);
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    auto find = [&](std::size_t i) {
        while (parent[i] != i) {
            // Halves the path while walking it, which keeps later searches short.
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    auto unite = [&](std::size_t a, std::size_t b) {
        a = find(a);
        b = find(b);
        if (a != b)
            parent[std::max(a, b)] = std::min(a, b);  // the root stays the earliest run
    };
    std::size_t previousBegin = 0;  // first run of the previous row
    std::size_t currentBegin = 0;   // first run of the current row
    for (std::size_t i = 0; i < count;) {
        const int row = runs[i].row;
        std::size_t rowEnd = i;
        while (rowEnd < count && runs[rowEnd].row == row)
            ++rowEnd;
        // Only the row directly above can touch this one, so a gap in the row numbers starts
        // afresh.
        const bool previousIsAbove = currentBegin > 0 && runs[currentBegin - 1].row == row - 1;
        if (previousIsAbove) {
            std::size_t j = previousBegin;
            for (std::size_t k = i; k < rowEnd; ++k) {
                // A run ending too far left for this run is also too far left for the later ones
                // in the row, so j never goes back. For an upper run 0 to 4 and a lower run 5 to
                // 8, the diagonal case keeps it (4 is not below 4) and the other case skips it.
                while (j < currentBegin && runs[j].columnEnd < runs[k].columnBegin - touch)
                    ++j;
                // Walks on with m and leaves j in place, because a wide upper run may also touch
                // the next run of this row.
                for (std::size_t m = j; m < currentBegin && runs[m].columnBegin <= runs[k].columnEnd + touch;
                     ++m)
                    unite(k, m);
            }
        }
        previousBegin = i;
        currentBegin = rowEnd;
        i = rowEnd;
    }
    // Flattens the trees so that callers can read the root directly without searching.
    for (std::size_t i = 0; i < count; ++i)
        parent[i] = find(i);
    return parent;
}

std::vector<HRegion> ConnectedParts(const HRegion& region) {
    const std::vector<HRun>& runs = region.runs;
    const std::size_t count = runs.size();
    const std::vector<std::size_t> root = RunPartRoots(runs, true);
    // Parts in the order of their first run, which is row-major order of their first pixel.
    std::vector<HRegion> parts;
    // The value count is no valid part index, so it marks a root that has no part yet.
    std::vector<std::size_t> partOfRoot(count, count);
    for (std::size_t i = 0; i < count; ++i) {
        if (partOfRoot[root[i]] == count) {
            partOfRoot[root[i]] = parts.size();
            parts.emplace_back();
        }
        // Runs are added in their original order, so each part stays sorted as the input was.
        parts[partOfRoot[root[i]]].runs.push_back(runs[i]);
    }
    return parts;
}

}  // namespace ruviri::halcon::detail
