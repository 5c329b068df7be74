#!/bin/sh
# Builds the suite, lays out the bundled sample site in a fresh temporary
# folder and runs the programs there.
set -eu
cd "$(dirname "$0")/.."
sh tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRELLO_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
bin=$(pwd)/build/bin
site=$(sh sample/make-site.sh "$(mktemp -d)/site")
export DRELLO="$site"
echo "Sample site: $site"
for step in "spoolsum" "joblist" "joblist -d 0042" "joblist" "spoolsum" "grpdirs" "grpdirs"; do
  [ -x "$bin/${step%% *}" ] || continue
  echo "---- $step"
  # </dev/null: the programs read keys from standard input; none are needed here.
  (cd "$site" && "$bin"/$step </dev/null)
done
