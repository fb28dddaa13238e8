#!/usr/bin/env bash
# Builds the tests of the outside-file readers (test_io and what it links) with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "asan", folder build-asan/, apart from the normal build) and runs
# them; any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan >/dev/null
cmake --build --preset asan --target test_io
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
./build-asan/tests/test_io --gtest_brief=1
