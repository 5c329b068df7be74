#!/bin/sh
# Builds the suite twice, plainly and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test in both builds; then runs
# each fuzz target for a short while (FUZZ_SECONDS, 30 by default; 0 skips).
set -eu
cd "$(dirname "$0")/.."
sh tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRELLO_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDRELLO_SANITIZE=ON -DDRELLO_TESTS=ON >/dev/null
cmake --build build-asan -j "$jobs"
echo "== tests, sanitizer build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 300
echo "== fuzz targets"
seconds=${FUZZ_SECONDS:-30}
[ "$seconds" -eq 0 ] || sh tools/fuzz.sh "$seconds"
echo "== tests, plain build"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
