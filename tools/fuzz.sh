#!/bin/sh
# Runs the libFuzzer targets (tests/fuzz), each for the given number of
# seconds, one after the other:
#
#   sh tools/fuzz.sh [SECONDS [TARGET...]]     (default: 30 s, every target)
#
# The targets are built with clang, AddressSanitizer and UBSan in
# build-fuzz/. Each starts from its seed corpus in tests/fuzz/corpus/ and
# keeps what it finds in build-fuzz/corpus/. An input that crashes a target,
# hangs it for more than 10 s or trips a sanitizer is saved in
# build-fuzz/artifacts/TARGET/ and shown; the script then ends with 1.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-30}
[ $# -gt 0 ] && shift
sh tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDRELLO_FUZZ=ON -DDRELLO_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"
targets="$*"
[ -n "$targets" ] || targets=$(ls build-fuzz/fuzz | sed -n 's/^fuzz_//p')
failed=""
for t in $targets; do
  corpus=build-fuzz/corpus/$t
  artifacts=build-fuzz/artifacts/$t
  log=build-fuzz/fuzz-$t.log
  mkdir -p "$corpus" "$artifacts"
  cp tests/fuzz/corpus/"$t"/* "$corpus"/
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $t: ${runs:-?} runs in ${seconds} s, nothing found"
  else
    echo "fuzz $t: FAILED (log $log)"
    grep -v '^#[0-9]' "$log" | tail -40
    for f in "$artifacts"/*; do
      [ -f "$f" ] || continue
      echo "input saved as $f:"
      od -A d -c "$f" | head -20
    done
    failed="$failed $t"
  fi
done
if [ -n "$failed" ]; then
  echo "fuzzing found faults in:$failed"
  exit 1
fi
