#pragma once
// The one link from the windows that ask for a milling tool (the tool edit box CEditX and the path
// parameter dialog's tool button) to the milling tool picker, a dialog of a higher layer that the
// program installs at start-up. Tests install one that answers as scripted.
#include <functional>

#include "machine/parameters/MillToolInfo.h"

class QWidget;

struct MillToolPick {
    enum class Result {
        Cancelled,      // the picker ended with Cancel or its close box
        ConfirmedNone,  // OK without a tool selected
        Picked,         // OK with a tool
    };
    Result result = Result::Cancelled;
    CMillToolInfo tool;  // the picked tool (type, name, diameter, speed) when result is Picked
};

// Runs the picker modally over parent. Installed and called on the user-interface thread only.
using MillToolPicker = std::function<MillToolPick(QWidget* parent)>;

// Installs the picker (an empty function uninstalls it); answers the one installed before.
MillToolPicker SetMillToolPicker(MillToolPicker picker);
const MillToolPicker& GetMillToolPicker();
