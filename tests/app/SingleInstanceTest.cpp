#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/SingleInstance.h"
#include "tests/support/TestSupport.h"

namespace {

QString StatusPath(const char* name) {
    return QString::fromStdString((ruviri::test::ProgramFolder() / name).string());
}

QByteArray ReadStatus(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits until the status file holds the text.
bool WaitForStatus(const QString& path, const QByteArray& text, int timeoutMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (ReadStatus(path).contains(text)) {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

}  // namespace

// The processes inherit this test's fresh program folder, so they are instances of one program.
TEST(SingleInstance, ASecondInstanceMakesTheFirstQuitAndRunsOn) {
    const QString statuses[] = {StatusPath("first.status"), StatusPath("second.status"),
                                StatusPath("third.status")};
    QProcess instances[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        instances[i].start(SINGLE_INSTANCE_PROBE, {statuses[i]});
        ASSERT_TRUE(instances[i].waitForStarted());
        ASSERT_TRUE(WaitForStatus(statuses[i], "running")) << ReadStatus(statuses[i]).constData();
        if (i > 0) {
            // It ran only once the one before had ended: what that one writes at its close came
            // first.
            EXPECT_TRUE(ReadStatus(statuses[i - 1]).contains("closed"));
            // The one before has quit on its own, having closed normally.
            QProcess& before = instances[i - 1];
            ASSERT_TRUE(before.waitForFinished(15000));
            EXPECT_EQ(before.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(before.exitCode(), 0);
            EXPECT_TRUE(ReadStatus(statuses[i - 1]).contains("closed"));
        }
        // The new one runs on; the third proves that the second had taken the instance over.
        EXPECT_EQ(instances[i].state(), QProcess::Running);
    }
    instances[2].kill();
    instances[2].waitForFinished();
}

// When the operator of the running instance cancels its close (the save question), the new one
// says so and ends; the running one goes on and still holds the instance.
TEST(SingleInstance, ACancelledCloseEndsTheNewInstance) {
    const QString first = StatusPath("cancelling.status");
    const QString second = StatusPath("refused.status");
    QProcess running;
    running.start(SINGLE_INSTANCE_PROBE, {first, "cancel"});
    ASSERT_TRUE(running.waitForStarted());
    ASSERT_TRUE(WaitForStatus(first, "running"));
    QProcess later;
    later.start(SINGLE_INSTANCE_PROBE, {second});
    ASSERT_TRUE(later.waitForFinished(15000));
    EXPECT_EQ(later.exitCode(), 3);
    EXPECT_TRUE(ReadStatus(second).contains("ended"));
    EXPECT_FALSE(ReadStatus(second).contains("running"));
    EXPECT_TRUE(ReadStatus(first).contains("cancelled"));
    EXPECT_EQ(running.state(), QProcess::Running);
    running.kill();
    running.waitForFinished();
}

// A running instance that takes the request to close but never answers (hung: here it is this
// very thread, which does not run its event loop meanwhile) holds the new one only for the bounded
// wait; the new one then ends, and the running one keeps the instance.
TEST(SingleInstance, AHungRunningInstanceHoldsTheNewOneOnlyForTheBoundedWait) {
    CSingleInstance running;
    ASSERT_EQ(running.Acquire(0), CSingleInstance::Outcome::Alone) << running.GuardProblem().toStdString();
    CSingleInstance later;
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(later.Acquire(0, 600), CSingleInstance::Outcome::NoAnswer);
    EXPECT_GE(waited.elapsed(), 500);
    EXPECT_LT(waited.elapsed(), 5000);
    EXPECT_FALSE(later.HoldsLock());
    EXPECT_TRUE(running.HoldsLock());
    running.Release();
}

// The lock and the socket lie in the user's private runtime folder, not in the shared /tmp.
TEST(SingleInstance, LockAndSocketAreInThePrivateRuntimeFolder) {
    CSingleInstance instance([] { return true; });
    ASSERT_EQ(instance.Acquire(0), CSingleInstance::Outcome::Alone) << instance.GuardProblem().toStdString();
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    ASSERT_FALSE(runtime.isEmpty());
    EXPECT_EQ(QFileInfo(instance.LockPath()).absolutePath(), QDir(runtime).absolutePath());
    EXPECT_EQ(QFileInfo(instance.ServerName()).absolutePath(), QDir(runtime).absolutePath());
    EXPECT_NE(QDir(runtime).absolutePath(), QDir::tempPath());
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(runtime).constData(), &folder), 0);
    EXPECT_EQ(folder.st_uid, ::geteuid());
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    struct stat socket {};
    ASSERT_EQ(::lstat(QFile::encodeName(instance.ServerName()).constData(), &socket), 0);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_uid, ::geteuid());
    EXPECT_TRUE(instance.HoldsLock());
}

// A lock file or socket of another user in the place of ours is not used (nor removed): the
// instance starts without the guard and says why.
TEST(SingleInstance, ALockOrSocketOfAnotherUserIsRefused) {
    const QString lockPath = [] {
        CSingleInstance probe;
        probe.Acquire(0);
        return probe.LockPath();
    }();
    const QString socketPath =
        QFileInfo(lockPath).absolutePath() + "/" + QFileInfo(lockPath).completeBaseName() + ".socket";
    for (const QString& path : {lockPath, socketPath}) {
        SCOPED_TRACE(path.toStdString());
        QFile::remove(lockPath);
        QFile::remove(socketPath);
        {
            QFile planted(path);
            ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        }
        const QByteArray name = QFile::encodeName(path);
        if (::chown(name.constData(), 54321, 54321) != 0) {
            QFile::remove(path);
            GTEST_SKIP() << "files of another user cannot be made here";
        }
        CSingleInstance instance;
        EXPECT_EQ(instance.Acquire(0), CSingleInstance::Outcome::NoGuard);
        EXPECT_TRUE(instance.GuardProblem().contains("another user"))
            << instance.GuardProblem().toStdString();
        EXPECT_TRUE(instance.GuardProblem().contains(path)) << instance.GuardProblem().toStdString();
        EXPECT_FALSE(instance.HoldsLock());
        struct stat kept {};
        ASSERT_EQ(::lstat(name.constData(), &kept), 0);
        EXPECT_EQ(kept.st_uid, 54321u);
        QFile::remove(path);
    }
}

// The lines of a connection, split anywhere: each request is taken once, whole, and a line longer
// than any request drops the connection.
TEST(SingleInstance, RequestsAreTakenLineByLine) {
    const QByteArray hello = QByteArray("hello").toHex();
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 used;
        int closes;
        std::vector<QByteArray> blocks;
    } cases[] = {
        {"a close", "WM_CLOSE\n", 9, 1, {}},
        {"a close without its end waits", "WM_CLOSE", 0, 0, {}},
        {"a block then a close", "WM_COPYDATA " + hello + "\nWM_CLOSE\n", 32, 1, {"hello"}},
        {"unknown lines are passed over", "HELLO\nWM_CLOSEX\n", 16, 0, {}},
        {"a line too long",
         "WM_COPYDATA " + QByteArray(2 * CSingleInstance::kMaxCopyDataBytes + 60, 'a') + "\n",
         -1,
         0,
         {}},
        {"no end within the bound", QByteArray(2 * CSingleInstance::kMaxCopyDataBytes + 80, 'a'), -1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int closes = 0;
        std::vector<QByteArray> blocks;
        QByteArray reply;
        const qint64 used = CSingleInstance::TakeRequests(
            c.bytes, [&] { return ++closes == 1; }, [&](const QByteArray& block) { blocks.push_back(block); },
            reply);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(blocks, c.blocks);
        EXPECT_EQ(reply, c.closes > 0 ? QByteArray(CSingleInstance::kClosedReply) : QByteArray());
    }
    // A close the operator cancelled is answered so.
    QByteArray reply;
    CSingleInstance::TakeRequests(
        "WM_CLOSE\n", [] { return false; }, {}, reply);
    EXPECT_EQ(reply, CSingleInstance::kCancelledReply);
}
