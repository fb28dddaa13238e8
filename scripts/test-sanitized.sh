#!/usr/bin/env bash
# Builds test programs with AddressSanitizer and UndefinedBehaviorSanitizer (preset "asan", folder
# build-asan/, apart from the normal build) and runs them; any sanitizer report fails the run. Ends
# with a line "sanitized: N passed, N failed".
# The programs of the code below the windows (readers of outside files, parameter files, geometry
# engines, document and undo) run with leak detection. The OpenGL programs run on a virtual X
# display with leak detection off: Mesa's software driver unloads itself at exit and leaves blocks
# that only it could free, so a leak report there says nothing about our code; the geometry tests
# that need no OpenGL context run a second time with leak detection on.
# Left out: the simulated card, whose wall-clock and processor-time bounds do not hold under the
# sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
programs=(test_io test_platform_mfc test_platform_clipperx test_platform_nestkernel test_platform_halcon test_base
          test_machine test_partition test_slic3r test_toolpath test_app test_vision
          test_platform_excel test_fuzz_regressions test_collide_aabb test_nest_client test_platform_pdfconv)
# Programs of which only some suites run here, as gtest filters: the windows that show a language
# text through the checked formatter, each given a crafted text full of printf directives.
declare -A suite_filter=([test_dialogs]="ProjectorDialog.ACrafted*:SystemParameterDialog.ACrafted*"
                         [test_serial_dialog]="ModbusDialog.ACrafted*")
# Every test program made with "MAIN gl" belongs here.
gl_programs=(test_geometry test_view test_ui)
# The suites of the OpenGL programs that need no context, as gtest filters, for the leak check:
# every suite on an OpenGL fixture (GLDraw of tests/geometry/GeometryTestSupport.h) is left out.
declare -A leak_checked_filter=([test_geometry]="-Draw.*:CurveDraw.*")
cmake --preset asan >/dev/null
cmake --build --preset asan --target "${programs[@]}" "${!suite_filter[@]}" "${gl_programs[@]}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
leak_options="abort_on_error=1:detect_leaks=1"
gl_options="abort_on_error=1:detect_leaks=0"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
total_passed=0
total_failed=0
status=0

# run <label> <ASAN_OPTIONS> <command...>
run() {
  local label=$1 asan=$2
  shift 2
  local program_status=0
  ASAN_OPTIONS="$asan" "$@" --gtest_brief=1 >"$log" 2>&1 || program_status=$?
  local passed failed
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' "$log" | tail -n 1)
  failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below:$/\1/p' "$log" | tail -n 1)
  if [[ $program_status -ne 0 ]]; then
    cat "$log"
    [[ -z "$failed" ]] && failed=1  # stopped by a sanitizer report before the summary
    status=1
  fi
  echo "sanitized $label: ${passed:-0} passed, ${failed:-0} failed"
  total_passed=$((total_passed + ${passed:-0}))
  total_failed=$((total_failed + ${failed:-0}))
}

# Each program in a program folder of its own, as the test mains arrange.
for program in "${programs[@]}"; do
  QT_QPA_PLATFORM=offscreen run "$program" "$leak_options" ./build-asan/tests/"$program"
done
for program in "${!suite_filter[@]}"; do
  QT_QPA_PLATFORM=offscreen run "$program" "$leak_options" ./build-asan/tests/"$program" \
    --gtest_filter="${suite_filter[$program]}"
done
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
# The display server must not reset between two programs (see scripts/test.sh).
xvfb=(xvfb-run -a -s "-screen 0 1600x1200x24 -noreset")
# The window program's tests share one simulated card and its homing and run threads when they
# run in one process, so under the sanitizers' slower timing what one test leaves still ending can
# meet the next one's start. They run as CTest runs them in the normal build: each test in its own
# process, a few at a time. Left out, as a CTest pattern: the suites whose wall-clock bounds (the
# event loop never held, the progress never still, the edge detection's minute for its sheet) do
# not hold under the sanitizers.
declare -A per_test_exclude=([test_ui]="LargeImport.HundredThousandEntitiesKeepTheWindowAnswering|EdgeDetectionInTheWindow")
# run_per_test <label> <ASAN_OPTIONS> <folder of the program's tests> <CTest pattern left out>
run_per_test() {
  local label=$1 asan=$2 folder=$3 exclude=$4
  local program_status=0
  (cd "$folder" && ASAN_OPTIONS="$asan" "${xvfb[@]}" ctest -j "$(( ($(nproc) + 1) / 2 ))" \
    --output-on-failure -E "$exclude|_NOT_BUILT") >"$log" 2>&1 || program_status=$?
  local failed total
  failed=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1/p' "$log" | tail -n 1)
  total=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\2/p' "$log" | tail -n 1)
  if [[ $program_status -ne 0 || -z "$total" ]]; then
    cat "$log"
    [[ -z "$failed" || "$failed" -eq 0 ]] && failed=1
    status=1
  fi
  local passed=$(( ${total:-0} - ${failed:-0} ))
  echo "sanitized $label: $passed passed, ${failed:-0} failed"
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + ${failed:-0}))
}
for program in "${gl_programs[@]}"; do
  if [[ -n "${per_test_exclude[$program]:-}" ]]; then
    run_per_test "$program" "$gl_options" "./build-asan/tests/${program#test_}" "${per_test_exclude[$program]}"
  else
    run "$program" "$gl_options" "${xvfb[@]}" ./build-asan/tests/"$program"
  fi
  if [[ -n "${leak_checked_filter[$program]:-}" ]]; then
    run "$program (leak check)" "$leak_options" "${xvfb[@]}" ./build-asan/tests/"$program" \
      --gtest_filter="${leak_checked_filter[$program]}"
  fi
done
echo "sanitized: $total_passed passed, $total_failed failed"
exit "$status"
