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
// the table plane plus the thickest material rectangle under the sensor.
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

struct Material {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    double thickness = 0;
};

}  // namespace ruviri::gts
