/*
 * Moves images, regions and tuples between files and HObject or HTuple values. The readers check
 * the path first, then the content, and assign their output in the last step, so a throw leaves
 * the caller's value as it was. The three writers share one path: TemporaryBeside names the file
 * to fill, the data goes there, and RenameOver puts it in place once the write has succeeded.
 * Failures of the file system and of OpenCV's encoder are turned into HException under the
 * operator's name.
 */
#include "platform/halcon/FileOperators.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/halcon/Detail.h"
#include "platform/halcon/PictureFormat.h"

namespace ruviri::halcon {

using namespace detail;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTupleMarker = "RUVIRI-TUPLE 1";

// Gives the text after the last dot, without the dot. A dot before the last slash belongs to a
// folder, so "a.b/part" has no extension while "a.b/part.tif" gives "tif".
std::string Extension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

// Changes ASCII letters only and so does not depend on the locale; the bytes of other UTF-8
// characters stay as they are.
std::string Lower(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

// A temporary name beside the target that keeps its extension, so the codec is chosen by it.
fs::path TemporaryBeside(const fs::path& target) {
    fs::path temporary = target;
    // "out/part.tif" becomes "out/.part.writing.tif". Staying in the target's folder keeps the
    // later rename within one file system.
    temporary.replace_filename("." + target.stem().string() + ".writing" + target.extension().string());
    return temporary;
}

// Call it only when the temporary file is complete and closed, since the rename makes it the
// target at once.
void RenameOver(const fs::path& temporary, const fs::path& target, const char* procName) {
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        // The removal reuses the error code and its result is not looked at: the exception reports
        // the failed rename either way.
        fs::remove(temporary, error);
        throw HException(procName, "cannot replace file " + target.string());
    }
}

void RequireReadableFile(const std::string& path, const char* procName) {
    std::error_code error;
    // The overload with an error code returns false for a missing path instead of throwing
    // filesystem_error, so the caller gets an HException. Folders are refused here too.
    if (!fs::is_regular_file(fs::path(path), error))
        throw HException(procName, "file not found: " + path);
}

// OpenCV's encoders expect blue, green, red, the reverse of HImage's order. A single channel is
// returned as it is, sharing its pixels; otherwise the image must have three.
cv::Mat BgrOf(const HImage& image) {
    if (image.channels.size() == 1)
        return image.channels.front();
    cv::Mat bgr;
    cv::merge(std::vector<cv::Mat>{image.channels[2], image.channels[1], image.channels[0]}, bgr);
    return bgr;
}

}  // namespace

void read_image(HObject* image, const HTuple& fileName) {
    const std::string path = RequireText(fileName, "read_image", "the file name");
    RequireReadableFile(path, "read_image");
    // This has to come before imread, so that a file of another format or too many pixels is
    // refused before it is decoded.
    if (!ruviri::IsReadablePictureFile(path))
        throw HException("read_image",
                         "not a JPEG, PNG, BMP or TIFF picture of at most 134217728 pixels: " + path);
    // IMREAD_ANYCOLOR leaves a grey file with one channel; the choice by channel count below
    // depends on that.
    cv::Mat picture = cv::imread(path, cv::IMREAD_ANYCOLOR);
    if (picture.empty())
        throw HException("read_image", "cannot read image file " + path);
    if (picture.depth() != CV_8U)
        picture.convertTo(picture, CV_8U, picture.depth() == CV_16U ? 1.0 / 257 : 1.0);
    if (picture.channels() == 4)
        cv::cvtColor(picture, picture, cv::COLOR_BGRA2BGR);
    HImage one;
    one.width = picture.cols;
    one.height = picture.rows;
    if (picture.channels() == 1) {
        one.channels = {picture.clone()};
    } else if (picture.channels() == 3) {
        std::vector<cv::Mat> planes;
        cv::split(picture, planes);
        // split delivers blue, green, red, so the planes are taken in reverse to get HImage's red,
        // green, blue.
        one.channels = {planes[2], planes[1], planes[0]};
    } else {
        throw HException("read_image", "unsupported channel count in " + path);
    }
    // The domain's runs must cover the whole image, because fullDomain keeps its default of true.
    one.domain = FullRegion(one.width, one.height);
    *image = HObject::FromImages({one});
}

void write_image(const HObject& image, const HTuple& format, const HTuple& fillColor,
                 const HTuple& fileName) {
    (void)fillColor;
    const std::vector<HImage>& images = RequireImages(image, "write_image");
    if (images.empty())
        throw HException("write_image", "no image to write");
    std::string path = RequireText(fileName, "write_image", "the file name");
    const std::string kind = RequireText(format, "write_image", "the format");
    // "out/part" with format "png" becomes "out/part.png". A name that already has an extension
    // keeps it, and the format then has no influence on the file.
    if (Extension(path).empty())
        path += "." + kind;
    const fs::path target = fs::path(path);
    const fs::path temporary = TemporaryBeside(target);
    bool written = false;
    try {
        // imwrite picks the encoder by the temporary name's extension. It can fail by returning
        // false or by throwing, as for an unknown extension; both end in the one clean-up below.
        written = cv::imwrite(temporary.string(), BgrOf(images.front()));
    } catch (const cv::Exception&) {
        written = false;
    }
    if (!written) {
        std::error_code error;
        fs::remove(temporary, error);
        throw HException("write_image", "cannot write image file " + path);
    }
    RenameOver(temporary, target, "write_image");
}

void read_region(HObject* region, const HTuple& fileName) {
    const std::string path = RequireText(fileName, "read_region", "the file name");
    const std::string extension = Lower(Extension(path));
    if (extension != "tif" && extension != "tiff")
        throw HException("read_region", "region files are \".tif\" masks: " + path);
    RequireReadableFile(path, "read_region");
    if (!ruviri::IsReadablePictureFile(path))
        throw HException("read_region",
                         "not a JPEG, PNG, BMP or TIFF picture of at most 134217728 pixels: " + path);
    // Reading as grey gives one channel whatever the file holds. Its pixel (0, 0) becomes row 0,
    // column 0, which matches the way write_region lays out the mask.
    cv::Mat mask = cv::imread(path, cv::IMREAD_GRAYSCALE);
    if (mask.empty())
        throw HException("read_region", "cannot read region file " + path);
    *region = HObject::FromRegions({RegionFromMask(mask)});
}

void write_region(const HObject& region, const HTuple& fileName) {
    const std::vector<HRegion>& regions = RequireRegions(region, "write_region");
    if (regions.empty())
        throw HException("write_region", "no region to write");
    const std::string path = RequireText(fileName, "write_region", "the file name");
    const std::string extension = Lower(Extension(path));
    if (extension != "tif" && extension != "tiff")
        throw HException("write_region", "region files are \".tif\" masks: " + path);
    // The runs of all regions go into one list and are merged, so the file holds their union:
    // columns 2..5 and 4..8 of one row become 2..8. Reading it back gives a single region.
    std::vector<HRun> runs;
    for (const HRegion& one : regions)
        runs.insert(runs.end(), one.runs.begin(), one.runs.end());
    const HRegion all = NormalizedRegion(std::move(runs));
    cv::Mat mask;
    if (all.IsEmpty()) {
        // A picture needs at least one pixel, so an empty region is stored as a single zero, which
        // reads back as no pixels.
        mask = cv::Mat::zeros(1, 1, CV_8UC1);
    } else {
        const cv::Rect box = all.BoundingBox();
        if (box.x < 0 || box.y < 0)
            throw HException("write_region",
                             "a region with negative rows or columns cannot be stored as a mask");
        // The mask starts at (0, 0) and not at the box, so its size is the box's far corner. The
        // product is taken in 64 bits because it can exceed an int.
        if (std::int64_t(box.br().x) * box.br().y > (std::int64_t(1) << 31))
            throw HException("write_region", "region too large for a mask file");
        // br() lies one past the last pixel: a box from column 10 with width 5 gives 15 mask
        // columns, 0..14.
        mask = cv::Mat::zeros(box.br().y, box.br().x, CV_8UC1);
        // columnEnd is inclusive but colRange excludes its end, hence the + 1: a run 3..7 fills
        // colRange(3, 8), five pixels.
        for (const HRun& run : all.runs)
            mask.row(run.row).colRange(run.columnBegin, run.columnEnd + 1).setTo(255);
    }
    const fs::path target = fs::path(path);
    const fs::path temporary = TemporaryBeside(target);
    bool written = false;
    try {
        written = cv::imwrite(temporary.string(), mask, {cv::IMWRITE_TIFF_COMPRESSION, 1});
    } catch (const cv::Exception&) {
        written = false;
    }
    if (!written) {
        std::error_code error;
        fs::remove(temporary, error);
        throw HException("write_region", "cannot write region file " + path);
    }
    RenameOver(temporary, target, "write_region");
}

void read_tuple(const HTuple& fileName, HTuple* tuple) {
    const std::string path = RequireText(fileName, "read_tuple", "the file name");
    RequireReadableFile(path, "read_tuple");
    std::ifstream in(fs::path(path), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    // Always throws, so the code after a call to it can rely on the condition just tested.
    auto refuse = [&](const std::string& why) {
        throw HException("read_tuple", "not a tuple file (" + why + "): " + path);
    };
    // The read position, shared by line() and the element loop; both leave it at the start of the
    // next unread line.
    std::size_t at = 0;
    auto line = [&]() {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            refuse("cut short");
        std::string out = text.substr(at, end - at);
        at = end + 1;
        // Drops the carriage return of a CRLF line end, which would otherwise fail the marker and
        // number comparisons.
        if (!out.empty() && out.back() == '\r')
            out.pop_back();
        return out;
    };
    if (line() != kTupleMarker)
        refuse("no marker line");
    const std::string countLine = line();
    std::size_t count = 0;
    auto [countEnd, countError] =
        std::from_chars(countLine.data(), countLine.data() + countLine.size(), count);
    // The number must fill its whole line, so "3x" is refused. Every element takes more than one
    // byte, so a count above the file's size cannot be true and is refused before the loop.
    if (countError != std::errc() || countEnd != countLine.data() + countLine.size() || count > text.size())
        refuse("bad element count");
    HTuple out;
    for (std::size_t i = 0; i < count; ++i) {
        if (at + 2 > text.size() || text[at + 1] != ' ')
            refuse("bad element line");
        const char kind = text[at];
        at += 2;
        // Text is taken by its byte count and not by line, so it may hold spaces and newlines:
        // after "s 5 " the five bytes of "a b", a newline and "c" form one element.
        if (kind == 's') {
            const std::size_t space = text.find(' ', at);
            if (space == std::string::npos)
                refuse("bad text element");
            std::size_t length = 0;
            auto [end, error] = std::from_chars(text.data() + at, text.data() + space, length);
            // Comparing with the bytes that remain, instead of adding length to the position,
            // keeps a huge length from wrapping around.
            if (error != std::errc() || end != text.data() + space || length > text.size() - space - 1)
                refuse("bad text length");
            out.Append(text.substr(space + 1, length));
            at = space + 1 + length;
            // The byte after the counted text must be the newline; this catches a count that does
            // not fit the text.
            if (at >= text.size() || text[at] != '\n')
                refuse("bad text element");
            ++at;
            continue;
        }
        const std::string value = line();
        const char* first = value.data();
        const char* last = value.data() + value.size();
        if (kind == 'i') {
            long long number = 0;
            auto [end, error] = std::from_chars(first, last, number);
            if (error != std::errc() || end != last)
                refuse("bad integer");
            out.Append(number);
        } else if (kind == 'd') {
            double number = 0;
            auto [end, error] = std::from_chars(first, last, number);
            if (error != std::errc() || end != last)
                refuse("bad real");
            out.Append(number);
        } else {
            refuse("unknown element kind");
        }
    }
    *tuple = out;
}

void write_tuple(const HTuple& tuple, const HTuple& fileName) {
    const std::string path = RequireText(fileName, "write_tuple", "the file name");
    std::string text = std::string(kTupleMarker) + "\n" + std::to_string(tuple.Length()) + "\n";
    for (Hlong i = 0; i < tuple.Length(); ++i) {
        const HTupleElement& element = tuple[i];
        // Enough for both forms: a 64-bit integer takes at most 20 characters and a double in
        // shortest form at most 24.
        char number[64];
        switch (element.GetType()) {
            case HTupleElement::Type::Integer: {
                auto result =
                    std::to_chars(number, number + sizeof number, static_cast<long long>(element.L()));
                text += "i " + std::string(number, result.ptr) + "\n";
                break;
            }
            case HTupleElement::Type::Real: {
                // Without a precision, to_chars gives the shortest digits that read back to the
                // same double, whatever the locale. 2.0 is written as "2", and the leading "d"
                // keeps it a real.
                auto result = std::to_chars(number, number + sizeof number, element.D());
                text += "d " + std::string(number, result.ptr) + "\n";
                break;
            }
            case HTupleElement::Type::Text:
                text += "s " + std::to_string(element.S().size()) + " " + element.S() + "\n";
                break;
        }
    }
    const fs::path target = fs::path(path);
    const fs::path temporary = TemporaryBeside(target);
    {
        // The enclosing block closes the stream before RenameOver runs.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing pushes buffered bytes out now, so that a full disk shows in the stream's state
        // tested next.
        out.flush();
        if (!out) {
            out.close();
            std::error_code error;
            fs::remove(temporary, error);
            throw HException("write_tuple", "cannot write tuple file " + path);
        }
    }
    RenameOver(temporary, target, "write_tuple");
}

void DeleteFile(const HTuple& fileName) {
    const std::string path = RequireText(fileName, "DeleteFile", "the file name");
    std::error_code error;
    const fs::path target = fs::path(path);
    // symlink_status looks at the link itself, so a link is accepted even if it points to a folder
    // or to nothing, and remove then deletes the link and not its target.
    if (!fs::is_regular_file(fs::symlink_status(target, error)) &&
        !fs::is_symlink(fs::symlink_status(target, error)))
        throw HException("DeleteFile", "not a file: " + path);
    // remove returns false without an error when the path has gone since the check; that counts as
    // a failure too.
    if (!fs::remove(target, error) || error)
        throw HException("DeleteFile", "cannot delete file " + path);
}

}  // namespace ruviri::halcon
