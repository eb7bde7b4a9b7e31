#!/usr/bin/env bash
# Installs the Debian packages Fernlark needs, and only those that are missing.
#   scripts/install-deps.sh run    packages to build and start the program
#   scripts/install-deps.sh test   the above plus what the tests need
#   scripts/install-deps.sh bench  the above plus what the benchmarks need
#   scripts/install-deps.sh fuzz   the above plus clang's libFuzzer
#   scripts/install-deps.sh package  what `make package` needs on top of run
set -euo pipefail

what=${1:-run}

run_pkgs=(
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-mixer-dev libimgui-dev libstb-dev libgl-dev
  libfontconfig-dev fonts-dejavu-core libx11-dev
  rapidjson-dev libsdbus-c++-dev libunistring-dev
  tzdata
  xvfb xauth
)
test_pkgs=(
  libgtest-dev libgmock-dev
  xdotool x11-utils openbox wmctrl
  xclip x11-xserver-utils fonts-noto-cjk
  dbus-daemon python3-dbusmock python3-dbus python3-gi libglib2.0-bin
  at-spi2-core python3-pyatspi
  clang libclang-rt-14-dev
)
# Building the Debian package (cpack's DEB generator runs dpkg-shlibdeps).
package_pkgs=(dpkg-dev file)
# Checking the installed desktop files and the package.
desktop_test_pkgs=(desktop-file-utils appstream lintian)
bench_pkgs=(libbenchmark-dev libxdamage-dev)

pkgs=("${run_pkgs[@]}")
case "$what" in
  run) ;;
  package) pkgs+=("${package_pkgs[@]}") ;;
  test|fuzz) pkgs+=("${test_pkgs[@]}" "${package_pkgs[@]}" "${desktop_test_pkgs[@]}" "${bench_pkgs[@]}") ;;
  bench) pkgs+=("${test_pkgs[@]}" "${bench_pkgs[@]}") ;;
  *) echo "usage: $0 run|test|bench|fuzz|package" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
