#pragma once
// The range of one number of a parameter file. The same range is read by the file's load (a value
// outside is clamped or replaced by the value in use, and listed), by the settings dialogs (a typed
// value outside is refused, naming the field and the range) and by the tests.
#include <cmath>
#include <string>

namespace ruviri {

struct FieldRange {
    double low;
    double high;
    // A speed, an acceleration, a size or a step of 0 stops the machine or divides by zero: its
    // low end is excluded.
    bool lowExcluded = false;
    // The value taken where neither the value found nor the value in use lies inside (a speed of 0
    // in a file that gives none): slow, small and safe.
    double safe = 0.0;

    bool Contains(double value) const {
        return std::isfinite(value) && (lowExcluded ? value > low : value >= low) && value <= high;
    }
    // The nearest value inside; where there is none (not a number, or at or below an excluded low
    // end, where the nearest value would be arbitrarily small) fallback when that lies inside, else
    // the safe value.
    double Clamp(double value, double fallback) const {
        if (Contains(value))
            return value;
        if (std::isnan(value) || (lowExcluded && value <= low))
            return Contains(fallback) ? fallback : safe;
        return value > high ? high : low;
    }
    // "0 < x <= 1000" or "0 <= x <= 1000", for messages and logs.
    std::string Text() const;
};

// What any number of the machine may hold: a length of a kilometre, an angle of many turns, a
// time, a port. Beyond it a value is a damaged file or a slip of the finger.
inline constexpr double kAnyNumberLimit = 1e9;
inline constexpr FieldRange kAnyNumber{-kAnyNumberLimit, kAnyNumberLimit};

// The machine's limits in the file's own units (speeds as the card takes them, lengths in
// millimetres, times in milliseconds).
inline constexpr double kMaxSpeed = 1000.0;
inline constexpr double kMaxAcceleration = 1000.0;
inline constexpr double kMaxTravel = 1e6;         // an axis's travel, rotary axes in degrees included
inline constexpr double kMaxTableSize = 1e5;      // a table side: 100 m
inline constexpr double kMaxHeadTravel = 1000.0;  // heights and depths of a head
inline constexpr double kMaxDelay = 3.6e6;        // an hour

inline constexpr FieldRange kSpeed{0.0, kMaxSpeed, true, 1.0};
// A speed that may be 0 where its feature is off (the shipped file holds 0 there).
inline constexpr FieldRange kSpeedOrOff{0.0, kMaxSpeed};
inline constexpr FieldRange kAcceleration{0.0, kMaxAcceleration, true, 0.1};
inline constexpr FieldRange kAccelerationOrOff{0.0, kMaxAcceleration};
inline constexpr FieldRange kTravel{-kMaxTravel, kMaxTravel};
inline constexpr FieldRange kTableSize{0.0, kMaxTableSize, true, 1000.0};
inline constexpr FieldRange kTableSizeOrOff{0.0, kMaxTableSize};
inline constexpr FieldRange kTableLength{-kMaxTableSize, kMaxTableSize};
inline constexpr FieldRange kHeight{0.0, kMaxHeadTravel};
inline constexpr FieldRange kDepth{-kMaxHeadTravel, kMaxHeadTravel};
inline constexpr FieldRange kThickness{0.0, kMaxHeadTravel};
inline constexpr FieldRange kStep{0.0, kMaxHeadTravel, true, 1.0};
inline constexpr FieldRange kStepOrOff{0.0, kMaxHeadTravel};
inline constexpr FieldRange kAngle{-360.0, 360.0};
inline constexpr FieldRange kTurnAngle{0.0, 360.0};
inline constexpr FieldRange kDelay{0.0, kMaxDelay};
inline constexpr FieldRange kRatio{0.0, 1000.0};
inline constexpr FieldRange kPercent{0.0, 100.0};
inline constexpr FieldRange kPulseStep{0.0, 1e7, true, 1000.0};

// A count from low to high.
constexpr FieldRange Count(int low, int high) {
    return FieldRange{static_cast<double>(low), static_cast<double>(high)};
}

}  // namespace ruviri
