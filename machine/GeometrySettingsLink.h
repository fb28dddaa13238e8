#pragma once
// Points the geometry layer's parameter readers (the compound curve's settings and the arc
// slow-down bands) at the live machine parameter set of the motion card object, so an edited
// parameter takes effect at the next use. Called once at start-up, before worker threads run.
class CNewMotionCard;

void LinkGeometrySettings(const CNewMotionCard* card);
