#pragma once
// The machine parameters that a curve's path values (depths, cutter radius, cutting speed) are
// read from when the document builds curves or assigns them to a head.
class CNewMotionCard;
struct MachineParameters;

// The card's parameters, or the defaults, read only, while there is no card.
const MachineParameters& PathParams(const CNewMotionCard* card);
// Lowers the card's general total depth to the material thickness before the customised depths
// are read; the card keeps the lowered depth. Nothing without a card: the defaults' depth is not
// above their thickness.
void LowerTotalDepthToThickness(CNewMotionCard* card);
