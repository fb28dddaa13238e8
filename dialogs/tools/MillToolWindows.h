#pragma once
// The entries through which other windows open the milling tool windows: the path bar's tool
// library (2122) and tool magazine (2124) buttons, and the milling tool picker behind CEditX and
// the path parameter dialog's tool button (MillToolPicker.h), installed at start-up.
#include "controls/MillToolPicker.h"

class CNewMotionCard;
class QWidget;

// Each modal over parent on the card; nothing opens without one.
void RunToolLibraryDialog(QWidget* parent, CNewMotionCard* card);
void RunMillToolLibraryDialog(QWidget* parent, CNewMotionCard* card);
// The tool picker, as the picker link answers it.
MillToolPick RunMillToolPicker(QWidget* parent, CNewMotionCard* card);

namespace ruviri {
// Installs RunMillToolPicker on the program's card as the one milling tool picker: the edit boxes
// that ask for a tool hold no card.
void InstallMillToolPicker();
}  // namespace ruviri
