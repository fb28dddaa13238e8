#pragma once
// One running instance per program folder. A second instance asks the running one to close its
// main window; when that closed, it waits until the running one has ended (its lock released) and
// then starts, so that it reads the parameter files only after the first has written them at its
// close. When the operator of the running one cancelled the close, the second one ends.
// The lock file and the socket lie in the user's private runtime folder (mode 0700), named after
// the instance key and the program folder, so separate installations (and test processes) do not
// see each other, and another user can neither take the names first nor receive the requests.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLockFile;
class QLocalServer;
class QLocalSocket;

class CSingleInstance : public QObject {
    Q_OBJECT

public:
    // closeRequested runs on this thread when a later instance asks this one to close; it returns
    // whether the main window closed (false: the operator cancelled the close). Without one a
    // request quits the application's event loop.
    explicit CSingleInstance(std::function<bool()> closeRequested = {}, QObject* parent = nullptr);
    ~CSingleInstance() override;

    void SetCloseRequested(std::function<bool()> closeRequested) {
        m_closeRequested = std::move(closeRequested);
    }

    enum class Outcome {
        Alone,        // no other instance was running
        TookOver,     // another one ran, closed and ended
        OtherStayed,  // another one runs on (its close was cancelled, or it did not end): end this one
        NoGuard,      // the private runtime folder or the names in it cannot be used: no guard
        NoAnswer,     // another one holds the lock but gave no answer in time (hung): end this one
    };
    // Takes the instance lock. When another instance holds it, asks that one to close and waits up
    // to answerWaitMs for its answer (its operator may be answering a save question, but a hung
    // instance must not hang this one without a window); when it answers that its window closed,
    // waits up to endWaitMs for it to let the lock go.
    static constexpr int kAnswerWaitMs = 120000;
    Outcome Acquire(int endWaitMs = 60000, int answerWaitMs = kAnswerWaitMs);
    // Stops listening and gives the lock up.
    void Release();

    bool HoldsLock() const;
    const QString& ServerName() const { return m_strServerName; }
    const QString& LockPath() const { return m_strLockPath; }
    // Why the last Acquire gave NoGuard, naming the folder or file.
    const QString& GuardProblem() const { return m_strProblem; }

    // A data block of an outside program (the window message WM_COPYDATA of the original
    // platform), taken on this thread; the handler checks the block. Blocks travel as one line
    // "WM_COPYDATA <hex>"; a line longer than kMaxCopyDataBytes of data is dropped.
    void SetCopyDataHandler(std::function<void(const QByteArray&)> handler) {
        m_copyData = std::move(handler);
    }
    // Sends a block to the instance listening under the name; false when it cannot be reached.
    static bool SendCopyData(const QString& serverName, const QByteArray& block);
    static constexpr int kMaxCopyDataBytes = 4096;

    // The requests a connection may carry and the answers to a close request.
    static constexpr char kCloseRequest[] = "WM_CLOSE\n";
    static constexpr char kClosedReply[] = "CLOSED\n";
    static constexpr char kCancelledReply[] = "CANCELLED\n";

    // Takes the lines of one connection's bytes, in order: a close request runs onClose and its
    // answer is appended to reply; a data block runs onCopyData. Returns how many bytes were used
    // (a line without its end stays for later); -1 when the bytes cannot be a request (a line
    // longer than any request), and the connection is to be dropped.
    static qint64 TakeRequests(const QByteArray& bytes, const std::function<bool()>& onClose,
                               const std::function<void(const QByteArray&)>& onCopyData, QByteArray& reply);

    // The mutex name that identified the instance on the original platform.
    static constexpr const char* kInstanceKey =
        "0xbe8e2ce1, 0xdab5, 0x11d6, 0xad, 0xd0, 0x0, 0xe1, 0x4c, 0x73, 0xf4, 0xe9";

private:
    bool PrepareNames();
    enum class Answer { Closed, Cancelled, Unreachable, NoAnswer };
    void Listen();
    // The running instance's answer: true when its window closed, false when it stayed or did
    // not answer.
    Answer AskRunningInstanceToClose(int answerWaitMs);
    void OnNewConnection();
    bool CloseRequested();

    std::function<bool()> m_closeRequested;
    std::function<void(const QByteArray&)> m_copyData;
    QString m_strLockPath;
    QString m_strServerName;
    QString m_strProblem;
    std::unique_ptr<QLockFile> m_pLock;
    QLocalServer* m_pServer = nullptr;
};
