#pragma once
// Tuple operators.
#include "platform/halcon/HTuple.h"

namespace ruviri::halcon {

// Element by element the smaller of the two (tuples of one length, or one of them a single value);
// integers stay integers when both are.
void TupleMin2(const HTuple& tuple1, const HTuple& tuple2, HTuple* min);
// Degrees to radians, element by element.
void TupleRad(const HTuple& degrees, HTuple* radians);
// The index (from 0) of the first element equal to toFind's single value; −1 when none is equal.
void TupleFind(const HTuple& tuple, const HTuple& toFind, HTuple* index);

}  // namespace ruviri::halcon
