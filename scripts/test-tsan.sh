#!/usr/bin/env bash
# Builds the document's and the views' test programs with ThreadSanitizer (preset "tsan", folder
# build-tsan/, apart from the normal build) and runs the tests of the document's worker threads: a
# large edit still running while its document is destroyed, the card's worker routines, the page
# split's guard, the drawing import that builds its curves on several threads, the main view
# drawing while a worker moves a large selection, the path list changing the path groups while
# another thread reads them under their lock, and the projection display's drawing thread against
# curve rebuilds, setting changes and repeated start and stop.
# Any race report fails the run. Only these few tests run here: the rest of the program is covered
# by the normal and the address-sanitized runs, and the thread sanitizer slows every test down.
set -euo pipefail
cd "$(dirname "$0")/.."
filter='BackgroundOpsWorker.*:CardDocumentTask.*:SplitPagesTask.*:ImportResults.ALargeDrawing*'
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target test_app test_view test_toolpath_dialogs test_projection
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan-qt.supp"
QT_QPA_PLATFORM=offscreen ./build-tsan/tests/test_app --gtest_brief=1 --gtest_filter="$filter"
# The view's test draws with OpenGL: Mesa's software renderer on a virtual display.
xvfb-run -a -s "-screen 0 1600x1200x24" ./build-tsan/tests/test_view --gtest_brief=1 \
    --gtest_filter='MainViewBackgroundEdit.*'
QT_QPA_PLATFORM=offscreen ./build-tsan/tests/test_toolpath_dialogs --gtest_brief=1 \
    --gtest_filter='PathWindows.AReaderUnderTheLockNeverSeesAHalfChangedGroupList'
QT_QPA_PLATFORM=offscreen ./build-tsan/tests/test_projection --gtest_brief=1 \
    --gtest_filter='ProjectionThread.*'
echo "thread-sanitized: passed"
