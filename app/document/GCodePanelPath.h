#pragma once
// The path of the G-code program that the job queue panel shows: its straight pieces and its box
// as centre and size. The panel fills it when it loads a program and owns the pieces; the
// document only moves them (CRuviRIDoc::MoveGCodePathTo) and the panel then refreshes
// (IMainWindowLink::RefreshGCodePanel).
#include <vector>

#include "io/GCodePath.h"

struct GCodePanelPath {
    std::vector<LineSegment*> segments;  // not owned
    double centerX = 0.0;
    double centerY = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// The one path of the panel; used on the user-interface thread.
extern GCodePanelPath g_GCodePanelPath;
