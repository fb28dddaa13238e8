#pragma once
// What the document asks of the main window: the panels it refreshes and the texts that worker
// threads show. The main frame of the window layer implements it and registers itself at
// start-up; until then, and in tests without one, every call does nothing.
#include "platform/mfc/String.h"

class IMainWindowLink {
public:
    virtual ~IMainWindowLink() = default;

    // The layer panel after the material thickness or the document changed.
    virtual void RefreshLayerPanel() = 0;
    // The file-tree panel's folder listing.
    virtual void RefreshFileTree() = 0;
    // The G-code panel's queue.
    virtual void RefreshGCodePanel() = 0;
    // A text for the operator from any thread (message 3025): the frame shows it on its own thread.
    virtual void PostText(const CString& text) = 0;
    // A new job: the five panes laid out in the client area less 1 pixel left, right and bottom
    // and 25 at the top, the one control hidden and the layout recalculated.
    virtual void LayoutPanesForNewJob() = 0;
};

// Registers the main window (null unregisters); the caller keeps ownership.
void SetMainWindowLink(IMainWindowLink* link);
// The registered main window, or null.
IMainWindowLink* GetMainWindowLink();
