#pragma once
// The synthetic table scene the simulated cameras look at: a plane in machine millimetres
// (x to the right, y away from the operator, as the machine axes) holding items drawn in list
// order over the table colour. Every item keeps its exact geometry, so tests can compare what a
// recognition step finds with the truth.
//
// Items printed on a sheet may be given in the sheet's own millimetres (origin at its lower
// left corner before rotation and scale): set `sheet` to the sheet's index in the list. The
// sheet's centre, rotation and x/y scale then carry them, as a sheet laid on the table slightly
// turned, or printed slightly stretched, carries its print.
//
// Scene file (text, UTF-8, one item a line): the first non-empty line is the marker
// "RUVIRI-SCENE 1"; '#' starts a comment; "key=value" words follow the item's kind:
//   table color=230,230,230
//   sheet cx= cy= w= h= [rot=deg] [sx=1] [sy=1] [color=b,g,r]
//   mark shape=circle|square|cross x= y= size= [line=] [inverse=0|1] [color=b,g,r] [on=sheet]
//   line points=x1,y1;x2,y2;... width= [closed=0|1] [color=] [on=]
//   polygon points=x1,y1;... [color=] [on=]
//   area points=x1,y1;... [color=]                      (material darker or lighter than the table)
//   picture file= cx= cy= w= h= [rot=] [on=]             (file relative to the scene file's folder)
//   qr text= cx= cy= module= [rot=] [on=]                (text UTF-8; spaces as %20, '%' as %25)
// Colours are blue, green, red reflectance values 0..255 (255: white paper). A bad line is
// reported with its line number and skipped; the rest of the file is still read. A PNG, JPEG
// or BMP picture that declares more than 20000 x 20000 pixels is refused from its header,
// before anything is decoded.
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace ruviri::camsim {

using Color = cv::Vec3d;  // blue, green, red, 0..255

enum class ItemKind { Sheet, Mark, Line, Polygon, Area, Picture, QrCode };
enum class MarkShape { Circle, Square, Cross };

struct SceneItem {
    ItemKind kind = ItemKind::Polygon;
    Color color{20, 20, 20};
    int sheet = -1;  // index of the carrying sheet, -1: table millimetres
    // Sheet, picture, QR code: centre, size, rotation in degrees counter-clockwise.
    cv::Point2d centre;
    cv::Size2d size;
    double rotationDeg = 0;
    double scaleX = 1, scaleY = 1;  // sheets only
    // Marks: shape, size (diameter, side or cross length) and cross line width; an inverse
    // mark is light on a dark square of twice its size.
    MarkShape shape = MarkShape::Circle;
    double markSize = 5, lineWidth = 1;
    bool inverse = false;
    // Lines and polygons.
    std::vector<cv::Point2d> points;
    double width = 0.5;
    bool closed = false;
    // Pictures: the file and its pixels (loaded once); QR codes: the text and module size.
    std::string file;
    cv::Mat image;
    std::string text;
    double moduleMm = 1;
    cv::Mat modules;  // CV_8U, 1 dark module; built from the text
};

// One filled region of an item, in table millimetres: closed contours whose signed areas add up
// (holes run the other way). A circle is kept exact, so the renderer can choose its vertex
// count from the circle's size in pixels.
struct Region {
    std::vector<std::vector<cv::Point2d>> contours;
    bool isCircle = false;
    cv::Point2d circleCentre;
    double circleRadius = 0;
    Color color;
    // A picture region: the pixels to show inside the contour and the map from table
    // millimetres to picture pixels (column, row).
    cv::Mat picture;
    cv::Matx33d tableToPicture = cv::Matx33d::eye();
};

class Scene {
public:
    Color tableColor{235, 235, 235};
    std::vector<SceneItem> items;

    // Adders return the item's index.
    int AddSheet(cv::Point2d centre, cv::Size2d size, double rotationDeg = 0, Color color = {250, 250, 250},
                 double scaleX = 1, double scaleY = 1);
    int AddMark(MarkShape shape, cv::Point2d position, double size, Color color = {20, 20, 20},
                int sheet = -1, bool inverse = false, double lineWidth = 1);
    int AddLine(std::vector<cv::Point2d> points, double width, bool closed = false,
                Color color = {20, 20, 20}, int sheet = -1);
    int AddPolygon(std::vector<cv::Point2d> points, Color color = {20, 20, 20}, int sheet = -1);
    int AddArea(std::vector<cv::Point2d> points, Color color);
    // The picture's pixels are taken as given (BGR or grey); false with a message when empty or too big.
    bool AddPicture(const cv::Mat& image, cv::Point2d centre, cv::Size2d size, double rotationDeg, int sheet,
                    std::string& message);
    // False with a message when the text cannot be encoded.
    bool AddQrCode(const std::string& text, cv::Point2d centre, double moduleMm, double rotationDeg,
                   int sheet, std::string& message);

    // Where a point given in an item's own millimetres (sheet millimetres when it is printed on
    // a sheet) lies on the table.
    cv::Point2d ToTable(const SceneItem& item, cv::Point2d local) const;
    // The table position of an item's reference point: a mark's centre, a sheet's, picture's or
    // QR code's centre, the first point of a line or polygon.
    cv::Point2d ItemPosition(int index) const;

    // The filled regions of an item, in table millimetres, in drawing order.
    std::vector<Region> Regions(int index) const;

    // Reads a scene file; returns false (and a message) only when the file cannot be read or
    // lacks the marker. Bad lines go to `messages` ("line N: ...") and are skipped.
    static bool Load(const std::string& path, Scene& scene, std::vector<std::string>& messages);
    // Reads scene text; `folder` resolves picture files.
    static bool Parse(const std::string& text, const std::string& folder, Scene& scene,
                      std::vector<std::string>& messages);
};

// Sizes the scene refuses: items over 100 m, pictures over 20000 x 20000 px.
constexpr double kMaxItemMm = 100'000;
constexpr int kMaxPicturePixels = 20'000;

}  // namespace ruviri::camsim
