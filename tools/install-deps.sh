#!/bin/sh
# Installs the Debian packages the suite needs to build and test, if missing.
set -eu
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }
updated=""
apt_install() {
  [ -n "$updated" ] || { $SUDO apt-get update -qq; updated=1; }
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq \
    -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "$@"
}

need=""
for pkg in cmake ninja-build g++ ccache libgtest-dev libvterm-dev man-db dpkg-dev lintian file clang libclang-rt-14-dev uucp socat gzip liblmdb-dev zlib1g-dev; do
  installed "$pkg" || need="$need $pkg"
done
[ -z "$need" ] || apt_install $need

# inn2: the news server the tests hand stored articles to (run by the tests
# with a private configuration; the package's own server is not used). Its
# configuration step fails on a host without a domain name, so when it does
# the domain "localdomain" is put into /etc/news/inn.conf and the step is run
# again.
if ! installed inn2; then
  apt_install inn2 || true
  if ! installed inn2; then
    # A "domain:" line without a value counts as none.
    if [ -f /etc/news/inn.conf ] && ! grep -q '^domain:[[:space:]]*[^[:space:]]' /etc/news/inn.conf; then
      $SUDO sed -i '/^domain:/d' /etc/news/inn.conf
      echo 'domain: localdomain' | $SUDO tee -a /etc/news/inn.conf > /dev/null
    fi
    DEBIAN_FRONTEND=noninteractive $SUDO dpkg --configure -a
    installed inn2 || { echo "install-deps: inn2 could not be configured" >&2; exit 1; }
  fi
fi
