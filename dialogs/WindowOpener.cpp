#include "dialogs/WindowOpener.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <utility>

#include "dialogs/settings/DlgCutterParameter.h"
#include "dialogs/settings/PanelServices.h"
#include "machine/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "serial/dialog/DlgSerialCtrl.h"

CWindowOpener::CWindowOpener(DesktopOpener openUrl) : m_openUrl(std::move(openUrl)) {
    if (!m_openUrl) {
        m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    }
}

CWindowOpener::~CWindowOpener() {
    // A command after the opener's end must not reach it.
    if (GetWindowOpener() == this) {
        SetWindowOpener(nullptr);
    }
}

bool CWindowOpener::HasPainterWindow() const {
    return ruviri::CoderWindow() != nullptr;
}

bool CWindowOpener::CreatePainterWindow() {
    return ruviri::CreateCoderWindow(g_pMotionCard) != nullptr;
}

void CWindowOpener::ShowPainterWindow() {
    if (CDlgSerialCtrl* window = ruviri::CoderWindow()) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

int CWindowOpener::RunCutterParameterDialog() {
    if (g_pMotionCard == nullptr) {
        return IDCANCEL;
    }
    CDlgCutterParameter dialog(QApplication::activeWindow(), g_pMotionCard);
    const int result = static_cast<int>(dialog.DoModal());
    if (result == IDOK) {
        panel::RefreshHeadList();
    }
    return result;
}

bool CWindowOpener::RunLargeMachineSettings() {
    return false;
}

bool CWindowOpener::ShowPlotSettings() {
    return false;
}

namespace {
std::function<int()>& CircleFitWindow() {
    static std::function<int()> run;
    return run;
}

ruviri::NestTaskWindow& NestTaskWindowRunner() {
    static ruviri::NestTaskWindow run;
    return run;
}
}  // namespace

int CWindowOpener::RunCircleFitDialog() {
    const std::function<int()>& run = CircleFitWindow();
    return run ? run() : IDCANCEL;
}

bool CWindowOpener::OpenWithDesktop(const CString& path) {
    const QString file = QString::fromUtf8(path.GetString());
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        return false;
    }
    // A file URL, never a command line: the path's characters cannot become arguments or a
    // second command, and "#" or "?" in a name stay part of it.
    return m_openUrl(QUrl::fromLocalFile(file));
}

QObject* CWindowOpener::RunNestTaskDialog(QObject* dialog, CurveGroups& partGroups,
                                          CurveGroups& sheetGroups) {
    const ruviri::NestTaskWindow& run = NestTaskWindowRunner();
    return run ? run(dialog, partGroups, sheetGroups) : nullptr;
}

namespace ruviri {

void InstallWindowOpener() {
    static CWindowOpener opener;
    SetWindowOpener(&opener);
}

void SetCircleFitWindow(std::function<int()> run) {
    CircleFitWindow() = std::move(run);
}

void SetNestTaskWindow(NestTaskWindow run) {
    NestTaskWindowRunner() = std::move(run);
}

}  // namespace ruviri
