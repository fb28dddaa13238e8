#pragma once
// The main view's mark target: the point the camera heads for while it seeks a mark, and whether
// the view shows it (a white point of size 20). The camera routines set both, on any thread, and
// the view repaints through the hook it fills in; an empty hook only keeps the values.
#include <atomic>
#include <functional>

#include "geometry/math/Point3D.h"

extern std::atomic<bool> g_bShowMarkTarget;
void SetMarkTarget(const CPoint3D& point);
CPoint3D GetMarkTarget();
void ShowMarkTarget(bool show);
extern std::function<void()> g_pfnRepaintMarkTarget;
