#pragma once
// The path state and the geometric rules by which the blade records of a compound curve are
// placed: where the head stands so that an eccentric blade tip lies on a vertex, the turn between
// two directions, when a corner is sharp, and the overshoot before a lift and the lead-in after a
// plunge; and the working chain they are placed on. Angles are degrees, 0 along +x, counted
// counter-clockwise; lengths are millimetres.
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/math/Dot.h"
#include "geometry/records/PointSegment.h"

struct CCompoundCurve::BladePathState {
    double s = 0.0;        // distance along the working chain up to the current vertex
    bool started = false;  // a start record (code 1) was made
    double ex = 0.0;       // blade tip offset along the cutting direction
    double ey = 0.0;       // and across it
    bool hasOffset = false;
    double up = 0.0;    // overshoot past a corner before lifting
    double down = 0.0;  // lead-in before a corner after plunging
    bool hasComp = false;
    double largeAngle = 0.0;   // turns above it are made in the air
    bool doubleBlade = false;  // a second blade mirrored about the axis

    BladePathState(double offsetAlong, double offsetAcross, double upComp, double downComp, double limit,
                   bool twoBlades)
        : ex(offsetAlong),
          ey(offsetAcross),
          hasOffset(offsetAlong != 0.0 || offsetAcross != 0.0),
          up(upComp),
          down(downComp),
          hasComp(upComp != 0.0 || downComp != 0.0),
          largeAngle(limit),
          doubleBlade(twoBlades) {}
};

namespace blade_points {

using State = CCompoundCurve::BladePathState;

// A longer incoming segment than this turns sharply from kLongSegmentTurn degrees on.
constexpr double kLongSegment = 50.0;
constexpr double kLongSegmentTurn = 4.0;

// Direction of the segment from a to b, [0, 360).
double Direction(const CDot* a, const CDot* b);
// The turn between two directions, [0, 180].
double Turn(double alpha, double beta);
// T > LA, or a long incoming segment and a small but visible turn.
bool IsSharp(const State& state, double incomingLength, double turn);
// A new dot where the head stands so that the blade tip lies on v cutting in direction theta;
// with a double blade the dot's second pair holds the mirrored blade's position.
CDot* OffsetPosition(const State& state, const CDot* v, double theta);
// The mean of the offset positions for the two directions (second pairs averaged as well).
CDot* AveragedPosition(const State& state, const CDot* v, double alpha, double beta);
// Moves the first pair up mm ahead along theta (overshoot before a lift).
void AddLift(const State& state, CDot* dot, double theta);
// Moves the first pair down mm back along theta (lead-in after a plunge).
void SubtractPlunge(const State& state, CDot* dot, double theta);

// The working chain of a tool path: one new dot (z 0) per block end point, appended to chain; false
// and nothing appended when a block holds a point that is not a finite table position.
bool ChainFromBlocks(const std::vector<PointSegment*>& blocks, CDotArray& chain);
// Merges near-duplicates (within 0.001 mm in x and y of their predecessor) into the first of them.
void RemoveNearDuplicates(CDotArray& chain);
// Drops every record that repeats the one before it: same position, angle and code.
void RemoveRepeatedRecords(CCuttingPointArray& points);

}  // namespace blade_points
