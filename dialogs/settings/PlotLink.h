#pragma once
// The process side of the plot program link: which running plot program may be ended, and the
// connection over which commands go to it and its status blocks come back (the frames of
// dialogs/settings/PlotLinkProtocol.h).
#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

class QLocalSocket;
class QWidget;

namespace plotlink {

// True when the process runs as this user and its executable is the file at programPath (both
// resolved), so that ending it cannot end another user's program or another program of the same
// name.
bool IsOwnPlotProcess(int processId, const QString& programPath);
// Ends the process when IsOwnPlotProcess allows it and waits up to waitMs for it to go; true when
// it has gone. A refused or failed end is logged.
bool EndPlotProcess(int processId, const QString& programPath, int waitMs = 3000);
// True while the process exists (a process that has ended but is not reaped yet counts as gone).
bool ProcessExists(int processId);

// Runs wait on a thread of its own while the user-interface thread goes on with its events, so
// that the window paints and answers meanwhile (WaitInTheWindow). Returns what wait returned;
// false when cancelled is set. Off the user-interface thread, or without an application, wait
// simply runs. wait must not touch the widgets. A cancel returns once wait has looked at
// cancelled and returned: a wait that does not look at it holds the window until it ends.
bool WaitBesideTheWindow(const std::function<bool(const std::atomic<bool>& cancelled)>& wait,
                         const QString& text, QWidget* parent, const QObject* owner = nullptr);
// Calls over() on the user-interface thread every few milliseconds, with the window's events
// going between the calls, until it returns true; a wait that lasts shows a progress window over
// parent with the text and a Cancel button. False when the Cancel ended the wait, or owner (when
// given) went meanwhile, or the program quits.
bool WaitInTheWindow(const std::function<bool()>& over, const QString& text, QWidget* parent,
                     const QObject* owner = nullptr);
// The progress window's text: the plot program is waited for.
inline constexpr int kTextWaitingForProgram = 2980;
// The progress window's delay before it shows.
inline constexpr int kWaitWindowDelayMs = 300;

}  // namespace plotlink

class CPlotLinkChannel : public QObject {
    Q_OBJECT
public:
    // Takes every status block that the plot program sends, on the user-interface thread.
    using StatusHandler = std::function<void(const QByteArray& block)>;

    explicit CPlotLinkChannel(QObject* parent = nullptr);
    ~CPlotLinkChannel() override;

    void SetStatusHandler(StatusHandler handler) { m_status = std::move(handler); }
    // Connects to the plot program with that process id, trying until waitMs have passed (the
    // program may open its socket only after its window); true when connected. The tries run
    // beside the window (WaitBesideTheWindow, its progress window over parent), and a cancel ends them.
    bool Connect(qint64 processId, int waitMs = 3000, QWidget* parent = nullptr);
    void Disconnect();
    bool IsConnected() const;
    qint64 ProcessId() const { return m_processId; }
    // Sends one frame and waits until it has been written; false when it could not be.
    bool Send(std::int32_t message, const QByteArray& data = {});

private:
    void OnReadyRead();

    QLocalSocket* m_pSocket = nullptr;
    QByteArray m_buffer;
    StatusHandler m_status;
    qint64 m_processId = 0;
};
