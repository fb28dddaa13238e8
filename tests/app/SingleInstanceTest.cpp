#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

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

// Both processes inherit this test's fresh program folder, so they are instances of one program.
TEST(SingleInstance, ASecondInstanceMakesTheFirstQuitAndRunsOn) {
    const QString first = StatusPath("first.status");
    const QString second = StatusPath("second.status");
    QProcess a;
    a.start(SINGLE_INSTANCE_PROBE, {first});
    ASSERT_TRUE(a.waitForStarted());
    ASSERT_TRUE(WaitForStatus(first, "running other=0 lock=1")) << ReadStatus(first).constData();

    QProcess b;
    b.start(SINGLE_INSTANCE_PROBE, {second});
    ASSERT_TRUE(b.waitForStarted());
    ASSERT_TRUE(a.waitForFinished(15000));
    EXPECT_EQ(a.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_TRUE(ReadStatus(first).contains("closed"));

    ASSERT_TRUE(WaitForStatus(second, "running other=1 lock=1")) << ReadStatus(second).constData();
    EXPECT_EQ(b.state(), QProcess::Running);
    b.kill();
    b.waitForFinished();
}
