#pragma once
// Iconic objects of the vision operators. An HObject is an ordered list of objects of one kind:
//  - images: one or three 8-bit channels ("byte"), all of one size, each image with a domain region
//    (the full image unless reduced); a three-channel image holds red, green, blue in this order;
//  - regions: pixel sets, kept as runs (row, first column, last column) sorted by row, then column;
//  - XLD contours and polygons: sub-pixel point lists (row, column) with a closed flag. A closed
//    contour repeats its first point as its last, so its segments run in contour order.
// Coordinates are rows and columns; a pixel's centre is at its integer row and column and the pixel
// covers ±0.5 around it. Copies of an HObject are cheap (image planes are shared, never written).
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/halcon/HTuple.h"

namespace ruviri::halcon {

// Pixels row, column begin .. column end (inclusive).
struct HRun {
    int row = 0;
    int columnBegin = 0;
    int columnEnd = 0;
    bool operator==(const HRun& other) const = default;
};

// A pixel set: runs sorted by row, then column, neither overlapping nor touching within a row.
struct HRegion {
    std::vector<HRun> runs;

    bool IsEmpty() const { return runs.empty(); }
    std::int64_t Area() const;
    // Bounding box, inclusive; meaningless for an empty region.
    cv::Rect BoundingBox() const;
};

struct HImage {
    int width = 0;
    int height = 0;
    std::vector<cv::Mat> channels;  // CV_8UC1, height × width each, never written after creation
    HRegion domain;
    bool fullDomain = true;  // the domain is the whole image (domain then holds its runs)
};

struct HXld {
    std::vector<cv::Point2d> points;  // x = column, y = row
    bool closed = false;
};

class HObject {
public:
    enum class Kind { Empty, Image, Region, Xld };

    HObject() = default;

    Kind GetKind() const { return m_kind; }
    // Number of objects of the list (0 for an empty object).
    Hlong CountObj() const;
    bool IsInitialized() const { return CountObj() > 0; }
    void Clear();

    const std::vector<HImage>& Images() const { return m_images; }
    const std::vector<HRegion>& Regions() const { return m_regions; }
    const std::vector<HXld>& Xlds() const { return m_xlds; }

    static HObject FromImages(std::vector<HImage> images);
    static HObject FromRegions(std::vector<HRegion> regions);
    static HObject FromXlds(std::vector<HXld> xlds);

    // One object of the list by its index from 1 (index out of range throws, naming procName).
    HObject Select(Hlong index, const char* procName) const;

private:
    Kind m_kind = Kind::Empty;
    std::vector<HImage> m_images;
    std::vector<HRegion> m_regions;
    std::vector<HXld> m_xlds;
};

// The number of objects of the list.
void CountObj(const HObject& objects, HTuple* number);
// The object of index (from 1) of the list; 0 or an index beyond the count throws HException.
void SelectObj(const HObject& objects, HObject* selected, const HTuple& index);

}  // namespace ruviri::halcon
