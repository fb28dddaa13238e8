#pragma once
// The one-line prompt through which document code asks the operator for a value. The window layer
// routes it to its prompt dialog at start-up, the way AfxMessageBox is routed; tests install a
// handler that answers as scripted. Without a handler every prompt is cancelled.
#include <functional>

#include "platform/mfc/String.h"

struct PromptAnswer {
    bool accepted = false;  // the operator pressed Enter (IDOK)
    CString text;           // what was typed; empty when nothing or when cancelled
};

// masked: typed characters show as stars and the dialog shows its own password prompt.
using PromptHandler = std::function<PromptAnswer(const CString& prompt, bool masked)>;

// Installs the handler and returns the previous one; an empty handler cancels every prompt.
PromptHandler SetPromptHandler(PromptHandler handler);

// Asks on the user-interface thread; the caller converts and checks the text.
PromptAnswer PromptForText(const CString& prompt, bool masked = false);

// The same with the text the entry holds when it opens. While the handler runs,
// PromptInitialText() gives that text (empty for the two-argument form), so the window layer's
// handler can put it into its entry without a change of the handler's signature.
PromptAnswer PromptForText(const CString& prompt, bool masked, const CString& initialText);
CString PromptInitialText();
