#pragma once
// The narrow link from the path parameter dialog's tool button to the milling tool picker, which
// lives with the tool library windows. The picker's library installs it at start-up; tests install
// one that answers as scripted. While none is installed the button tells the operator that the tool
// library is not available yet and changes nothing.
#include <functional>

#include "machine/MillToolInfo.h"

class QWidget;

struct MillToolPick {
    enum class Result {
        Cancelled,      // the picker ended with Cancel: nothing changes
        ConfirmedNone,  // OK without a tool: the dialog's tool text is emptied
        Picked,         // OK with a tool
    };
    Result result = Result::Cancelled;
    CMillToolInfo tool;  // the picked tool when result is Picked
};

// Runs the picker modally over parent.
using MillToolPicker = std::function<MillToolPick(QWidget* parent)>;

// Installs the picker (an empty function uninstalls it); answers the one installed before.
MillToolPicker SetMillToolPicker(MillToolPicker picker);
const MillToolPicker& GetMillToolPicker();
