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
