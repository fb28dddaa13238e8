#pragma once
// One running instance per program folder. A second instance does not end: it asks the running
// one to close its main window, takes the instance lock over and starts normally. The lock is a
// lock file and the request goes over a local socket, both named after the instance key and the
// program folder, so separate installations (and test processes) do not see each other.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLockFile;
class QLocalServer;

class CSingleInstance : public QObject {
    Q_OBJECT

public:
    // closeRequested runs on this thread when a later instance asks this one to close.
    explicit CSingleInstance(std::function<void()> closeRequested, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // Takes the instance lock. When another instance holds it, asks that one to close and waits
    // up to waitMs for it to let go; start-up goes on even when it does not. Returns true when
    // another instance was running.
    bool Acquire(int waitMs = 10000);
    // Stops listening and gives the lock up.
    void Release();

    bool HoldsLock() const;
    const QString& ServerName() const { return m_strServerName; }

    // A data block of an outside program (the window message WM_COPYDATA of the original
    // platform), taken on this thread; the handler checks the block. Blocks travel as one line
    // "WM_COPYDATA <hex>"; a line longer than kMaxCopyDataBytes of data is dropped.
    void SetCopyDataHandler(std::function<void(const QByteArray&)> handler) {
        m_copyData = std::move(handler);
    }
    // Sends a block to the instance listening under the name; false when it cannot be reached.
    static bool SendCopyData(const QString& serverName, const QByteArray& block);
    static constexpr int kMaxCopyDataBytes = 4096;

    // The mutex name that identified the instance on the original platform.
    static constexpr const char* kInstanceKey =
        "0xbe8e2ce1, 0xdab5, 0x11d6, 0xad, 0xd0, 0x0, 0xe1, 0x4c, 0x73, 0xf4, 0xe9";

private:
    void Listen();
    void AskRunningInstanceToClose();
    void OnNewConnection();

    std::function<void()> m_closeRequested;
    std::function<void(const QByteArray&)> m_copyData;
    QString m_strLockPath;
    QString m_strServerName;
    std::unique_ptr<QLockFile> m_pLock;
    QLocalServer* m_pServer = nullptr;
};
