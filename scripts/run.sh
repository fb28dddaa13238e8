#!/usr/bin/env bash
# Installs, builds and starts RuviRI on its built-in simulated machine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
# The main window needs a display; without one Qt would abort in its platform plugin.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run: built build/bin/ruviri, but the application needs a display (DISPLAY or WAYLAND_DISPLAY); to try it headless: xvfb-run -a scripts/run.sh" >&2
  exit 3
fi
exec ./build/bin/ruviri "$@"
