#pragma once
// The simulated machine behind the card: what its switches, sensors and cylinders do.
// Positions of the machine are physical pulses of a profile: they do not move when the program
// redefines its profile position (GT_ZeroPos, GT_SetPrfPos), as a real switch does not.
// Input and output numbers are 1 to 16, as the parameter file stores them (bit number - 1).
#include <vector>

namespace ruviri::gts {

enum class InputBank { General, Extended0, Extended1, Extended2, Extended3 };
enum class OutputBank { General, Extended0, Extended1, Extended2, Extended3 };

enum class LimitSide { Positive, Negative };

enum class HomeSwitchFault { None, NeverTriggers, NeverReleases };

// An input that is active while the chosen profiles all stand inside their ranges: a tool
// setter, a touch probe, a paper height or collision sensor, a gantry's second home switch.
struct BoxSensor {
    struct Range {
        short profile = 1;
        double min = 0;
        double max = 0;
    };
    InputBank bank = InputBank::General;
    int number = 1;
    std::vector<Range> ranges;
};

// An input that follows an output after a delay, e.g. the end switch of a cylinder: active
// while the output is on (inverted: while it is off).
struct FollowerInput {
    InputBank bank = InputBank::General;
    int number = 1;
    OutputBank output = OutputBank::General;
    int outputNumber = 1;
    int delayMs = 0;
    bool inverted = false;
};

// The distance sensor on the reference head. Its ADC channel reads 5 + (d - 50) / 2 volts,
// limited to 0..10 V, for the distance d in mm from the sensor down to the surface below it:
// the table plane plus the thickest material under the sensor.
struct DistanceSensor {
    short channel = 1;
    short xProfile = 1;
    short yProfile = 2;
    short zProfile = 0;  // 0: the sensor does not move up and down
    double pulsesPerMmX = 1;
    double pulsesPerMmY = 1;
    double pulsesPerMmZ = 1;
    double offsetX = 0;  // mm from the X, Y position to the sensor
    double offsetY = 0;
    double height = 50;  // mm above the table plane's zero with the Z profile at 0
    double zSign = -1;   // -1: a positive Z move lowers the sensor
};

// z = z0 + slopeX * x + slopeY * y, all in mm.
struct TablePlane {
    double z0 = 0;
    double slopeX = 0;
    double slopeY = 0;
};

// A corner of a material outline, mm.
struct OutlinePoint {
    double x = 0;
    double y = 0;
};
using Outline = std::vector<OutlinePoint>;

// Material lying on the table. Without outlines it is the axis-parallel rectangle minX..maxX,
// minY..maxY, its edges included. With outlines it is what lies inside them by the even-odd
// rule (an outline inside another is a hole), and the rectangle is only their bounding box.
struct Material {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    double thickness = 0;
    std::vector<Outline> outlines{};

    // Whether the point (mm) lies on this material.
    bool Covers(double x, double y) const;
};

// Material inside closed outlines (each closing by itself from its last corner to its first).
Material OutlineMaterial(std::vector<Outline> outlines, double thickness);
// The outline of an ellipse about (cx, cy) with semi-axes a along the direction rotation
// (radians from +x) and b across it, as a polygon of corners lying on the ellipse; the default
// count keeps the chords within a few thousandths of a millimetre for sizes up to a metre.
Outline EllipseOutline(double cx, double cy, double a, double b, double rotation = 0, int corners = 2000);
// A rectangle of width w and height h whose lower-left corner lies at (x, y), turned about that
// corner by the angle (radians, counter-clockwise).
Outline TurnedRectangleOutline(double x, double y, double w, double h, double angle);

}  // namespace ruviri::gts
