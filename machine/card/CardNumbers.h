#pragma once
// How the card's routines number things: card 1 or 2 (coordinate system 1 or 2) as an index into
// the per-card arrays, a profile (axis) as its bit in the card's axis masks, and a head's tool
// type among a set of types.
#include <algorithm>
#include <initializer_list>

// Card 2 is index 1; every other card number stands for card 1.
inline int CardIndex(int card) {
    return card == 2 ? 1 : 0;
}

// The bit of profile 1, 2, ... in the card's update and stop masks.
inline long ProfileMask(short profile) {
    return 1L << (profile - 1);
}

// Whether the tool type is one of the types.
inline bool AnyToolOf(int tool, std::initializer_list<int> types) {
    return std::find(types.begin(), types.end(), tool) != types.end();
}
