#!/usr/bin/env bash
# Builds the document's and the views' test programs with ThreadSanitizer (preset "tsan", folder
# build-tsan/, apart from the normal build) and runs the tests of the document's worker threads: a
# large edit still running while its document is destroyed, the card's worker routines, the page
# split's guard, the drawing import that builds its curves on several threads, the main view
# drawing while a worker moves a large selection, the path list changing the path groups while
# another thread reads them under their lock and its edit finding its group while the list
# changes, the projection display's drawing thread against curve rebuilds, setting changes,
# repeated start and stop and the main view's drags, the settings dialogs' OK while a job's
# thread reads the machine parameters, the left pane swapping the card's hooks while a run
# calls them, the nesting run laying out on its worker while the task window's thread shows
# its progress and takes its Cancel, and the card release notice's listeners ending
# subscriptions from other threads while a release calls them.
# Any race report fails the run. Only these few tests run here: the rest of the program is covered
# by the normal and the address-sanitized runs, and the thread sanitizer slows every test down.
set -euo pipefail
cd "$(dirname "$0")/.."
filter='BackgroundOpsWorker.*:CardRelease.*:CardDocumentTask.*:SplitPagesTask.*:ImportResults.ALargeDrawing*'
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target test_app test_view test_toolpath_dialogs test_projection \
    test_projection_view test_dialogs test_ui test_nest_dialogs
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan-qt.supp"
QT_QPA_PLATFORM=offscreen ./build-tsan/tests/test_app --gtest_brief=1 --gtest_filter="$filter"
# The view's test draws with OpenGL: Mesa's software renderer on a virtual display.
xvfb-run -a -s "-screen 0 1600x1200x24" ./build-tsan/tests/test_view --gtest_brief=1 \
    --gtest_filter='MainViewBackgroundEdit.*'
QT_QPA_PLATFORM=offscreen ./build-tsan/tests/test_toolpath_dialogs --gtest_brief=1 \
    --gtest_filter='PathWindows.AReaderUnderTheLockNeverSeesAHalfChangedGroupList:PathWindows.TheEditFindsItsGroupWhereverItStandsAfterTheDialog'
QT_QPA_PLATFORM=offscreen ./build-tsan/tests/test_projection --gtest_brief=1 \
    --gtest_filter='ProjectionThread.*'
xvfb-run -a -s "-screen 0 1600x1200x24" ./build-tsan/tests/test_projection_view --gtest_brief=1 \
    --gtest_filter='ProjectionInMainView.TheDrawingThreadReadsTheDragAndWorkRectanglesAsCopies'
QT_QPA_PLATFORM=offscreen ./build-tsan/tests/test_dialogs --gtest_brief=1 \
    --gtest_filter='SettingsDuringARun.*'
# The pane's panels start Qt's own pool and D-Bus threads, whose hand-overs inside the
# uninstrumented Qt libraries would show as races: accesses made inside those libraries are left out.
TSAN_OPTIONS="$TSAN_OPTIONS:ignore_noninstrumented_modules=1" \
    xvfb-run -a -s "-screen 0 1600x1200x24" ./build-tsan/tests/test_ui --gtest_brief=1 \
    --gtest_filter='TabHost.ItsHookSwapsNeverLeaveARunWithoutTheHooks'
# The task window's previews draw with OpenGL in Qt's own threads: as for the pane above.
TSAN_OPTIONS="$TSAN_OPTIONS:ignore_noninstrumented_modules=1" \
    xvfb-run -a -s "-screen 0 1600x1200x24" ./build-tsan/tests/test_nest_dialogs --gtest_brief=1 \
    --gtest_filter='NestRunTest.*'
echo "thread-sanitized: passed"
