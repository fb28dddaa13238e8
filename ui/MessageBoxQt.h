#pragma once
#include "platform/mfc/Types.h"

class QWidget;

namespace ruviri {

// Shows an AfxMessageBox as a QMessageBox: the MB_ button set becomes Qt's buttons, the
// icon its icon, the default button its default, and the button pressed its ID result.
int ShowQtMessageBox(const char* text, UINT flags, QWidget* parent = nullptr);

// Routes AfxMessageBox to ShowQtMessageBox on the calling (user-interface) thread; a box
// asked for on a worker thread is shown on this thread while the worker waits for the answer.
void InstallQtMessageBox();

}  // namespace ruviri
