#pragma once
// Camera models of the simulation: where a table point (machine millimetres) lands in a
// camera's picture. Picture coordinates are pixel indices: x the column, y the row, the centre
// of pixel (0, 0) at (0, 0).
#include <opencv2/core.hpp>

namespace ruviri::camsim {

// One camera at one moment: the map between table and picture.
class PixelMap {
public:
    virtual ~PixelMap() = default;
    virtual cv::Point2d ToPixel(cv::Point2d tableMm) const = 0;
    virtual cv::Point2d ToTable(cv::Point2d pixel) const = 0;
    // Pixels per millimetre near a table point (chooses the vertex count of circles).
    virtual double PixelsPerMm(cv::Point2d tableMm) const = 0;
    cv::Size size;
};

// Where the head camera's optical centre is: the table point under it and the working height.
struct HeadPose {
    double x = 0, y = 0;  // table mm under the optical centre
    double height = 0;    // working height in mm (material surface above the table)
};

// The head camera: a pinhole looking straight down. Millimetres per pixel follow
// k x (D - h) for the working height h: k x D is `mmPerPixelAtZero`, D `lensDistanceMm`.
//
// The upright picture shows machine X growing to the right and Y growing upwards with the
// optical centre at pixel (width / 2, height / 2) of the sensor. The sensor is mounted turned by
// `mountRotation` (0, 90, 180 or 270) and optionally mirrored, so that the raw frame is the
// upright picture turned as follows (dx, dy: offsets from the centre in the upright picture):
//   0: (dx, dy)   90: (-dy, dx)   180: (-dx, -dy)   270: (dy, -dx)   then mirror: x -> -x.
// Mount 90 is the industrial head camera: its capture pipeline turns frames by a quarter turn
// that takes the raw offset (sx, sy) to (sy, -sx), which restores the upright picture.
// Mount 0 with the pipeline's half turn (180) is the small machine's camera; `mirroredCamera`
// gives the picture with both axes reversed (the video device of machine type 4).
struct HeadCameraModel {
    int width = 1280, height = 1024;
    double mmPerPixelAtZero = 0.05;
    double lensDistanceMm = 500;
    int mountRotation = 90;
    bool mirror = false;
    bool mirroredCamera = false;  // both upright axes reversed

    double MmPerPixel(double workingHeight) const;
    // A map for one pose; the caller owns it.
    cv::Ptr<PixelMap> View(const HeadPose& pose) const;
};

// The top camera: fixed above the table, a pinhole at `heightMm` over the table point
// `centre`, tilted about the camera's x axis by `tiltXDeg` and about its y axis by `tiltYDeg`,
// with focal length `focalPx` for a picture `referenceWidth` wide (other sizes scale it), and
// radial distortion k1, k2 on the normalised image coordinates. Upright: table X to the right,
// table Y upwards.
struct TopCameraModel {
    cv::Point2d centre{1000, 600};
    double heightMm = 2000;
    double tiltXDeg = 0, tiltYDeg = 0;
    double focalPx = 1900;
    int referenceWidth = 1920;
    double k1 = 0, k2 = 0;

    cv::Ptr<PixelMap> View(cv::Size size) const;
    // The table-to-picture homography of a size without distortion (row-major, maps (x, y, 1)).
    cv::Matx33d Homography(cv::Size size) const;
};

}  // namespace ruviri::camsim
