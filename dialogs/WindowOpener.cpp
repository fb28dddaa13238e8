#include "dialogs/WindowOpener.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <utility>

#include "dialogs/settings/DlgCutterParameter.h"
#include "dialogs/settings/PanelServices.h"
#include "machine/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"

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
    return false;
}

bool CWindowOpener::CreatePainterWindow() {
    return false;
}

void CWindowOpener::ShowPainterWindow() {}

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

ruviri::NestClientViewWindow& NestClientViewRunner() {
    static ruviri::NestClientViewWindow run;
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

QObject* CWindowOpener::RunNestClientView(QObject* view, CRuviRIDoc* document, CurveGroups& groups,
                                          const NestClientViewSteps& steps) {
    const ruviri::NestClientViewWindow& run = NestClientViewRunner();
    return run ? run(view, document, groups, steps) : nullptr;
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

void SetNestClientViewWindow(NestClientViewWindow run) {
    NestClientViewRunner() = std::move(run);
}

}  // namespace ruviri
