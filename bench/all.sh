#!/bin/bash
# Runs every benchmark and prints their summary lines together, with the
# machine's load before and after (figures taken under load are noisy) and
# the time the whole run took (31 minutes on 2 cores at a load of 10: most
# of it building the 200,000-job queues and uustat listing them; removing
# those million files afterwards takes minutes more on a busy disk).
#
# Usage: bench/all.sh [BIN_DIR]
# BENCHES: the benchmarks to run (default: all of them, in the order below).
# The queue fixtures of joblist and spoolsum are built once, in one scratch
# folder below /tmp that is removed at the end (or kept in BENCH_FIXTURES
# when that is set).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${BENCH_OUT:-/tmp/drello-bench}
mkdir -p "$out"
: > "$out/summary.txt"
if [ -z "${BENCH_FIXTURES:-}" ]; then
  fixtures=$(mktemp -d /tmp/drello-fixtures.XXXXXX)
  chmod 755 "$fixtures"  # Taylor's uustat runs as uucp and must reach its spool below
  trap 'rm -rf "$fixtures"' EXIT
  export BENCH_FIXTURES=$fixtures
fi
before=$(cut -d' ' -f1-3 /proc/loadavg)
start=$(date +%s)
for b in ${BENCHES:-spoolsum active grpdirs joblist joblist_taylor artsend rnews}; do
  echo "== $b"
  BENCH_OUT=$out bash "$here/$b.sh" "$@" || echo "($b failed)"
done
echo
echo "Summary (medians; load before $before, after $(cut -d' ' -f1-3 /proc/loadavg); $(( $(date +%s) - start )) s):"
cat "$out/summary.txt"
