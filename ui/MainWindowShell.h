#pragma once
// The program's main window as the program runs it: the main frame with its view, the application
// with its one document and the simulated or real card's run commands, the key filter, and the
// links between them. The program's main function and the tests of the operator's road build the
// same one.
#include <QStringList>
#include <memory>

#include "app/AppKeyFilter.h"
#include "app/RuviRIApp.h"
#include "app/SingleInstance.h"
#include "ui/MainFrame.h"

class QTimer;


class CMainWindowShell {
public:
    CMainWindowShell();
    ~CMainWindowShell();
    CMainWindowShell(const CMainWindowShell&) = delete;
    CMainWindowShell& operator=(const CMainWindowShell&) = delete;

    // The application's start-up with this frame; then, once the event loop runs, the first
    // file of the arguments (after the program's name) is opened as File > Open opens a file.
    // The program hands over the instance lock it took before reading any file; without one the
    // application takes it itself. False when the new job cannot be started.
    bool Start(const QStringList& arguments, std::unique_ptr<CSingleInstance> instance = nullptr);
    // Opens a file named on the command line, with File > Open's messages.
    void OpenCommandLineFile(const QString& path);
    // Gives the instance lock up.
    void Exit();

    CMainFrame& Frame() { return m_frame; }
    CRuviRIApp& App() { return m_app; }
    CRuviRIDoc* Document() const { return m_app.GetDocument(); }

private:
    CMainFrame m_frame;
    CRuviRIApp m_app;
    std::unique_ptr<CAppKeyFilter> m_pKeyFilter;
    QTimer* m_pStatusTimer = nullptr;
};
