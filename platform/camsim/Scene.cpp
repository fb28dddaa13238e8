/*
 * Builds a synthetic table scene as a flat list of items and turns an item into filled regions in
 * table millimetres. Text enters through Load or Parse, which read one item a line, check its
 * values and call the adders; code may also call the adders directly. Regions works out the
 * outlines on demand through Rotate and ToTable, so an item stays stored in its own or its sheet's
 * millimetres. Items refer to their sheet by index in the shared list, so a parsed sheet must come
 * before the items printed on it, and reordering the list would break those references.
 */
#include "platform/camsim/Scene.h"

#include <qrencode.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <sstream>

namespace ruviri::camsim {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Turns counter-clockwise for positive angles because y points up on the table: (1, 0) turned by
// 90 degrees gives (0, 1).
cv::Point2d Rotate(cv::Point2d p, double deg) {
    const double a = deg * kPi / 180, c = std::cos(a), s = std::sin(a);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// Counter-clockwise rectangle around a local centre.
std::vector<cv::Point2d> Rect(cv::Point2d centre, double w, double h) {
    // Starts at the lower left corner. With a positive width and height this order gives a
    // positive SignedArea.
    return {{centre.x - w / 2, centre.y - h / 2},
            {centre.x + w / 2, centre.y - h / 2},
            {centre.x + w / 2, centre.y + h / 2},
            {centre.x - w / 2, centre.y + h / 2}};
}

// Shoelace sum: positive for a counter-clockwise contour when y points up, negative for a
// clockwise one. A 2 x 1 counter-clockwise rectangle gives +2.
double SignedArea(const std::vector<cv::Point2d>& c) {
    double a = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const cv::Point2d& p = c[i];
        // The modulo closes the contour by joining the last point to the first. An empty contour
        // does not enter the loop, so there is no division by zero.
        const cv::Point2d& q = c[(i + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

bool Finite(double v) {
    return std::isfinite(v);
}

// Reads at most four bytes, since the result has 32 bits. The two bytes 0x01 0x00 give 256.
std::uint32_t BigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// The pixel size a PNG, JPEG or BMP file declares, read from its header before anything is
// decoded, so that a file declaring an absurd size is refused without allocating its pixels.
// False when the file is of another format (OpenCV then decodes it and the size is checked
// afterwards).
bool DeclaredSize(const std::filesystem::path& path, long long& width, long long& height) {
    // A file that cannot be opened leaves gcount at 0 and the header empty, so every format test
    // below fails and the result is false.
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> head(64 * 1024);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The width and height are big-endian fields at offsets 16 and 20 of a PNG, so the last byte
    // needed is 23 and 24 bytes are enough.
    if (head.size() >= 24 && std::equal(png, png + 8, head.begin())) {
        width = BigEndian(&head[16], 4);
        height = BigEndian(&head[20], 4);
        return true;
    }
    if (head.size() >= 26 && head[0] == 'B' && head[1] == 'M') {
        // BMP fields are little-endian. The top byte is widened to unsigned before the shift,
        // because shifting it by 24 as an int could reach the sign bit.
        auto le = [&](std::size_t at) {
            return static_cast<std::int32_t>(head[at] | head[at + 1] << 8 | head[at + 2] << 16 |
                                             static_cast<std::uint32_t>(head[at + 3]) << 24);
        };
        // A BMP height may be negative to say that the rows run from top to bottom, so the size is
        // the absolute value. A stored height of -480 counts as 480.
        width = std::llabs(le(18));
        height = std::llabs(le(22));
        return true;
    }
    if (head.size() >= 4 && head[0] == 0xFF && head[1] == 0xD8) {
        // Walk the markers to the first start-of-frame.
        std::size_t at = 2;
        // The bound keeps every read below inside the buffer: the furthest byte used is at + 8,
        // the low byte of the width.
        while (at + 9 < head.size() && head[at] == 0xFF) {
            const unsigned char marker = head[at + 1];
            const std::size_t length = BigEndian(&head[at + 2], 2);
            // Markers C0 to CF start a frame except C4, C8 and CC, which carry other data and
            // would give a false size.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                // After the two marker bytes and two length bytes comes one byte of sample
                // precision, so the height is at offset 5 and the width at offset 7.
                height = BigEndian(&head[at + 5], 2);
                width = BigEndian(&head[at + 7], 2);
                return true;
            }
            // The length counts its own two bytes but not the marker's two. A segment at 2 with
            // length 16 is therefore followed by one at 20.
            at += 2 + length;
        }
    }
    return false;
}

}  // namespace

// The returned index is what other items store in their sheet field, so it stays usable only while
// earlier items are neither removed nor moved.
int Scene::AddSheet(cv::Point2d centre, cv::Size2d size, double rotationDeg, Color color, double scaleX,
                    double scaleY) {
    SceneItem item;
    item.kind = ItemKind::Sheet;
    item.centre = centre;
    item.size = size;
    item.rotationDeg = rotationDeg;
    item.color = color;
    item.scaleX = scaleX;
    item.scaleY = scaleY;
    items.push_back(std::move(item));
    return static_cast<int>(items.size()) - 1;
}

int Scene::AddMark(MarkShape shape, cv::Point2d position, double size, Color color, int sheet, bool inverse,
                   double lineWidth) {
    SceneItem item;
    item.kind = ItemKind::Mark;
    item.shape = shape;
    item.centre = position;
    item.markSize = size;
    item.color = color;
    item.sheet = sheet;
    item.inverse = inverse;
    item.lineWidth = lineWidth;
    items.push_back(std::move(item));
    return static_cast<int>(items.size()) - 1;
}

// Takes the points as they are. The minimum of two points is checked in Parse, and Regions copes
// with fewer by giving no contours.
int Scene::AddLine(std::vector<cv::Point2d> points, double width, bool closed, Color color, int sheet) {
    SceneItem item;
    item.kind = ItemKind::Line;
    item.points = std::move(points);
    item.width = width;
    item.closed = closed;
    item.color = color;
    item.sheet = sheet;
    items.push_back(std::move(item));
    return static_cast<int>(items.size()) - 1;
}

int Scene::AddPolygon(std::vector<cv::Point2d> points, Color color, int sheet) {
    SceneItem item;
    item.kind = ItemKind::Polygon;
    item.points = std::move(points);
    item.color = color;
    item.sheet = sheet;
    items.push_back(std::move(item));
    return static_cast<int>(items.size()) - 1;
}

int Scene::AddArea(std::vector<cv::Point2d> points, Color color) {
    // No sheet is passed on, so an area is in table millimetres, whatever sheets the scene holds.
    const int index = AddPolygon(std::move(points), color);
    items[index].kind = ItemKind::Area;
    return index;
}

// Every check comes before the item is added, so a refusal leaves the list unchanged. Success
// returns true and not an index; the new picture is then the last item.
bool Scene::AddPicture(const cv::Mat& image, cv::Point2d centre, cv::Size2d size, double rotationDeg,
                       int sheet, std::string& message) {
    if (image.empty()) {
        message = "the picture is empty";
        return false;
    }
    if (image.cols > kMaxPicturePixels || image.rows > kMaxPicturePixels) {
        message = "the picture is over 20000 x 20000 pixels";
        return false;
    }
    SceneItem item;
    item.kind = ItemKind::Picture;
    // A three-channel image is cloned, so later changes to the caller's pixels do not reach the
    // scene. A grey one is spread over three equal channels, so that stored pictures have one
    // layout.
    if (image.channels() == 3)
        item.image = image.clone();
    else if (image.channels() == 1)
        cv::merge(std::vector<cv::Mat>{image, image, image}, item.image);
    else {
        message = "the picture has neither one nor three channels";
        return false;
    }
    item.centre = centre;
    item.size = size;
    item.rotationDeg = rotationDeg;
    item.sheet = sheet;
    items.push_back(std::move(item));
    return true;
}

bool Scene::AddQrCode(const std::string& text, cv::Point2d centre, double moduleMm, double rotationDeg,
                      int sheet, std::string& message) {
    // The length is passed explicitly, so the text is encoded as raw bytes and may hold any byte
    // value. Version 0 lets the library choose the smallest symbol that fits at error correction
    // level M. It returns null when the text is empty or too long.
    QRcode* code = QRcode_encodeData(static_cast<int>(text.size()),
                                     reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M);
    if (!code) {
        message = "the text cannot be encoded as a QR code";
        return false;
    }
    SceneItem item;
    item.kind = ItemKind::QrCode;
    item.text = text;
    item.modules = cv::Mat(code->width, code->width, CV_8U);
    // libqrencode keeps the colour of a module in the lowest bit and uses the others for its own
    // notes, so the mask leaves 1 for dark and 0 for light.
    for (int r = 0; r < code->width; ++r)
        for (int c = 0; c < code->width; ++c)
            item.modules.at<std::uint8_t>(r, c) = code->data[r * code->width + c] & 1;
    // The symbol belongs to the caller and must be freed here. The modules were copied into the
    // item first, so nothing refers to it afterwards.
    QRcode_free(code);
    item.centre = centre;
    item.moduleMm = moduleMm;
    item.rotationDeg = rotationDeg;
    item.sheet = sheet;
    item.color = {15, 15, 15};
    items.push_back(std::move(item));
    return true;
}

// Scaling comes before rotation, so a stretch follows the sheet's own axes and not the table's.
// For a 200 x 100 sheet centred at (500, 300), unscaled and turned by 90 degrees, local (200, 50)
// is (100, 0) from the centre, turns into (0, 100) and lands at (500, 400).
cv::Point2d Scene::ToTable(const SceneItem& item, cv::Point2d local) const {
    // An index outside the list means that the point is already in table millimetres.
    if (item.sheet < 0 || item.sheet >= static_cast<int>(items.size()))
        return local;
    const SceneItem& sheet = items[item.sheet];
    const cv::Point2d fromCentre{(local.x - sheet.size.width / 2) * sheet.scaleX,
                                 (local.y - sheet.size.height / 2) * sheet.scaleY};
    return sheet.centre + Rotate(fromCentre, sheet.rotationDeg);
}

// Throws std::out_of_range for an index outside the list, through at().
cv::Point2d Scene::ItemPosition(int index) const {
    const SceneItem& item = items.at(index);
    if (item.kind == ItemKind::Sheet)
        return item.centre;
    // A line, polygon or area without points falls through to its centre field, which the adders
    // for these kinds do not set.
    if ((item.kind == ItemKind::Line || item.kind == ItemKind::Polygon || item.kind == ItemKind::Area) &&
        !item.points.empty())
        return ToTable(item, item.points.front());
    return ToTable(item, item.centre);
}

// Computes everything afresh from the item and the sheet it lies on, so a change to either shows
// in the next call. Throws std::out_of_range for an index outside the list.
std::vector<Region> Scene::Regions(int index) const {
    const SceneItem& item = items.at(index);
    std::vector<Region> regions;
    auto toTable = [&](std::vector<cv::Point2d> contour) {
        for (cv::Point2d& p : contour)
            p = ToTable(item, p);
        // Points may be given in either direction. Turning clockwise contours round makes their
        // areas positive, so overlapping parts add up and none is taken for a hole.
        if (SignedArea(contour) < 0)
            std::reverse(contour.begin(), contour.end());
        return contour;
    };
    // A contour turned about the item's own centre, then carried to the table.
    auto placed = [&](std::vector<cv::Point2d> contour) {
        // The item's own rotation must come before the move to the table, because the centre is
        // still in sheet millimetres here. The sheet's rotation is then added by toTable.
        for (cv::Point2d& p : contour)
            p = item.centre + Rotate(p - item.centre, item.rotationDeg);
        return toTable(std::move(contour));
    };
    switch (item.kind) {
        // A sheet is not carried by another sheet, so it skips toTable and applies its own scale
        // and rotation about its centre. A 200 mm wide sheet with scaleX 1.01 comes out 202 mm
        // wide.
        case ItemKind::Sheet: {
            Region r;
            r.color = item.color;
            std::vector<cv::Point2d> c =
                Rect({0, 0}, item.size.width * item.scaleX, item.size.height * item.scaleY);
            for (cv::Point2d& p : c)
                p = item.centre + Rotate(p, item.rotationDeg);
            r.contours.push_back(c);
            regions.push_back(std::move(r));
            break;
        }
        case ItemKind::Mark: {
            Color markColor = item.color;
            // The item's colour goes to the backing square and the mark itself turns light. The
            // backing must be pushed first, because regions are drawn in list order and it would
            // otherwise cover the mark.
            if (item.inverse) {
                Region back;
                back.color = item.color;
                back.contours.push_back(placed(Rect(item.centre, 2 * item.markSize, 2 * item.markSize)));
                regions.push_back(std::move(back));
                markColor = {250, 250, 250};
            }
            Region r;
            r.color = markColor;
            const double s = item.markSize;
            if (item.shape == MarkShape::Circle) {
                // Rotation does not change a circle, so only its centre is carried to the table.
                // The radius takes the mean of the two sheet scales: size 10 with scales 1.02 and
                // 1.00 gives 5 * 1.01 = 5.05 mm.
                r.isCircle = true;
                r.circleCentre = ToTable(item, item.centre);
                double scale = 1;
                if (item.sheet >= 0)
                    scale = (items[item.sheet].scaleX + items[item.sheet].scaleY) / 2;
                r.circleRadius = s / 2 * scale;
            } else if (item.shape == MarkShape::Square) {
                r.contours.push_back(placed(Rect(item.centre, s, s)));
            } else {
                // The cross is one outline of twelve corners rather than two bars, so its middle
                // is not counted twice. Size 5 with line width 1 gives arms reaching 2.5 mm from
                // the centre and 0.5 mm to either side of the axis.
                const double a = s / 2, w = item.lineWidth / 2;
                const cv::Point2d c = item.centre;
                r.contours.push_back(placed({{c.x + w, c.y - a},
                                             {c.x + w, c.y - w},
                                             {c.x + a, c.y - w},
                                             {c.x + a, c.y + w},
                                             {c.x + w, c.y + w},
                                             {c.x + w, c.y + a},
                                             {c.x - w, c.y + a},
                                             {c.x - w, c.y + w},
                                             {c.x - a, c.y + w},
                                             {c.x - a, c.y - w},
                                             {c.x - w, c.y - w},
                                             {c.x - w, c.y - a}}));
            }
            regions.push_back(std::move(r));
            break;
        }
        case ItemKind::Line: {
            Region r;
            r.color = item.color;
            const std::size_t n = item.points.size();
            // Three points make two segments when open and three when closed. The test for zero
            // matters because n is unsigned and n - 1 would wrap to a huge count.
            const std::size_t segments = item.closed ? n : (n > 0 ? n - 1 : 0);
            for (std::size_t i = 0; i < segments; ++i) {
                // The ends are carried to the table before the normal is taken, so the quad stays
                // a true rectangle even on a sheet stretched more in one direction.
                const cv::Point2d a = ToTable(item, item.points[i]);
                const cv::Point2d b = ToTable(item, item.points[(i + 1) % n]);
                const cv::Point2d d = b - a;
                const double len = std::hypot(d.x, d.y);
                // Two equal neighbouring points have no direction, and going on would divide by
                // zero.
                if (len <= 0)
                    continue;
                // Half the line width, at right angles to the segment. From (0, 0) to (10, 0) with
                // width 2 it is (0, 1), and the quad spans y from -1 to 1.
                const cv::Point2d normal{-d.y / len * item.width / 2, d.x / len * item.width / 2};
                std::vector<cv::Point2d> quad{a - normal, b - normal, b + normal, a + normal};
                // The quad already runs counter-clockwise for a positive width; a negative width
                // handed to AddLine would turn it round.
                if (SignedArea(quad) < 0)
                    std::reverse(quad.begin(), quad.end());
                r.contours.push_back(std::move(quad));
            }
            regions.push_back(std::move(r));
            break;
        }
        case ItemKind::Polygon:
        case ItemKind::Area: {
            Region r;
            r.color = item.color;
            // With fewer than three points there is no surface, so the region is returned without
            // contours.
            if (item.points.size() >= 3)
                r.contours.push_back(toTable(item.points));
            regions.push_back(std::move(r));
            break;
        }
        case ItemKind::Picture: {
            Region r;
            r.contours.push_back(placed(Rect(item.centre, item.size.width, item.size.height)));
            // A cv::Mat assignment shares the pixels, so the region and the item refer to the same
            // data and writing to one would change the other.
            r.picture = item.image;
            // Table -> picture: the inverse of picture -> local -> table. Picture pixel (0,0) is the
            // top left corner of the image, shown at the item's upper left corner.
            const cv::Point2d c0 = ToTable(
                item, item.centre + Rotate({-item.size.width / 2, item.size.height / 2}, item.rotationDeg));
            const cv::Point2d cx = ToTable(
                item, item.centre + Rotate({item.size.width / 2, item.size.height / 2}, item.rotationDeg));
            const cv::Point2d cy = ToTable(
                item, item.centre + Rotate({-item.size.width / 2, -item.size.height / 2}, item.rotationDeg));
            // Table steps for one picture column and one row. A 100 x 50 mm picture of 200 x 100
            // pixels centred at (0, 0) has c0 = (-50, 25), ex = (0.5, 0) and ey = (0, -0.5). The
            // inverse then maps table (0, 0) to column 100, row 50.
            const cv::Point2d ex = (cx - c0) / item.image.cols, ey = (cy - c0) / item.image.rows;
            const cv::Matx33d pictureToTable(ex.x, ey.x, c0.x, ex.y, ey.y, c0.y, 0, 0, 1);
            r.tableToPicture = pictureToTable.inv();
            regions.push_back(std::move(r));
            break;
        }
        case ItemKind::QrCode: {
            const int n = item.modules.rows;
            const double m = item.moduleMm;
            const double side = n * m;
            Region quiet;
            quiet.color = {250, 250, 250};
            // The light margin is four modules wide on each side, hence 8 * m. With 21 modules of
            // 0.5 mm the symbol is 10.5 mm and the light square 14.5 mm. It goes first so that the
            // dark modules are drawn over it.
            quiet.contours.push_back(placed(Rect(item.centre, side + 8 * m, side + 8 * m)));
            regions.push_back(std::move(quiet));
            Region dark;
            dark.color = item.color;
            // Row 0 of the symbol is its top row.
            for (int row = 0; row < n; ++row)
                for (int col = 0; col < n; ++col)
                    if (item.modules.at<std::uint8_t>(row, col)) {
                        // Centre of the module before rotation. With 21 modules of 0.5 mm around
                        // (0, 0), row 0 and column 0 give (-5.25 + 0.25, 5.25 - 0.25) = (-5, 5),
                        // the upper left.
                        const cv::Point2d c{item.centre.x - side / 2 + (col + 0.5) * m,
                                            item.centre.y + side / 2 - (row + 0.5) * m};
                        // Although the small square has its own centre, placed turns it about the
                        // centre of the item, so the symbol rotates as a whole.
                        dark.contours.push_back(placed(Rect(c, m, m)));
                    }
            regions.push_back(std::move(dark));
            break;
        }
    }
    return regions;
}

namespace {

// Replaces %XX by the byte with that hex value, which lets a value hold characters that the line
// format would split on or cut off. "a%20b" becomes "a b". A '%' not followed by two usable digits
// is kept as it stands.
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() + 0 && i + 2 <= s.size() - 1) {
            const std::string hex = s.substr(i + 1, 2);
            char* end = nullptr;
            const long v = std::strtol(hex.c_str(), &end, 16);
            // Both characters must have been used by strtol; for "4g" it stops after one and the
            // '%' is copied literally.
            if (end == hex.c_str() + 2) {
                out += static_cast<char>(v);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// A number the scene accepts: finite. Returns false for text that is not a number.
bool ParseNumber(const std::string& text, double& value) {
    std::istringstream in(text);
    // The classic locale fixes the decimal point as '.', whatever global locale the program has
    // set.
    in.imbue(std::locale::classic());
    in >> value;
    // Requiring the end of the text refuses trailing characters: "5" is accepted, "5mm" is not.
    return !in.fail() && in.eof() && Finite(value);
}

// Reads typed values from one line's key=value words. A failed read hands back a fallback and
// notes the problem in error, so a caller can read all its values in a row but must check error
// before using them.
class LineReader {
public:
    LineReader(std::map<std::string, std::string> words) : m_words(std::move(words)) {}
    // Holds the first problem found on the line. Later ones do not replace it, so the message
    // names the earliest cause.
    std::string error;

    bool Has(const std::string& key) const { return m_words.count(key) > 0; }
    // Both bounds are inclusive. The fallback is returned as given, without a range check, for a
    // missing key, for bad text and for a value out of range; a missing optional key is not an
    // error.
    double Number(const std::string& key, double fallback, bool required, double min, double max) {
        auto it = m_words.find(key);
        if (it == m_words.end()) {
            if (required && error.empty())
                error = "missing " + key;
            return fallback;
        }
        double v = 0;
        if (!ParseNumber(it->second, v)) {
            if (error.empty())
                error = key + " is not a number: " + it->second;
            return fallback;
        }
        if (v < min || v > max) {
            if (error.empty())
                error = key + " is out of range: " + it->second;
            return fallback;
        }
        return v;
    }
    std::string Text(const std::string& key, bool required) {
        auto it = m_words.find(key);
        if (it == m_words.end()) {
            if (required && error.empty())
                error = "missing " + key;
            return {};
        }
        return it->second;
    }
    // A missing color gives the fallback without an error, while a bad one gives it with an error.
    Color ColorValue(Color fallback) {
        auto it = m_words.find("color");
        if (it == m_words.end())
            return fallback;
        Color c;
        std::stringstream in(it->second);
        std::string part;
        for (int i = 0; i < 3; ++i) {
            double v = -1;
            if (!std::getline(in, part, ',') || !ParseNumber(part, v) || v < 0 || v > 255) {
                if (error.empty())
                    error = "color is not three values 0..255: " + it->second;
                return fallback;
            }
            c[i] = v;
        }
        return c;
    }
    // A missing key gives an empty list together with the error set by Text. A ';' at the end adds
    // no point: "0,0;10,0;" gives two. One bad pair discards the whole list.
    std::vector<cv::Point2d> Points() {
        std::vector<cv::Point2d> points;
        std::stringstream in(Text("points", true));
        std::string pair;
        while (std::getline(in, pair, ';')) {
            const auto comma = pair.find(',');
            double x = 0, y = 0;
            if (comma == std::string::npos || !ParseNumber(pair.substr(0, comma), x) ||
                !ParseNumber(pair.substr(comma + 1), y) || std::abs(x) > kMaxItemMm ||
                std::abs(y) > kMaxItemMm) {
                if (error.empty())
                    error = "bad point: " + pair;
                return {};
            }
            points.push_back({x, y});
        }
        return points;
    }

private:
    std::map<std::string, std::string> m_words;
};

}  // namespace

bool Scene::Load(const std::string& path, Scene& scene, std::vector<std::string>& messages) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        messages.push_back("cannot read the scene file " + path);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Picture names are resolved against the folder of the scene file. A path without a folder
    // gives an empty string, and relative pictures then follow the working directory.
    return Parse(text.str(), std::filesystem::path(path).parent_path().string(), scene, messages);
}

// Adds to the scene it is given and does not clear it, so on= indices count items that were there
// before as well.
bool Scene::Parse(const std::string& text, const std::string& folder, Scene& scene,
                  std::vector<std::string>& messages) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool marker = false;
    const double L = kMaxItemMm;
    // Sizes must stay below 100 m.
    const double S = kMaxItemMm * (1 - 1e-12);
    while (std::getline(in, line)) {
        ++number;
        // The file is read in binary mode, so lines ending in CR LF still carry the CR here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Cuts at the first '#' even inside a value, so a '#' meant for a QR text or file name has
        // to be written as %23.
        const auto hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind))
            continue;
        // Blank and comment lines have been skipped already, so the marker may follow them, but it
        // must come before any item.
        if (!marker) {
            std::string version;
            words >> version;
            if (kind != "RUVIRI-SCENE" || version != "1") {
                messages.push_back("line " + std::to_string(number) +
                                   ": not a scene file (no RUVIRI-SCENE 1 marker)");
                return false;
            }
            marker = true;
            continue;
        }
        std::map<std::string, std::string> map;
        std::string word;
        bool malformed = false;
        while (words >> word) {
            const auto eq = word.find('=');
            if (eq == std::string::npos || eq == 0) {
                malformed = true;
                break;
            }
            // Only the first '=' separates, so a value may contain more of them. When a key
            // appears twice, the last one wins.
            map[word.substr(0, eq)] = word.substr(eq + 1);
        }
        const std::string where = "line " + std::to_string(number) + ": ";
        if (malformed) {
            messages.push_back(where + "expected key=value, found " + word);
            continue;
        }
        LineReader r(std::move(map));
        // The index counts items of every kind, not just sheets, and a skipped line takes no
        // index. With a mark first and a sheet second, the sheet is on=1. A missing key gives -1,
        // which means table millimetres, while writing on=-1 is out of range.
        const int sheet = static_cast<int>(r.Number("on", -1, false, 0, 1e6));
        if (sheet >= 0 &&
            (sheet >= static_cast<int>(scene.items.size()) || scene.items[sheet].kind != ItemKind::Sheet) &&
            r.error.empty())
            r.error = "on= names no sheet";
        std::string message;
        if (kind == "table") {
            // The current colour is the fallback, so a table line without color= changes nothing.
            // Such a line adds no item and takes no index.
            const Color c = r.ColorValue(scene.tableColor);
            if (r.error.empty())
                scene.tableColor = c;
        } else if (kind == "sheet") {
            const double cx = r.Number("cx", 0, true, -L, L), cy = r.Number("cy", 0, true, -L, L);
            const double w = r.Number("w", 0, true, 0, S), h = r.Number("h", 0, true, 0, S);
            const double rot = r.Number("rot", 0, false, -360, 360);
            const double sx = r.Number("sx", 1, false, 0.5, 2), sy = r.Number("sy", 1, false, 0.5, 2);
            const Color c = r.ColorValue({250, 250, 250});
            if (r.error.empty())
                scene.AddSheet({cx, cy}, {w, h}, rot, c, sx, sy);
        } else if (kind == "mark") {
            const std::string shape = r.Text("shape", true);
            const double x = r.Number("x", 0, true, -L, L), y = r.Number("y", 0, true, -L, L);
            const double size = r.Number("size", 0, true, 0, S);
            // Without line= the cross arms are a fifth of the mark size: size 5 gives 1 mm.
            const double lineWidth = r.Number("line", size / 5, false, 0, L);
            const bool inverse = r.Number("inverse", 0, false, 0, 1) != 0;
            const Color c = r.ColorValue({20, 20, 20});
            MarkShape s = MarkShape::Circle;
            if (shape == "square")
                s = MarkShape::Square;
            else if (shape == "cross")
                s = MarkShape::Cross;
            else if (shape != "circle" && r.error.empty())
                r.error = "unknown mark shape " + shape;
            if (r.error.empty())
                scene.AddMark(s, {x, y}, size, c, sheet, inverse, lineWidth);
        } else if (kind == "line" || kind == "polygon" || kind == "area") {
            std::vector<cv::Point2d> points = r.Points();
            const double width = kind == "line" ? r.Number("width", 0, true, 0, S) : 0;
            const bool closed = r.Number("closed", 0, false, 0, 1) != 0;
            const Color c = r.ColorValue({20, 20, 20});
            // Checked only when nothing else failed, because a bad point also returns an empty
            // list and has the more useful message.
            if (r.error.empty() && points.size() < (kind == "line" ? 2u : 3u))
                r.error = "too few points";
            if (r.error.empty()) {
                if (kind == "line")
                    scene.AddLine(std::move(points), width, closed, c, sheet);
                else if (kind == "polygon")
                    scene.AddPolygon(std::move(points), c, sheet);
                else
                    scene.AddArea(std::move(points), c);
            }
        } else if (kind == "picture") {
            const std::string file = r.Text("file", true);
            const double cx = r.Number("cx", 0, true, -L, L), cy = r.Number("cy", 0, true, -L, L);
            const double w = r.Number("w", 0, true, 0, S), h = r.Number("h", 0, true, 0, S);
            const double rot = r.Number("rot", 0, false, -360, 360);
            // The file is touched only after all the other values have passed, so a line with a
            // bad number costs no decoding.
            if (r.error.empty()) {
                std::filesystem::path p = std::filesystem::u8path(Unescape(file));
                if (p.is_relative() && !folder.empty())
                    p = std::filesystem::path(folder) / p;
                long long declaredW = 0, declaredH = 0;
                cv::Mat image;
                // Runs before imread, which would allocate all the pixels. For formats without a
                // readable size here, AddPicture checks the decoded image instead.
                if (DeclaredSize(p, declaredW, declaredH) &&
                    (declaredW > kMaxPicturePixels || declaredH > kMaxPicturePixels))
                    r.error = "the picture is over 20000 x 20000 pixels: " + p.string();
                else
                    image = cv::imread(p.string(), cv::IMREAD_COLOR);
                // The image is also empty when the size was refused, so the error is tested first
                // to keep that message.
                if (r.error.empty() && image.empty())
                    r.error = "cannot read the picture " + p.string();
                else if (r.error.empty() && !scene.AddPicture(image, {cx, cy}, {w, h}, rot, sheet, message))
                    r.error = message;
            }
        } else if (kind == "qr") {
            const std::string textValue = Unescape(r.Text("text", true));
            const double cx = r.Number("cx", 0, true, -L, L), cy = r.Number("cy", 0, true, -L, L);
            // The largest module is 100000 / 200 = 500 mm. The biggest QR symbol has 177 modules
            // and its margin adds 8, so 185 * 500 = 92500 mm stays under the item limit.
            const double module = r.Number("module", 0, true, 0, L / 200);
            const double rot = r.Number("rot", 0, false, -360, 360);
            // Number accepts 0 as its lower bound, so a zero module size has to be refused
            // separately.
            if (r.error.empty() && (textValue.empty() || module <= 0))
                r.error = "empty text or zero module size";
            if (r.error.empty() && !scene.AddQrCode(textValue, {cx, cy}, module, rot, sheet, message))
                r.error = message;
        } else {
            r.error = "unknown item " + kind;
        }
        if (!r.error.empty())
            messages.push_back(where + r.error);
    }
    // Reached when the text held nothing but blank lines and comments.
    if (!marker) {
        messages.push_back("not a scene file (no RUVIRI-SCENE 1 marker)");
        return false;
    }
    return true;
}

}  // namespace ruviri::camsim
