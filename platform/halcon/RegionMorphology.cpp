// Morphology and set operations on regions.
#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/run_length_morphology.hpp>

#include "platform/halcon/Detail.h"
#include "platform/halcon/RegionOperators.h"

namespace ruviri::halcon {

using namespace detail;

namespace {

double RadiusOf(const HTuple& radius, const char* procName) {
    const double value = RequireReal(radius, procName, "the radius");
    if (!(value > 0) || value > 511)
        throw HException(procName, "radius outside 0 .. 511");
    return value;
}

// The offsets (dx, dy) whose distance, as a float square root of the whole square, is within the
// radius: the pixels within the radius of a set pixel are exactly those the disc reaches.
cv::Mat DiscKernel(double radius) {
    const int reach = static_cast<int>(std::floor(radius));
    cv::Mat kernel = cv::Mat::zeros(2 * reach + 1, 2 * reach + 1, CV_8U);
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (std::sqrt(static_cast<float>(dx * dx + dy * dy)) <= static_cast<float>(radius))
                kernel.at<std::uint8_t>(dy + reach, dx + reach) = 1;
    return kernel;
}

// The disc's offsets as a run-length structuring element centred on (0, 0): one run per row of
// DiscKernel.
cv::Mat RunLengthDisc(double radius) {
    const cv::Mat kernel = DiscKernel(radius);
    const int reach = kernel.rows / 2;
    std::vector<cv::Point3i> runs;
    for (int dy = -reach; dy <= reach; ++dy) {
        const std::uint8_t* row = kernel.ptr<std::uint8_t>(dy + reach);
        int dx = 0;
        while (dx < reach && row[dx] == 0)
            ++dx;
        runs.emplace_back(dx - reach, reach - dx, dy);  // the disc is symmetric about its column
    }
    cv::Mat element;
    cv::ximgproc::rl::createRLEImage(runs, element);
    return element;
}

cv::Mat RunLengthImage(const HRegion& region) {
    std::vector<cv::Point3i> runs;
    runs.reserve(region.runs.size());
    for (const HRun& run : region.runs)
        runs.emplace_back(run.columnBegin, run.columnEnd, run.row);
    cv::Mat image;
    cv::ximgproc::rl::createRLEImage(runs, image);
    return image;
}

HRegion RegionOfRunLengthImage(const cv::Mat& image) {
    // The first entry of a run-length image holds its size, the runs follow.
    std::vector<HRun> runs;
    runs.reserve(image.total());
    for (int i = 1; i < static_cast<int>(image.total()); ++i) {
        const cv::Point3i& run = image.at<cv::Point3i>(i);
        if (run.x <= run.y)
            runs.push_back({run.z, run.x, run.y});
    }
    return NormalizedRegion(std::move(runs));
}

// Both on the run-length form: the cost grows with the runs times the disc's rows, not with the
// pixels of the region's box.
HRegion Dilate(const HRegion& region, const cv::Mat& disc) {
    if (region.IsEmpty())
        return region;
    cv::Mat grown;
    cv::ximgproc::rl::dilate(RunLengthImage(region), grown, disc);
    return RegionOfRunLengthImage(grown);
}

HRegion Erode(const HRegion& region, double radius, const cv::Mat& disc) {
    const cv::Rect box = region.IsEmpty() ? cv::Rect() : region.BoundingBox();
    // A region narrower than the disc keeps nothing; most blobs of a busy picture end here.
    if (region.IsEmpty() || box.width < 2 * radius + 1 || box.height < 2 * radius + 1)
        return HRegion{};
    cv::Mat eroded;
    // Outside the region is background: the erosion keeps nothing within the radius of its border.
    cv::ximgproc::rl::erode(RunLengthImage(region), eroded, disc, false);
    return RegionOfRunLengthImage(eroded);
}

}  // namespace

void DilationCircle(const HObject& region, HObject* dilated, const HTuple& radius) {
    const cv::Mat disc = RunLengthDisc(RadiusOf(radius, "DilationCircle"));
    std::vector<HRegion> out;
    for (const HRegion& one : RequireRegions(region, "DilationCircle"))
        out.push_back(Dilate(one, disc));
    *dilated = HObject::FromRegions(std::move(out));
}

void ErosionCircle(const HObject& region, HObject* eroded, const HTuple& radius) {
    const double r = RadiusOf(radius, "ErosionCircle");
    const cv::Mat disc = RunLengthDisc(r);
    std::vector<HRegion> out;
    for (const HRegion& one : RequireRegions(region, "ErosionCircle"))
        out.push_back(Erode(one, r, disc));
    *eroded = HObject::FromRegions(std::move(out));
}

void FillUp(const HObject& region, HObject* filled) {
    std::vector<HRegion> out;
    for (const HRegion& one : RequireRegions(region, "FillUp")) {
        if (one.IsEmpty()) {
            out.push_back(one);
            continue;
        }
        // The background of the region's box as runs, row by row; a background run on the box's
        // border reaches the outside, and so does every run 4-connected to one of those. The others
        // are the holes.
        const cv::Rect box = one.BoundingBox();
        const int last = box.x + box.width - 1;
        std::vector<HRun> gaps;
        std::size_t k = 0;
        for (int row = box.y; row < box.y + box.height; ++row) {
            int column = box.x;
            for (; k < one.runs.size() && one.runs[k].row == row; ++k) {
                if (one.runs[k].columnBegin > column)
                    gaps.push_back({row, column, one.runs[k].columnBegin - 1});
                column = one.runs[k].columnEnd + 1;
            }
            if (column <= last)
                gaps.push_back({row, column, last});
        }
        const std::vector<std::size_t> root = RunPartRoots(gaps, false);
        std::vector<bool> outside(gaps.size(), false);
        for (std::size_t i = 0; i < gaps.size(); ++i) {
            const HRun& gap = gaps[i];
            if (gap.row == box.y || gap.row == box.y + box.height - 1 || gap.columnBegin == box.x ||
                gap.columnEnd == last)
                outside[root[i]] = true;
        }
        std::vector<HRun> runs = one.runs;
        for (std::size_t i = 0; i < gaps.size(); ++i)
            if (!outside[root[i]])
                runs.push_back(gaps[i]);
        out.push_back(NormalizedRegion(std::move(runs)));
    }
    *filled = HObject::FromRegions(std::move(out));
}

void Difference(const HObject& region1, const HObject& region2, HObject* difference) {
    const std::vector<HRegion>& subtrahends = RequireRegions(region2, "Difference");
    std::vector<HRun> all;
    for (const HRegion& one : subtrahends)
        all.insert(all.end(), one.runs.begin(), one.runs.end());
    const HRegion cut = NormalizedRegion(std::move(all));
    std::vector<HRegion> out;
    for (const HRegion& one : RequireRegions(region1, "Difference")) {
        // Both run lists are sorted by row, then column: one sweep per row.
        HRegion rest;
        std::size_t k = 0;
        for (const HRun& run : one.runs) {
            while (k < cut.runs.size() &&
                   (cut.runs[k].row < run.row ||
                    (cut.runs[k].row == run.row && cut.runs[k].columnEnd < run.columnBegin)))
                ++k;
            int begin = run.columnBegin;
            for (std::size_t m = k;
                 m < cut.runs.size() && cut.runs[m].row == run.row && begin <= run.columnEnd; ++m) {
                const HRun& c = cut.runs[m];
                if (c.columnBegin > run.columnEnd)
                    break;
                if (c.columnBegin > begin)
                    rest.runs.push_back({run.row, begin, c.columnBegin - 1});
                begin = std::max(begin, c.columnEnd + 1);
            }
            if (begin <= run.columnEnd)
                rest.runs.push_back({run.row, begin, run.columnEnd});
        }
        out.push_back(std::move(rest));
    }
    *difference = HObject::FromRegions(std::move(out));
}

void Union1(const HObject& region, HObject* unionRegion) {
    const std::vector<HRegion>& regions = RequireRegions(region, "Union1");
    if (regions.empty()) {
        *unionRegion = HObject();
        return;
    }
    std::vector<HRun> all;
    for (const HRegion& one : regions)
        all.insert(all.end(), one.runs.begin(), one.runs.end());
    *unionRegion = HObject::FromRegions({NormalizedRegion(std::move(all))});
}

}  // namespace ruviri::halcon
