#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the application need.
# Non-interactive, idempotent, quiet when everything is already present; runs as root or through sudo.
set -euo pipefail

packages=(
  # build tools
  cmake ninja-build g++ pkg-config ccache clang-format
  # the fuzz build: clang, its runtime libraries (libFuzzer and the sanitizers), llvm-symbolizer
  clang libclang-rt-dev llvm
  # libraries
  qt6-base-dev libqt6opengl6-dev qt6-serialport-dev libglu1-mesa-dev
  # Qt's own texts (message box buttons, file dialogs) in the second language
  qt6-translations-l10n
  libpolyclipping-dev libboost-dev libboost-filesystem-dev libopencv-dev
  libzbar-dev libqrencode-dev libtinyxml-dev libdxflib-dev libpotrace-dev
  libnest2d-dev libmodbus-dev libxlsxwriter-dev libfreexl-dev libsodium-dev
  # libnest2d's no-fit-polygon placer, which the nesting utilisation benchmark compares with
  libnlopt-cxx-dev
  # the PDF converter: MuPDF reads PDF, Ghostscript turns PostScript and EPS into PDF first
  # (libmupdf-dev is a static library that names none of the libraries it needs: they follow it)
  libmupdf-dev libgs-dev libmujs-dev libgumbo-dev libjbig2dec0-dev libharfbuzz-dev libopenjp2-7-dev
  libjpeg-dev libfreetype-dev zlib1g-dev
  # the X11 window lookup of the application shell (plain xcb) and the projector's display
  # arrangement (the RandR extension of xcb)
  libxcb1-dev libxcb-randr0-dev
  # tests and benchmarks; the layer check reads the built objects with nm and c++filt
  libgtest-dev libgmock-dev libbenchmark-dev python3 binutils
  # windows and OpenGL views under a virtual display
  xvfb xauth libgl1-mesa-dri
  # pairs of linked pseudo-terminals that stand in for serial devices in the link tests
  socat
  # a font with Chinese glyphs, so the second language's texts are measured and shown as drawn
  fonts-wqy-microhei
  # the faces the seal part information sheet names: 黑体, 楷体 and 宋体 resolve to these
  fonts-wqy-zenhei fonts-arphic-ukai fonts-arphic-uming
  # a decimal-comma locale, so tests can show that files never depend on the locale
  locales
  # a strict DXF reader: the DXF export's test reads the exported files with ezdxf (skipped without it)
  python3-ezdxf
  # the Hershey glyphs from which the build converts the text tool's shape font txt.shx
  hershey-fonts-data
)

# Decided here, before the calls below redirect their input: with a terminal sudo may ask for the
# password (it reads it from the terminal itself); without one it must fail instead of waiting.
if [[ -t 0 ]]; then sudo_mode=(); else sudo_mode=(-n); fi

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "${sudo_mode[@]}" "$@"
  else echo "install-deps: need root or sudo for: $*" >&2; return 1
  fi
}

# Generates the decimal-comma test locale once.
ensure_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1 || echo "install-deps: could not generate de_DE.UTF-8" >&2
}

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "install-deps: installing ${missing[*]}"
  as_root apt-get update -qq </dev/null
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" </dev/null >/dev/null
fi
ensure_test_locale
