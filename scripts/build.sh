#!/usr/bin/env bash
# Installs what is missing, then configures and builds the whole project (preset "default", folder build/).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
