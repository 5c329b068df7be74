#!/bin/sh
# Builds the Debian package from the build folder and lists its contents:
# every program in usr/bin (the installer as drello-install, never as
# install), the news receiver as usr/libexec/drello/rnews (never on PATH,
# where it would shadow INN's rnews), a compressed manual page for each
# program and one for the site's files, the data that drello-install
# copies, the sample batch sender, the README, terms and changelog, and no
# test driver. Debian's
# package checker, lintian, must find no error and no warning in it.
set -u
build=$1
programs=$(printf '%s' "$2" | tr ';' ' ')
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! (cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1); then
  cat "$out/cpack.log"; exit 1
fi
deb=$(ls "$out"/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "no package built"; cat "$out/cpack.log"; exit 1; }
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' > "$out/list"
cat "$out/list"
status=0
want() { grep -qx "$1" "$out/list" || { echo "missing: $1"; status=1; }; }
for p in $programs; do want "/usr/bin/$p"; done
want /usr/bin/drello-install
for page in artsend dialsys joblist spoolsum grpdirs drello-install; do want "/usr/share/man/man1/$page.1.gz"; done
want /usr/share/man/man8/drello-expire.8.gz
want /usr/share/man/man5/drello.5.gz
want /usr/share/man/man8/drello-rnews.8.gz
want /usr/libexec/drello/rnews
for name in rnews drello-rnews; do
  if grep -qx "/usr/bin/$name" "$out/list"; then echo "$name is on PATH: it would shadow INN's rnews"; status=1; fi
done
for f in copyright changelog.gz README.md.gz; do want "/usr/share/doc/drello/$f"; done
for f in l.sys active dist modrecdg sys batcher.cfg headers drello.doc sendbatches.sh; do want "/usr/share/drello/$f"; done
if grep -qx /usr/bin/install "$out/list"; then echo "a program named install would shadow install(1)"; status=1; fi
extra=$(grep '^/usr/bin/.' "$out/list" | sed 's|/usr/bin/||' | while read -r name; do
  case " $programs " in *" $name "*) ;; *) echo "$name";; esac; done)
[ -z "$extra" ] || { echo "not a program of the suite: $extra"; status=1; }
# Nothing else: no test driver, library or header anywhere in the package.
stray=$(grep -v '/$' "$out/list" | grep -v -e '^/usr/bin/[^/]*$' -e '^/usr/share/man/man[158]/[^/]*\.[158]\.gz$' \
  -e '^/usr/libexec/drello/rnews$' \
  -e '^/usr/share/drello/[^/]*$' -e '^/usr/share/doc/drello/[^/]*$')
[ -z "$stray" ] || { echo "not part of the suite: $stray"; status=1; }
dpkg-deb -f "$deb" Package Version Maintainer Depends Recommends Suggests
for p in $programs libexec/drello/rnews; do
  case $p in */*) file=$p;; *) file=bin/$p;; esac
  dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/$file" > "$out/prog"
  if file "$out/prog" 2>/dev/null | grep -q "not stripped"; then echo "not stripped: $p"; status=1; fi
  if ! LC_ALL=C readelf -d "$out/prog" | grep -q 'NEEDED.*libc\.so'; then echo "not linked to the shared C library: $p"; status=1; fi
done
if command -v lintian > /dev/null; then
  lintian --allow-root --fail-on error,warning "$deb" || status=1
else
  echo "lintian is not installed"; status=1
fi
exit $status
