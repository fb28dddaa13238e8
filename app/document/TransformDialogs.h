#pragma once
// The four transform dialogs of the curve menu (move, rotate, mirror, offset) as the document's
// commands run them. The dialogs live in the dialogs library above this one, which installs their
// runner at start-up; without one every dialog counts as cancelled and the command changes
// nothing.
#include <functional>

class CRuviRIDoc;

enum class TransformDialogKind { Move, Rotate, Mirror, Offset };

// What a dialog confirmed: the move in the display unit, the angle in degrees, the mirror axis
// (0 vertical, 1 horizontal, 2 centre point), the offset side (0 right, 1 left) and distance in
// the display unit.
struct TransformDialogValues {
    double moveX = 0.0;
    double moveY = 0.0;
    double angle = 0.0;
    int mirrorAxis = 0;
    int offsetSide = 0;
    double offsetDistance = 0.0;
};

// Runs the dialog modally on the document's preview copies: IDOK with the values, else IDCANCEL
// (also after the dialog's Copy, which hands the copies to the job itself).
using TransformDialogRunner =
    std::function<int(CRuviRIDoc& doc, TransformDialogKind kind, TransformDialogValues& values)>;

// Installs the runner and returns the one it replaces; an empty function removes it.
TransformDialogRunner SetTransformDialogRunner(TransformDialogRunner runner);
int RunTransformDialog(CRuviRIDoc& doc, TransformDialogKind kind, TransformDialogValues& values);
