/*
 * The operators check their arguments first, build their result apart and assign it to the output
 * last, so an exception leaves the output as it was. Most of them run a per-image function through
 * EachImage, which keeps the order of the input list. New and cropped images get a full domain
 * from ImageOf, while grey conversion, scaling and smoothing keep the domain through WithChannels.
 * Those three compute every pixel of the plane; the domain matters only for the grey range that
 * ScaleImageMax measures.
 */
#include "platform/halcon/ImageOperators.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "platform/halcon/Detail.h"

namespace ruviri::halcon {

using namespace detail;

namespace {

void RequireByte(const HTuple& type, const char* procName) {
    if (RequireText(type, procName, "the pixel type") != "byte")
        throw HException(procName, "pixel type \"" + type.S() + "\" not supported (only \"byte\")");
}

cv::Size RequireSize(const HTuple& width, const HTuple& height, const char* procName) {
    const Hlong w = RequireInteger(width, procName, "the width");
    const Hlong h = RequireInteger(height, procName, "the height");
    // The shift binds tighter than the comparison, so each side may be at most 2^20 = 1048576. The
    // test runs on the 64-bit values, before they are narrowed to int.
    if (w < 1 || h < 1 || w > 1 << 20 || h > 1 << 20)
        throw HException(procName,
                         "image size " + std::to_string(w) + " x " + std::to_string(h) + " not accepted");
    return {static_cast<int>(w), static_cast<int>(h)};
}

cv::Mat PlaneFrom(const void* pixels, cv::Size size, const char* procName) {
    if (!pixels)
        throw HException(procName, "no pixel buffer");
    // A newly allocated Mat has no gaps between its rows, so one copy fills it. The caller's
    // buffer must hold at least width * height bytes; the product is formed in size_t because it
    // can reach 2^40, which an int cannot hold.
    cv::Mat plane(size, CV_8UC1);
    std::memcpy(plane.data, pixels,
                static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    return plane;
}

// Needs at least one channel, since the first one gives the image its size. The domain and the
// fullDomain flag are set together because DomainMinMax trusts the flag and then ignores the runs.
HImage ImageOf(std::vector<cv::Mat> channels) {
    HImage image;
    image.width = channels.front().cols;
    image.height = channels.front().rows;
    image.channels = std::move(channels);
    image.domain = FullRegion(image.width, image.height);
    image.fullDomain = true;
    return image;
}

// The same image with other planes: the domain is kept.
HImage WithChannels(const HImage& source, std::vector<cv::Mat> channels) {
    // The copy also brings width, height and fullDomain along, so the new planes must have the
    // size of the source.
    HImage image = source;
    image.channels = std::move(channels);
    return image;
}

// Gives one result per input image, in the same order. If transform throws for one image, the
// results gathered so far are dropped and the caller's output is not assigned.
template <typename Transform>
HObject EachImage(const HObject& input, const char* procName, Transform transform) {
    std::vector<HImage> out;
    for (const HImage& image : RequireImages(input, procName))
        out.push_back(transform(image));
    return HObject::FromImages(std::move(out));
}

// The minimum and maximum of a plane inside the domain.
void DomainMinMax(const HImage& image, const cv::Mat& plane, int* minimum, int* maximum) {
    if (image.fullDomain) {
        double low = 0, high = 0;
        cv::minMaxLoc(plane, &low, &high);
        *minimum = static_cast<int>(low);
        *maximum = static_cast<int>(high);
        return;
    }
    // Both start values lie outside 0 .. 255, so the first pixel replaces them. An empty domain
    // leaves 256 and -1, a maximum below the minimum, which ScaleImageMax handles like a constant
    // channel.
    int low = 256, high = -1;
    for (const HRun& run : image.domain.runs) {
        // The row pointer is not range-checked, so the runs must lie inside the plane;
        // ReduceDomain clips them to the image for that reason. The last column of a run belongs
        // to it.
        const std::uint8_t* row = plane.ptr<std::uint8_t>(run.row);
        for (int column = run.columnBegin; column <= run.columnEnd; ++column) {
            low = std::min<int>(low, row[column]);
            high = std::max<int>(high, row[column]);
        }
    }
    *minimum = low;
    *maximum = high;
}

}  // namespace

void GenImage1(HObject* image, const HTuple& type, const HTuple& width, const HTuple& height,
               const void* pixels) {
    RequireByte(type, "GenImage1");
    const cv::Size size = RequireSize(width, height, "GenImage1");
    *image = HObject::FromImages({ImageOf({PlaneFrom(pixels, size, "GenImage1")})});
}

void GenImage3(HObject* image, const HTuple& type, const HTuple& width, const HTuple& height, const void* red,
               const void* green, const void* blue) {
    RequireByte(type, "GenImage3");
    const cv::Size size = RequireSize(width, height, "GenImage3");
    *image =
        HObject::FromImages({ImageOf({PlaneFrom(red, size, "GenImage3"), PlaneFrom(green, size, "GenImage3"),
                                      PlaneFrom(blue, size, "GenImage3")})});
}

void GetImageSize(const HObject& image, HTuple* width, HTuple* height) {
    // Collected locally and handed over together at the end, so entry i of both outputs belongs to
    // the same image and neither is changed if the check of the input throws.
    HTuple widths, heights;
    for (const HImage& one : RequireImages(image, "GetImageSize")) {
        widths.Append(one.width);
        heights.Append(one.height);
    }
    *width = widths;
    *height = heights;
}

void CountChannels(const HObject& image, HTuple* channels) {
    HTuple counts;
    for (const HImage& one : RequireImages(image, "CountChannels"))
        counts.Append(static_cast<int>(one.channels.size()));
    *channels = counts;
}

void ConvertImageType(const HObject& image, HObject* converted, const HTuple& type) {
    RequireByte(type, "ConvertImageType");
    // The returned list is not used; the call is here for its check of the input before the
    // assignment.
    RequireImages(image, "ConvertImageType");
    *converted = image;
}

void GetGrayval(const HObject& image, const HTuple& row, const HTuple& column, HTuple* grayval) {
    const std::vector<HImage>& images = RequireImages(image, "GetGrayval");
    if (images.empty())
        throw HException("GetGrayval", "no image");
    if (row.Length() != column.Length())
        throw HException("GetGrayval", "rows and columns differ in number");
    const HImage& first = images.front();
    HTuple values;
    // Values are grouped by position, not by channel: two positions in a three-channel image give
    // six values, the three of the first position and then the three of the second.
    for (Hlong i = 0; i < row.Length(); ++i) {
        // L() cuts a real coordinate towards zero before the range test, so 3.9 reads row 3 and
        // -0.5 reads row 0. The test uses the 64-bit values, ahead of the narrowing to int.
        const Hlong r = row[i].L();
        const Hlong c = column[i].L();
        if (r < 0 || c < 0 || r >= first.height || c >= first.width)
            throw HException("GetGrayval", "position outside the image");
        for (const cv::Mat& plane : first.channels)
            values.Append(static_cast<int>(plane.at<std::uint8_t>(static_cast<int>(r), static_cast<int>(c))));
    }
    *grayval = values;
}

void CropPart(const HObject& image, HObject* part, const HTuple& row, const HTuple& column,
              const HTuple& width, const HTuple& height) {
    const Hlong r = RequireInteger(row, "CropPart", "the row");
    const Hlong c = RequireInteger(column, "CropPart", "the column");
    const Hlong w = RequireInteger(width, "CropPart", "the width");
    const Hlong h = RequireInteger(height, "CropPart", "the height");
    *part = EachImage(image, "CropPart", [&](const HImage& one) {
        // Clipping moves the edges and does not shift the rectangle: row -2 with height 5 gives
        // top 0 and bottom 3, so three rows remain. Bottom and right are exclusive.
        const Hlong top = std::max<Hlong>(r, 0);
        const Hlong left = std::max<Hlong>(c, 0);
        const Hlong bottom = std::min<Hlong>(r + h, one.height);
        const Hlong right = std::min<Hlong>(c + w, one.width);
        if (w < 1 || h < 1 || bottom <= top || right <= left)
            throw HException("CropPart", "the rectangle keeps no pixel of the image");
        const cv::Rect box(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                           static_cast<int>(bottom - top));
        std::vector<cv::Mat> planes;
        // Indexing a Mat with a box gives only a view into the source pixels; the clone gives the
        // part memory of its own.
        for (const cv::Mat& plane : one.channels)
            planes.push_back(plane(box).clone());
        // ImageOf and not WithChannels: size and origin change, so the domain of the source no
        // longer fits and a full one is made.
        return ImageOf(std::move(planes));
    });
}

void Rgb1ToGray(const HObject& image, HObject* gray) {
    *gray = EachImage(image, "Rgb1ToGray", [](const HImage& one) {
        if (one.channels.size() == 1)
            return one;
        if (one.channels.size() != 3)
            throw HException("Rgb1ToGray", "one or three channels expected");
        cv::Mat plane(one.height, one.width, CV_8UC1);
        // Example: red 10, green 20, blue 30 sum to 18150; with 500 added for rounding, the
        // division gives 18. The largest case, 255 in all three, gives 255500 / 1000 = 255, so the
        // cast to a byte cannot overflow.
        for (int y = 0; y < one.height; ++y) {
            const std::uint8_t* red = one.channels[0].ptr<std::uint8_t>(y);
            const std::uint8_t* green = one.channels[1].ptr<std::uint8_t>(y);
            const std::uint8_t* blue = one.channels[2].ptr<std::uint8_t>(y);
            std::uint8_t* out = plane.ptr<std::uint8_t>(y);
            // In thousandths, so the rounding is exact: 299 + 587 + 114 = 1000.
            for (int x = 0; x < one.width; ++x)
                out[x] =
                    static_cast<std::uint8_t>((299 * red[x] + 587 * green[x] + 114 * blue[x] + 500) / 1000);
        }
        return WithChannels(one, {plane});
    });
}

void ScaleImageMax(const HObject& image, HObject* scaled) {
    *scaled = EachImage(image, "ScaleImageMax", [](const HImage& one) {
        std::vector<cv::Mat> planes;
        for (const cv::Mat& plane : one.channels) {
            int minimum = 0, maximum = 0;
            DomainMinMax(one, plane, &minimum, &maximum);
            // Covers a constant channel and an empty domain. Both must leave here, as the factor
            // below divides by the difference.
            if (maximum <= minimum) {
                planes.push_back(plane);
                continue;
            }
            const double factor = 255.0 / (maximum - minimum);
            cv::Mat out;
            // Example: a range of 50 .. 101 gives factor 5 and offset -250, so 60 becomes 50.
            // Pixels outside the domain may lie beyond that range; convertTo saturates them, so 20
            // ends at 0 and 200 at 255.
            plane.convertTo(out, CV_8UC1, factor, -minimum * factor);
            planes.push_back(out);
        }
        return WithChannels(one, std::move(planes));
    });
}

void GaussFilter(const HObject& image, HObject* filtered, const HTuple& size) {
    const Hlong n = RequireInteger(size, "GaussFilter", "the size");
    if (n != 5)
        throw HException("GaussFilter", "filter size " + std::to_string(n) + " not supported (only 5)");
    *filtered = EachImage(image, "GaussFilter", [](const HImage& one) {
        std::vector<cv::Mat> planes;
        for (const cv::Mat& plane : one.channels) {
            // In integers: rows and columns each weighted 1 4 6 4 1, so the sum is 256 times the mean.
            cv::Mat padded;
            // Two extra pixels on each side let the five-tap kernel run over the edge without
            // special cases. Image column x sits at padded column x + 2, the middle of the five
            // columns x .. x + 4 read below.
            cv::copyMakeBorder(plane, padded, 2, 2, 2, 2, cv::BORDER_REPLICATE);
            // Keeps the two extra rows above and below, which the vertical pass needs. The
            // elements are ints because a row sum reaches 16 * 255 = 4080.
            cv::Mat across(padded.rows, one.width, CV_32SC1);
            for (int y = 0; y < padded.rows; ++y) {
                const std::uint8_t* in = padded.ptr<std::uint8_t>(y);
                int* out = across.ptr<int>(y);
                for (int x = 0; x < one.width; ++x)
                    out[x] = in[x] + 4 * in[x + 1] + 6 * in[x + 2] + 4 * in[x + 3] + in[x + 4];
            }
            cv::Mat out(one.height, one.width, CV_8UC1);
            // Output row y is centred on padded row y + 2, hence the rows y .. y + 4.
            for (int y = 0; y < one.height; ++y) {
                const int* r0 = across.ptr<int>(y);
                const int* r1 = across.ptr<int>(y + 1);
                const int* r2 = across.ptr<int>(y + 2);
                const int* r3 = across.ptr<int>(y + 3);
                const int* r4 = across.ptr<int>(y + 4);
                std::uint8_t* o = out.ptr<std::uint8_t>(y);
                // Adding 128 before the shift rounds to the nearest value. A lone pixel of 100 on
                // black gives 36 * 100 + 128 = 3728 at its own place, and 3728 >> 8 = 14. The
                // maximum, 255 * 256 + 128, still shifts down to 255, so no clamping is needed.
                for (int x = 0; x < one.width; ++x)
                    o[x] = static_cast<std::uint8_t>(
                        (r0[x] + 4 * r1[x] + 6 * r2[x] + 4 * r3[x] + r4[x] + 128) >> 8);
            }
            planes.push_back(out);
        }
        return WithChannels(one, std::move(planes));
    });
}

void ReduceDomain(const HObject& image, const HObject& region, HObject* reduced) {
    std::vector<HRun> runs;
    for (const HRegion& one : RequireRegions(region, "ReduceDomain"))
        runs.insert(runs.end(), one.runs.begin(), one.runs.end());
    // Built once for all images, then clipped separately for each one because their sizes may
    // differ.
    const HRegion domain = NormalizedRegion(std::move(runs));
    *reduced = EachImage(image, "ReduceDomain", [&](const HImage& one) {
        HImage out = one;
        out.domain = ClipRegion(domain, one.width, one.height);
        // After clipping, the region covers the whole image exactly when its area equals that of
        // the rectangle, so the flag follows from the count. The product is formed in 64 bits. The
        // flag has to be renewed here, or DomainMinMax would go on using the former domain's
        // answer.
        out.fullDomain = out.domain.Area() == std::int64_t(one.width) * one.height;
        return out;
    });
}

}  // namespace ruviri::halcon
