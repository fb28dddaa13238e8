#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz", folder build-fuzz/) and runs each for a while.
#   scripts/fuzz.sh [target|all] [seconds per target]     (defaults: all, 20)
# Each target starts from its seeds (tests/fuzz/corpus/<target>/) and the inputs it gathered in
# earlier runs (build-fuzz/fuzz-work/<target>/corpus/), with its dictionary, -timeout=5 (30 for the cutting-curve reader) and
# -rss_limit_mb=2048; an input is reported slow only beyond its time limit (libFuzzer's own 10 s
# would count a large job that the cutting-curve reader may take 30 s on as a finding).
# Findings (crash, timeout, leak, out-of-memory inputs) land in
# build-fuzz/fuzz-work/<target>/findings/; minimise one with
#   build-fuzz/fuzz/fuzz_<target> -minimize_crash=1 -runs=100000 <finding>
# and keep it in tests/fuzz/regressions/<target>/. Prints executions, coverage and findings per
# target; fails when a target not listed in tests/fuzz/known-faults.txt has a finding. A listed
# target runs in libFuzzer's fork mode, which goes on past its known fault, and its findings are
# listed without failing. FUZZ_JOBS (default 4) targets run at a time; FUZZ_BUILD_JOBS (default:
# the processor count) compile jobs build them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
wanted="${1:-all}"
seconds="${2:-20}"
jobs="${FUZZ_JOBS:-4}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target ruviri_fuzz -j "${FUZZ_BUILD_JOBS:-$(nproc 2>/dev/null || echo 4)}"

# The longest input worth mutating, per format.
max_len() {
  case "$1" in
    machine_parameters) echo 131072 ;;
    archive | job_file | ini_file | language_file | shx_text | workbook) echo 65536 ;;
    image_size) echo 4096 ;;
    *) echo 16384 ;;
  esac
}

# The longest one input may take. The cutting-curve reader may build up to ten million points
# (a large job); under the sanitizers that alone takes several seconds.
time_limit() {
  case "$1" in
    cutting_curves) echo 30 ;;
    *) echo 5 ;;
  esac
}

targets=()
for program in build-fuzz/fuzz/fuzz_*; do
  name="${program##*/fuzz_}"
  [[ "$wanted" == all || "$wanted" == "$name" ]] && targets+=("$name")
done
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "fuzz: no target named $wanted" >&2
  exit 2
fi

# A target with a kept input in tests/fuzz/known-faults.txt has a fault that is not mended yet.
known_fault() {
  grep -q "^$1[[:space:]]" tests/fuzz/known-faults.txt
}

symbolizer=$(command -v llvm-symbolizer || ls /usr/lib/llvm-*/bin/llvm-symbolizer 2>/dev/null | tail -n 1 || true)
[[ -n "$symbolizer" ]] && export ASAN_SYMBOLIZER_PATH="$symbolizer"
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
export QT_QPA_PLATFORM=offscreen

run_target() {
  local name="$1" work="$root/build-fuzz/fuzz-work/$1"
  mkdir -p "$work/corpus" "$work/findings"
  local home dict=()
  home=$(mktemp -d)
  [[ -f "$root/tests/fuzz/dict/$name.dict" ]] && dict=("-dict=$root/tests/fuzz/dict/$name.dict")
  local mode=() options="$ASAN_OPTIONS"
  # The workbook library asks for gigabytes on some damaged files; in the reader's child that
  # request must fail as it would outside the sanitizer, not end in the engine's out-of-memory
  # report (which the child would write as a finding of its own).
  [[ "$name" == workbook ]] && options="$options:allocator_may_return_null=1:max_allocation_size_mb=1024"
  known_fault "$name" && mode=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  local status=0
  local start=$SECONDS
  touch "$work/started"
  (cd "$work" && ASAN_OPTIONS="$options" RUVIRI_HOME="$home" "$root/build-fuzz/fuzz/fuzz_$name" "${mode[@]}" \
    -max_total_time="$seconds" -timeout="$(time_limit "$name")" -report_slow_units="$(time_limit "$name")" \
    -rss_limit_mb=2048 -max_len="$(max_len "$name")" \
    "${dict[@]}" -artifact_prefix="$work/findings/" -print_final_stats=1 \
    "$work/corpus" "$root/tests/fuzz/corpus/$name") >"$work/log" 2>&1 || status=$?
  rm -rf "$home"
  local found
  found=$(find "$work/findings" -type f -newer "$work/started" | wc -l)
  echo "$status $((SECONDS - start)) $found" >"$work/status"
}

echo "fuzz: ${#targets[@]} targets, $seconds s each, $jobs at a time"
for name in "${targets[@]}"; do
  rm -f "build-fuzz/fuzz-work/$name/status"
  while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do wait -n || true; done
  run_target "$name" &
done
wait

failed=0
printf '%-20s %7s %11s %8s %6s %7s %7s  %s\n' target seconds executions exec/s cov features corpus findings
for name in "${targets[@]}"; do
  work="build-fuzz/fuzz-work/$name"
  read -r status elapsed found <"$work/status"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  [[ -z "$executions" ]] && executions=$(sed -n 's/^#\([0-9]*\):.*/\1/p' "$work/log" | tail -n 1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -n 1)
  [[ -z "$speed" ]] && speed=$( (grep -o 'exec/s:* [0-9]*' "$work/log" || true) | tail -n 1 | sed 's/.* //')
  cov=$( (grep -o 'cov: [0-9]*' "$work/log" || true) | tail -n 1 | cut -d' ' -f2)
  features=$( (grep -o 'ft: [0-9]*' "$work/log" || true) | tail -n 1 | cut -d' ' -f2)
  corpus=$(find "$work/corpus" -type f | wc -l)
  finding="none"
  if [[ $status -ne 0 || $found -ne 0 ]]; then
    finding=$(grep -m 1 -o -E '(ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer|UndefinedBehaviorSanitizer): [a-z -]+|runtime error: .*|deadly signal)' "$work/log" || echo "exit status $status")
    if known_fault "$name"; then
      finding="known fault, $found inputs: $finding"
    else
      failed=1
    fi
    finding="$finding (see $work/log and findings/)"
  fi
  printf '%-20s %7s %11s %8s %6s %7s %7s  %s\n' "$name" "$elapsed" "${executions:-0}" "${speed:-0}" \
    "${cov:-0}" "${features:-0}" "$corpus" "$finding"
done
if [[ $failed -ne 0 ]]; then
  echo "fuzz: findings above; each log ends with the input and its stack" >&2
  for name in "${targets[@]}"; do
    read -r status _ found <"build-fuzz/fuzz-work/$name/status"
    if [[ $status -ne 0 || $found -ne 0 ]] && ! known_fault "$name"; then
      echo "---- $name" >&2
      tail -n 60 "build-fuzz/fuzz-work/$name/log" >&2
    fi
  done
fi
exit "$failed"
