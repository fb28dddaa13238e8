#!/usr/bin/env bash
# Installs, builds and starts RuviRI on its built-in simulated machine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec ./build/bin/ruviri "$@"
