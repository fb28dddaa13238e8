#pragma once
// Points the geometry and tool-path layers' parameter readers (the compound curve's settings, the
// arc slow-down bands and the tool-path builders' settings) at the live machine parameter set of the motion
// card object, so an edited parameter takes effect at the next use. Called once at start-up, before worker
// threads run.
class CNewMotionCard;

void LinkGeometrySettings(const CNewMotionCard* card);
