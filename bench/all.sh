#!/bin/bash
# Runs every benchmark and prints their summary lines together, with the
# machine's load before and after (figures taken under load are noisy).
# Usage: bench/all.sh [BIN_DIR]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${BENCH_OUT:-/tmp/drello-bench}
mkdir -p "$out"
: > "$out/summary.txt"
before=$(cut -d' ' -f1-3 /proc/loadavg)
for b in spoolsum active grpdirs joblist artsend; do
  echo "== $b"
  BENCH_OUT=$out bash "$here/$b.sh" "$@" || echo "($b failed)"
done
echo
echo "Summary (medians; load before $before, after $(cut -d' ' -f1-3 /proc/loadavg)):"
cat "$out/summary.txt"
