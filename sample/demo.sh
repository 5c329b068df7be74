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
echo "The site stays in $site; the programs are in $bin."
