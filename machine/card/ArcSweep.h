#pragma once
// The turn of an arc from the angle of its start to the angle of its end about its centre, as the
// card's arc senders and the G-code run take it.
#include <numbers>

namespace card_arcs {

inline constexpr double kTurn = 2.0 * std::numbers::pi;

// The turn in radians from the angle `from` to the angle `to`, clockwise or counter-clockwise,
// in (0, 2 pi]: an arc that ends where it starts is a full turn.
inline double SweepBetween(double from, double to, bool clockwise) {
    double sweep = clockwise ? from - to : to - from;
    while (sweep <= 0.0)
        sweep += kTurn;
    while (sweep > kTurn)
        sweep -= kTurn;
    return sweep;
}

}  // namespace card_arcs
