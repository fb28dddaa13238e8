#pragma once

class QApplication;

namespace ruviri {

// Process-wide set-up that must follow the creation of the QApplication: Qt on Linux
// switches C's number formatting to the system locale, which would write "1,5" into
// parameter files, so numbers go back to the "C" locale here. Message boxes of the
// core code are shown as Qt message boxes on the calling thread, which becomes the
// user-interface thread.
void InitApplicationProcess(QApplication& app);

}  // namespace ruviri
