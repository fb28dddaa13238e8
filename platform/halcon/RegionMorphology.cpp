// Morphology and set operations on regions.
#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/halcon/Detail.h"
#include "platform/halcon/RegionOperators.h"

namespace ruviri::halcon {

using namespace detail;

namespace {

int RadiusOf(const HTuple& radius, const char* procName) {
    const double value = RequireReal(radius, procName, "the radius");
    if (!(value > 0) || value > 511)
        throw HException(procName, "radius outside 0 .. 511");
    return std::max(1, static_cast<int>(std::lround(value)));
}

cv::Mat Disc(int radius) {
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * radius + 1, 2 * radius + 1});
}

HRegion Morph(const HRegion& region, int radius, int operation) {
    if (region.IsEmpty())
        return region;
    cv::Point origin;
    // The pad keeps the background around the region, so that the erosion sees the border as outside
    // and the dilation has room to grow.
    const cv::Mat mask = MaskFromRegion(region, radius + 1, &origin);
    cv::Mat result;
    cv::morphologyEx(mask, result, operation, Disc(radius), {-1, -1}, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    return RegionFromMask(result, origin);
}

}  // namespace

void DilationCircle(const HObject& region, HObject* dilated, const HTuple& radius) {
    const int r = RadiusOf(radius, "DilationCircle");
    std::vector<HRegion> out;
    for (const HRegion& one : RequireRegions(region, "DilationCircle"))
        out.push_back(Morph(one, r, cv::MORPH_DILATE));
    *dilated = HObject::FromRegions(std::move(out));
}

void ErosionCircle(const HObject& region, HObject* eroded, const HTuple& radius) {
    const int r = RadiusOf(radius, "ErosionCircle");
    std::vector<HRegion> out;
    for (const HRegion& one : RequireRegions(region, "ErosionCircle"))
        out.push_back(Morph(one, r, cv::MORPH_ERODE));
    *eroded = HObject::FromRegions(std::move(out));
}

void FillUp(const HObject& region, HObject* filled) {
    std::vector<HRegion> out;
    for (const HRegion& one : RequireRegions(region, "FillUp")) {
        if (one.IsEmpty()) {
            out.push_back(one);
            continue;
        }
        cv::Point origin;
        cv::Mat mask = MaskFromRegion(one, 1, &origin);
        // The padded corner is outside; what its flood does not reach is region or hole.
        cv::Mat outside = mask.clone();
        cv::floodFill(outside, cv::Point(0, 0), cv::Scalar(128), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
        cv::Mat result = outside != 128;
        out.push_back(RegionFromMask(result, origin));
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
