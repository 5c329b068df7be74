#!/bin/sh
# Builds the suite, lays out the bundled sample site in a fresh temporary
# folder and runs the programs there. In a terminal it waits for Enter after
# each program, since each one clears the screen.
# DRELLO_DEMO_BIN=<folder of built programs> skips the build (for tests).
set -eu
cd "$(dirname "$0")/.."
if [ -n "${DRELLO_DEMO_BIN:-}" ]; then
  bin=$DRELLO_DEMO_BIN
else
  sh tools/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRELLO_TESTS=OFF >/dev/null
  cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
  bin=$(pwd)/build/bin
fi
site=$(sh sample/make-site.sh "$(mktemp -d)/site")
export DRELLO="$site"
pause=false
[ -t 0 ] && [ -t 1 ] && pause=true
echo "Sample site: $site"
echo "Programs: $bin"
for step in "spoolsum" "joblist" "joblist -d 0042" "joblist" "spoolsum" "grpdirs" "grpdirs"; do
  [ -x "$bin/${step%% *}" ] || continue
  $pause || echo "---- $step"
  # </dev/null: the programs read keys from standard input; none are needed here.
  (cd "$site" && "$bin"/$step </dev/null)
  if $pause; then
    printf '%s' "---- that was: $step    (Enter: next) "
    read -r _
  fi
done

# artsend through its standard input: each byte is a key, a line feed is
# Enter. A new article to comp.sys.ibm (its high number is 17), then a
# follow-up to it, both typed into the line editor and sent with "s".
post() {  # step name, keys
  $pause || echo "---- $1"
  printf '%s' "$2" | (cd "$site" && "$bin/artsend")
  if $pause; then
    printf '%s' "---- that was: $1    (Enter: next) "
    read -r _
  fi
}
if [ -x "$bin/artsend" ]; then
  post "artsend: a new article" "$(printf 'n%s\n%s\n%s\n%s\n.\ns' comp.sys.ibm "Hello from the demo" \
    "This article was typed into artsend's line editor" "through standard input.")"
  post "artsend: a follow-up to article 18" \
    "$(printf 'y%s\n%s\ny%s\n.\ns' comp.sys.ibm 18 "And this one answers it.")"
  for n in 18 19; do
    echo "---- stored article news/comp/sys/ibm/$n"
    cat "$site/news/comp/sys/ibm/$n"
  done
  echo "---- lib/news/active"
  cat "$site/lib/news/active"
  for batch in "$site"/spool/batch/*; do
    [ -f "$batch" ] || continue
    echo "---- batch file spool/batch/${batch##*/}"
    cat "$batch"
  done
fi
# drello-rnews: a batch from the neighbour ferret, as ferret's uucico and
# this site's uuxqt would hand it over (the Path names ferret, and uuxqt
# says in UU_MACHINE who sent it): a cross-post to comp.sys.ibm and
# misc.test, and the same article a second time, which the history refuses.
if [ -x "$bin/drello-rnews" ]; then
  echo "---- drello-rnews: a batch from ferret"
  a='Path: ferret!ann
From: ann@ferret.example.org (Ann)
Newsgroups: comp.sys.ibm,misc.test
Subject: Hello from ferret
Message-ID: <1@ferret.example.org>

A cross-posted article from the neighbour.
'
  printf '#! rnews %d\n%s#! rnews %d\n%s' "${#a}" "$a" "${#a}" "$a" |
    (cd "$site" && UU_MACHINE=ferret "$bin/drello-rnews") && echo "(status 0)"
  echo "---- stored article news/comp/sys/ibm/20"
  cat "$site/news/comp/sys/ibm/20"
  echo "---- spool/news/logfile"
  cat "$site/spool/news/logfile"
  echo "---- batch file spool/batch/gnu (ferret sent it, so it goes only to gnu)"
  cat "$site/spool/batch/gnu"
  if [ -x "$bin/drello-expire" ]; then
    echo "---- drello-expire -n"
    (cd "$site" && "$bin/drello-expire" -n)
  fi
fi
echo "The site stays in $site; the programs are in $bin."
