#pragma once
// What the card's registration before a run asks of the head camera window and of the
// reverse-side capture window, both above this layer: the camera layer fills the hooks in at
// start-up. Every hook is called on the cutting thread; the windows do their showing on their
// own thread. Unset hooks: there is no camera window (a registration that needs one fails).
#include <functional>
#include <vector>

#include "geometry/math/Dot.h"
#include "geometry/math/Point3D.h"

namespace ruviri {

struct CardRegistrationHooks {
    // --- The head camera window ---
    // Starts the capture, shows the window over the others and clears its confirm and cancel
    // flags; false when there is no camera window.
    std::function<bool()> showCamera;
    // The window leaves the top and hides.
    std::function<void()> hideCamera;
    // The operator's answer while the camera is placed by hand: 1 confirmed, -1 cancelled (the
    // flag is cleared), 0 nothing yet.
    std::function<int()> pollCamera;
    // The camera's working speed factor: the default one, and the one of a ratio mode.
    std::function<void()> resetRatio;
    std::function<void(double mode)> setRatio;
    // The page's first expected mark, the first mark found on page 1 (kept by the camera), and
    // the reference position of the camera; false when the camera holds none.
    std::function<bool(CPoint3D& point)> expectedFirstMark;
    std::function<bool(CPoint3D& point)> storedFirstMark;
    std::function<bool(CPoint3D& point)> referencePosition;
    // One look for the mark where the camera stands, centring on it: true when found.
    std::function<bool()> searchStep;
    // The camera sees a mark (or the operator took the position as one).
    std::function<bool()> marksFound;
    // Forgets the marks found before a move.
    std::function<void()> resetMarks;
    // Collects the page's expected marks (mode 1: for the job dispatcher).
    std::function<bool(int mode)> prepareMarks;
    // Finds the marks (or reuses the ones found when reuse is set and they fit), fits the
    // expected-to-found transform (option: the test fit), maps the run's corner points through it
    // (one that cannot be mapped fails) and maps the job.
    std::function<bool(bool reuse, bool option, std::vector<CDot>& corners)> evaluateMarks;
    // The job's drawn coordinates back after the cut, when the run mapped them.
    std::function<void()> restoreJob;

    // --- The sheet-edge capture for reverse-side cutting ---
    // The edge points of a side (false: not three points captured).
    std::function<bool(bool reverse)> captureSheetEdges;
    // The front-to-reverse transform fitted and applied to the job.
    std::function<bool()> fitAndApplyReverse;
    // The job's drawn coordinates kept, and the front points computed from the corner (x, y).
    std::function<bool(double x, double y)> setReverseReference;
    // The sheet corner of the front points.
    std::function<bool(CDot& corner)> sheetCorner;
    // The front points were computed, not captured: cleared by the run.
    std::function<void()> clearComputedFront;

    // --- The capture window of the run ---
    // Picks the side's picture, shows the window over the others and clears its flags; false when
    // there is no capture window.
    std::function<bool(bool reverse)> showCapturePanel;
    // 1 confirmed, -1 cancelled (the flag is cleared either way), 0 nothing yet.
    std::function<int()> pollCapturePanel;
    std::function<void()> closeCapturePanel;
};

// Installs the hooks and returns the previous ones; call while no run is going.
CardRegistrationHooks SetCardRegistrationHooks(CardRegistrationHooks hooks);
const CardRegistrationHooks& GetCardRegistrationHooks();

}  // namespace ruviri
