#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "tests/support/TestSupport.h"

// Tests of windows and views need one QApplication for the whole process. The
// platform (offscreen or xcb under xvfb-run) comes from QT_QPA_PLATFORM, set per
// test program by the build.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ruviri::test::InitTestProcess();
    QApplication app(argc, argv);
    // Qt switches C's number formatting to the system locale; files must not depend on it.
    std::setlocale(LC_NUMERIC, "C");
    const int result = RUN_ALL_TESTS();
    ruviri::test::CleanupTestProcess();
    return result;
}
