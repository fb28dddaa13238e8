#pragma once
// What the document and the application ask of the main drawing view. The view of the window
// layer derives from this class and joins the document's view list; the document finds it with
// GetView(RUNTIME_CLASS(CDocViewLink)). Everything here runs on the user-interface thread except
// the three Post calls, which any thread may make.
#include "platform/mfc/Document.h"
#include "platform/mfc/Rect.h"

class CDocViewLink : public CView {
    DECLARE_DYNAMIC(CDocViewLink)

public:
    // The client area in pixels (right and bottom of the client rectangle).
    virtual CSize GetClientSize() const = 0;
    // A point of the client area in screen coordinates; a view without a window keeps it as it is.
    virtual CPoint ClientToScreenPoint(CPoint point) const { return point; }
    // The display rotation in degrees: 0, 90, 180 or 270.
    virtual float GetRotation() const = 0;
    // The display rotation about each axis in degrees, and the fit of the table that also
    // clears the tilt; a view without them ignores them.
    virtual void SetViewRotation(float /*x*/, float /*y*/, float /*z*/) {}
    virtual void OnFitTable() {}
    // The view keeps the zoom and each pan as a double and as a float, always equal.
    virtual void SetZoomAndPan(double zoom, double panX, double panY) = 0;
    virtual double GetZoom() const = 0;
    virtual double GetPanX() const = 0;
    virtual double GetPanY() const = 0;
    // Invalidates the view.
    virtual void Redraw() = 0;

    // WM_VIEW_PROGRESS_BEGIN (busy: the progress dialog opens) and WM_VIEW_PROGRESS_END (it
    // closes), posted.
    virtual void PostBusy(bool busy) = 0;
    // WM_VIEW_PAGES_CHANGED: refill the page list of the job options panel, posted.
    virtual void PostRefillPageList() = 0;
    // The text of one pane of the main window's status bar; nothing without a status bar.
    virtual void SetStatusPaneText(int pane, const CString& text) = 0;

    // The interaction state of the document and view: 0 when no interactive operation runs.
    virtual int GetInteractionState() const = 0;
    virtual void SetInteractionState(int state) = 0;
    // Sets the four editing-mode values of a new or opened job to 1, 0, 0 and 6.
    virtual void ResetEditModes() = 0;

    // Keyboard services: the angle operation of the numeric keypad in interaction state 1;
    // whether the arrow keys move the selected curves (the view's curve-moving mode); the move and
    // rotation steps and the moves themselves; the second lock that holds Up and Down.
    virtual void AngleOperation(double degrees) = 0;
    virtual bool IsCurveMovingMode() const = 0;
    virtual double GetMoveStep() const = 0;
    virtual double GetRotationStep() const = 0;
    virtual void MoveSelection(double dx, double dy) = 0;
    virtual void RotateSelection(double degrees) = 0;
    virtual bool IsSecondLockSet() const = 0;

    // What the document's commands ask of the view: whether the curves of a cutter (0 to 4) are
    // shown (selection skips hidden cutters), and the end of free drawing (interaction state 1),
    // which deletes the entity under construction. A view without these shows every cutter.
    virtual bool IsCutterShown(int cutter) const;
    virtual void DiscardEntityUnderConstruction() {}

    // What the interaction commands prepare for the view's mouse work: the angle step of the
    // wheel rotation (degrees), the rotation centre of state 1 and the reference point of the
    // move of state 3 (mm), the repeat flag around a repeated operation, and the 90-degree turn
    // of the copies being placed (state 5). A view without them ignores them.
    virtual void SetRotateStep(double /*degrees*/) {}
    virtual void SetRotationCentre(double /*x*/, double /*y*/) {}
    virtual void SetMoveReference(double /*x*/, double /*y*/) {}
    virtual void SetRepeating(bool /*repeating*/) {}
    virtual void RotatePreviewCopies(double /*degrees*/) {}
    // The menu entries of further station k (0-based, number k + 2): two in the wait menu and
    // one in the curve menu; the removal takes the last station's entries off again.
    virtual void AddStationMenuItems(int /*station*/) {}
    virtual void RemoveStationMenuItems() {}
};
