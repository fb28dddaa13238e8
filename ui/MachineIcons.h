#pragma once
// The machine control panels' icons, drawn in code: the icon resources of the original panels
// are not available, so each resource number gets a simple pictogram of what its button does.
#include <QColor>
#include <QIcon>

// The icon of a resource number at the size (square, pixels); an unknown number gives a framed
// question mark.
QIcon MachineIcon(int resource, int size = 40);

// The bottom strip's projection box has no icon resource of its own: this number, which no
// resource takes, draws a projector casting its light.
constexpr int kProjectionIcon = -1786;
