#pragma once
// The extend-length dialog as the document reaches it: a runner that the window layer installs at
// start-up (CDlgExtendLength of dialogs/), scripted in tests. Without a runner the dialog counts as
// cancelled. The last confirmed choice survives between uses in the three globals, which the
// dialog reads when it opens.
#include <functional>

struct ExtendLengthChoice {
    bool extendStart = false;
    bool extendEnd = false;
    double length = 0.0;  // mm; positive lengthens, negative shortens
};

// Fills the choice and answers true for OK.
using ExtendLengthRunner = std::function<bool(ExtendLengthChoice& choice)>;

// Installs the runner and returns the previous one.
ExtendLengthRunner SetExtendLengthRunner(ExtendLengthRunner runner);
// Runs the dialog; false when it was cancelled or there is none.
bool RunExtendLengthDialog(ExtendLengthChoice& choice);

extern double g_dLastExtendLength;  // 5.0 at program start
extern bool g_bLastExtendStart;
extern bool g_bLastExtendEnd;
