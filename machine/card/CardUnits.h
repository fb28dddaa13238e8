#pragma once
// The one conversion from the speed and acceleration parameters to the card's units.
//
// The parameter file holds speeds in metres per minute and accelerations in metres per second
// squared; the card takes positions in pulses, velocities in pulses per millisecond and
// accelerations in pulses per millisecond squared, each in the pulses of the axis moved (pulses
// per mm of X, Y and the lift axes, pulses per degree of the rotary axes). Every sender of this
// library converts here and nowhere else: the look-ahead and arc segments (in the pulses per mm
// of X, the scale the coordinate system is measured in), the tool up and down moves, the knife
// turns, the single-axis moves and the jog.
namespace card_units {

// speed (m/min) x 1000 mm/m x pulses per unit / 1000 ms/s / 60 s/min.
inline double SpeedToPulsesPerMs(double speed, double pulsesPerUnit) {
    return speed * 1000.0 * pulsesPerUnit / 1000.0 / 60.0;
}

// acceleration (m/s^2) x 1000 mm/m x pulses per unit / (1000 ms/s)^2.
inline double AccelerationToPulsesPerMs2(double acceleration, double pulsesPerUnit) {
    return acceleration * 1000.0 * pulsesPerUnit / 1000000.0;
}

}  // namespace card_units
