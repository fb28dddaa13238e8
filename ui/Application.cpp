#include "ui/Application.h"

#include <QApplication>
#include <clocale>

#include "controls/ProgressDlgSink.h"
#include "dialogs/FileOptMsgbox.h"
#include "ui/MessageBoxQt.h"

namespace ruviri {

void InitApplicationProcess(QApplication& app) {
    std::setlocale(LC_NUMERIC, "C");
    app.setApplicationName("RuviRI");
    app.setOrganizationName("RuviRI");
    InstallQtMessageBox();
    // Long document operations below the windows show their progress in the progress dialog.
    InstallProgressDialog();
    // The document's one-line prompts open the prompt dialog.
    InstallFileOptPrompt();
}

}  // namespace ruviri
