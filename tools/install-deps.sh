#!/bin/sh
# Installs the Debian packages the suite needs to build and test, if missing.
set -eu
need=""
for pkg in cmake ninja-build g++ ccache libgtest-dev libvterm-dev man-db dpkg-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || need="$need $pkg"
done
if [ -n "$need" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $need
fi
