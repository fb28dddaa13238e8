#!/usr/bin/env bash
# Builds the tests of the outside-file readers (test_io and what it links) with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "asan", folder build-asan/, apart from the normal build) and runs
# them; any sanitizer report fails the run. Ends with a line "sanitized: N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan >/dev/null
cmake --build --preset asan --target test_io
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
./build-asan/tests/test_io --gtest_brief=1 2>&1 | tee "$log" || status=$?
passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' "$log" | tail -n 1)
failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below:$/\1/p' "$log" | tail -n 1)
if [[ $status -ne 0 && -z "$failed" ]]; then
  failed=1  # stopped by a sanitizer report before the summary
fi
echo "sanitized: ${passed:-0} passed, ${failed:-0} failed"
exit "$status"
