#pragma once
// The document's command table: every menu, accelerator and context-menu command that edits the
// job is a handler of CRuviRIDoc bound here to its command number, in one place, so the main
// frame's menus bind them by number and tests call them without a menu. A new command family adds
// its rows to the table in DocCommands.cpp and its handlers in a DocCommands*.cpp file of its own.
#include <vector>

#include "platform/mfc/Types.h"

class CRuviRIDoc;

struct DocCommandEntry {
    UINT id;
    void (CRuviRIDoc::*handler)();
    // The menu item's enabled state; null when the command is always enabled.
    bool (CRuviRIDoc::*enabled)() const = nullptr;
};

class CCompoundCurve;
class CCurveGroup;

// The cutter number and the cutting settings (the values of a curve type record) that a curve
// passes on to the curves made from it.
void CopyCuttingSettings(const CCompoundCurve& from, CCompoundCurve& to);
// The page that holds the curve; null when none does.
CCurveGroup* PageOfCurve(const std::vector<CCurveGroup*>& pages, const CCompoundCurve* curve);

// Every bound command, in number order within each family.
const std::vector<DocCommandEntry>& DocCommandTable();
// The entry of the number, or null.
const DocCommandEntry* FindDocCommand(UINT id);

// The interactive operations of the view that the commands start and end (the state itself is
// the view's, CDocViewLink::GetInteractionState).
enum DocEditState : int {
    kEditStateNone = 0,
    kEditStateDrawing = 1,
    kEditStatePendingPick = 2,
    kEditStateMovingSelection = 3,
    kEditStatePlacingCopies = 4,
    kEditStatePlacingRotated = 5,
    kEditStateStartPoint = 6,
    kEditStateMoveToOrigin = 7,
    kEditStatePicking = 9,
    kEditStateVertexEdit = 10,
    kEditStateCodeTeeth = 12,
    kEditStateCutAtPoint = 13,
};
// The kind of the last interactive operation: the state's value when a command starts one, 14
// after a group and 15 after an ungroup.
extern int g_nEditKind;
// While set the view draws the document's preview copies (m_arrPreviewCurves).
extern int g_bShowPreview;
// While set, select-all keeps the selected compound curves in m_arrSelCurvesCopy.
extern int g_bKeepSelCopy;

// The language texts of the selection tests' messages.
inline constexpr int kChooseOneCurve = 3179;
inline constexpr int kChooseTwoCurves = 3180;
inline constexpr int kChooseCompoundCurve = 3181;
