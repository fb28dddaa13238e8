#pragma once
// The card configuration file of the simulated card (GT_LoadConfig).
//
// A file of ours starts with the marker line "ruviri-simulated-card 1" (blank lines and lines
// starting with # may stand before it). A file without the marker is taken as a real
// installation's file: the defaults are kept and the load succeeds, so it never blocks start-up.
// In a file of ours a line that cannot be read makes the load fail (1) and nothing is applied.
//
// One statement a line, words separated by blanks, # starts a comment:
//   scale <profile> <pulses per unit>      the unit of this profile's values below (default 1)
//   position <profile> <value>             where the axis stands
//   home <profile> <from> <to>             home switch band
//   limits <profile> <negative> <positive> hardware limit zones: at or below / at or above; "-" none
//   encoder <profile> <ratio>              encoder pulses per profile pulse
//   switch <bank> <input> <profile> <min> <max> [<profile> <min> <max> ...]
//                                          input active while every profile lies in its range
//   follower <bank> <input> <bank> <output> <delay ms> [inverted]
//   estop <general input>                  the emergency-stop button's input
//   adc <channel> <volts>                  fixed reading
//   sensor <channel> <x profile> <y profile> <z profile or 0> <offset x> <offset y> <height> <z sign>
//                                          the distance sensor; lengths in mm, positions by the
//                                          profiles' scales taken as pulses per mm
//   plane <z0> <slope x> <slope y>         the table plane, mm
//   material <min x> <min y> <max x> <max y> <thickness>   mm
//   noise <channel> <sigma volts> <seed>
//   table <width> <height>                 mm, for the reader only
// Banks: "di" for the general inputs, "do" for the general outputs, "ext0" to "ext3" for the
// extended module. Input and output numbers 1 to 16; profiles 1 to 10.
//
// The extended module's file (GT_LoadExtConfig) is accepted when it can be read; one of ours
// (marker "ruviri-simulated-extension 1") may say "modules <1 to 4>".
#include <string>

namespace ruviri::gts {

inline constexpr const char* kCardConfigMarker = "ruviri-simulated-card 1";
inline constexpr const char* kExtConfigMarker = "ruviri-simulated-extension 1";

}  // namespace ruviri::gts
