#pragma once
// Points the compound curve's machine-point settings reader at the live machine parameters of the
// motion card object and at the main height map's switch. Called with the other geometry readers
// at start-up (LinkGeometrySettings); null restores the defaults.
class CNewMotionCard;

void LinkMachinePointSettings(const CNewMotionCard* card);
