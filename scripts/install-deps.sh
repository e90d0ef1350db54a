#!/bin/sh
# Installs the Debian packages couteau needs, only those that are missing, and says which:
# `install-deps.sh run` those that building and running need, `install-deps.sh test` those and
# the tools of the tests, the benchmarks, the sanitizers and the fuzzing.
set -eu

run_packages="
cmake
g++
make
pkg-config
zlib1g-dev
libcli11-dev
nlohmann-json3-dev
libtomlplusplus-dev
libncurses-dev
libsixel-dev
libx11-dev
libcairo2-dev
fonts-dejavu-core
console-setup-linux
gettext
po4a
groff-base
"

test_packages="
clang-14
clang-format-14
clang-tidy-14
libclang-rt-14-dev
libgtest-dev
libbenchmark-dev
python3
python3-pyte
python3-pexpect
xvfb
xdotool
imagemagick
xterm
poppler-utils
strace
python3-polib
man-db
locales
"

case "${1:-test}" in
  run) packages="$run_packages" ;;
  test) packages="$run_packages $test_packages" ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done

if [ -z "$missing" ]; then
  exit 0
fi

echo "Installing Debian packages:$missing"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
