#!/bin/sh
# Installs the Debian packages that building, running and testing couteau need, only those
# that are missing, and says which.
set -eu

packages="
cmake
g++
clang-14
libclang-rt-14-dev
make
pkg-config
zlib1g-dev
libgtest-dev
libcli11-dev
nlohmann-json3-dev
libbenchmark-dev
libncurses-dev
libsdl2-dev
libcairo2-dev
fonts-dejavu-core
console-setup-linux
python3
python3-pyte
python3-pexpect
xvfb
xdotool
imagemagick
poppler-utils
"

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
