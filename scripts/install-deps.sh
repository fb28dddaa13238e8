#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the application need.
# Non-interactive, idempotent, quiet when everything is already present; runs as root or through sudo.
set -euo pipefail

packages=(
  # build tools
  cmake ninja-build g++ pkg-config ccache clang-format
  # libraries
  qt6-base-dev libqt6opengl6-dev qt6-serialport-dev libglu1-mesa-dev
  libpolyclipping-dev libboost-dev libboost-filesystem-dev libopencv-dev
  libzbar-dev libqrencode-dev libtinyxml-dev libdxflib-dev libpotrace-dev
  libnest2d-dev libmodbus-dev libxlsxwriter-dev libfreexl-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # windows and OpenGL views under a virtual display
  xvfb xauth libgl1-mesa-dri
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo -n)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq </dev/null
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" </dev/null >/dev/null
