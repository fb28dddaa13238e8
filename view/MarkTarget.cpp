/*
 * Keeps the mark point under a mutex and its visibility in an atomic, and runs the repaint hook on
 * the calling thread after each set.
 */
#include "view/MarkTarget.h"

#include <mutex>

std::atomic<bool> g_bShowMarkTarget{false};
std::function<void()> g_pfnRepaintMarkTarget;

namespace {
std::mutex g_markTargetMutex;
CPoint3D g_ptMarkTarget;

void Repaint() {
    if (g_pfnRepaintMarkTarget)
        g_pfnRepaintMarkTarget();
}
}  // namespace

void SetMarkTarget(const CPoint3D& point) {
    {
        // The lock ends before Repaint, so a hook that calls GetMarkTarget does not deadlock.
        std::lock_guard<std::mutex> lock(g_markTargetMutex);
        g_ptMarkTarget = CPoint3D(point.m_dX, point.m_dY, point.m_dZ);
    }
    Repaint();
}

CPoint3D GetMarkTarget() {
    std::lock_guard<std::mutex> lock(g_markTargetMutex);
    return CPoint3D(g_ptMarkTarget.m_dX, g_ptMarkTarget.m_dY, g_ptMarkTarget.m_dZ);
}

void ShowMarkTarget(bool show) {
    g_bShowMarkTarget = show;
    Repaint();
}
