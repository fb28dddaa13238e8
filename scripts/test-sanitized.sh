#!/usr/bin/env bash
# Builds the test programs of the code below the windows (readers of outside files, parameter
# files, geometry engines, document and undo) with AddressSanitizer and UndefinedBehaviorSanitizer
# (preset "asan", folder build-asan/, apart from the normal build) and runs them; any sanitizer
# report fails the run. Ends with a line "sanitized: N passed, N failed".
# Left out: the OpenGL programs (Mesa's driver needs preloading, see tests/lsan.supp) and the
# simulated card, whose wall-clock and processor-time bounds do not hold under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
programs=(test_io test_platform_mfc test_platform_clipperx test_platform_nestkernel test_base
          test_machine test_partition test_slic3r test_toolpath test_app
          test_platform_excel test_fuzz_regressions)
cmake --preset asan >/dev/null
cmake --build --preset asan --target "${programs[@]}"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export QT_QPA_PLATFORM=offscreen
log=$(mktemp)
trap 'rm -f "$log"' EXIT
total_passed=0
total_failed=0
status=0
for program in "${programs[@]}"; do
  # Each program in a program folder of its own, as the test mains arrange.
  program_status=0
  ./build-asan/tests/"$program" --gtest_brief=1 >"$log" 2>&1 || program_status=$?
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' "$log" | tail -n 1)
  failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below:$/\1/p' "$log" | tail -n 1)
  if [[ $program_status -ne 0 ]]; then
    cat "$log"
    [[ -z "$failed" ]] && failed=1  # stopped by a sanitizer report before the summary
    status=1
  fi
  echo "sanitized $program: ${passed:-0} passed, ${failed:-0} failed"
  total_passed=$((total_passed + ${passed:-0}))
  total_failed=$((total_failed + ${failed:-0}))
done
echo "sanitized: $total_passed passed, $total_failed failed"
exit "$status"
