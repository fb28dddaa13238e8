#!/usr/bin/env bash
# Installs, builds and runs every test. Extra arguments go to ctest (e.g. -R Geometry).
# Tests of windows run on Qt's offscreen platform, tests of OpenGL drawing on a virtual X display
# with Mesa's software renderer; each test program sets its own QT_QPA_PLATFORM.
# Without arguments the readers of outside files are then also built and tested under the
# sanitizers (scripts/test-sanitized.sh); a filtered run leaves that step out.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 4)
(cd build && xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure -j "$jobs" "$@")
if [[ $# -eq 0 ]]; then
  ./scripts/test-sanitized.sh
fi
