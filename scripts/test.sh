#!/usr/bin/env bash
# Installs, builds and runs every test. Extra arguments go to ctest (e.g. -R Geometry).
# Tests of windows run on Qt's offscreen platform, tests of OpenGL drawing on a virtual X display
# with Mesa's software renderer; CTest gives each test its QT_QPA_PLATFORM. The display
# server must not reset when its last client leaves: between two tests it has none, and a test
# that connects during the reset fails to open the display.
# Without arguments the readers of outside files are then also built and tested under the
# sanitizers (scripts/test-sanitized.sh), the tests of the document's worker threads under the
# thread sanitizer (scripts/test-tsan.sh), and the fuzz targets built with clang and run for 20 s
# each (scripts/fuzz.sh); a filtered run leaves these steps out.
set -euo pipefail
cd "$(dirname "$0")/.."
# With RUVIRI_PRUNE_BUILDS set (a machine that only checks, as CI) each build folder goes once
# its step passed: the four builds side by side take more disk than such a machine may have.
prune() {
  if [[ -n "${RUVIRI_PRUNE_BUILDS:-}" ]]; then rm -rf "$1"; fi
}
./scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 4)
(cd build && xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" ctest --output-on-failure -j "$jobs" "$@")
if [[ $# -eq 0 ]]; then
  prune build
  ./scripts/test-sanitized.sh
  prune build-asan
  ./scripts/test-tsan.sh
  prune build-tsan
  ./scripts/fuzz.sh all 20
  prune build-fuzz
fi
