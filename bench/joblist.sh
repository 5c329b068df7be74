#!/bin/bash
# joblist against Taylor UUCP's `uustat -a` listing the same jobs, at
# 2,000, 20,000 and 200,000 jobs over 50 neighbours (goal: at most half of
# uustat's time at each size), the growth from size to size, and the memory
# both take at the largest size.
#
# Usage: bench/joblist.sh [BIN_DIR]   (BIN_DIR: the built programs, default build/bin)
# JOBS: the sizes (default "2000 20000 200000"). See common.sh for ROUNDS,
# WARMUP, BENCH_OUT and queue_fixtures.sh for BENCH_FIXTURES. Runs warm
# (files in the page cache), output into a pipe; needs root for uustat.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/queue_fixtures.sh"
bin=$(bin_dir "${1:-}")
JOBS=${JOBS:-2000 20000 200000}
[ -x "$bin/joblist" ] || { echo "no $bin/joblist: build first" >&2; exit 1; }
have_taylor || exit 1

work=$(mktemp -d /tmp/joblist-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # uustat runs as uucp and must reach its spool below
fix=$(fixture_dir "$work")

echo "joblist vs uustat -a, $SYSTEMS neighbours; load $(load_average)"
prev=""
for jobs in $JOBS; do
  per=$((jobs / SYSTEMS))
  echo "  building $jobs jobs ..." >&2
  make_queue_site "$fix/site$jobs" "$per"
  make_taylor "$fix/taylor$jobs" "$per"
  sync
  listed=$(DRELLO="$fix/site$jobs" "$bin/joblist" | grep -c '^[0-9a-z]\{4\}  ' || true)
  [ "$listed" = "$jobs" ] || { echo "joblist listed $listed jobs, not $jobs" >&2; exit 1; }
  listed=$(uustat -I "$fix/taylor$jobs/config" -a | wc -l)
  [ "$listed" = "$jobs" ] || { echo "uustat -a listed $listed jobs, not $jobs" >&2; exit 1; }
  runs=$((jobs >= 200000 ? 2 : jobs >= 20000 ? 5 : 10))
  measure "joblist$jobs" "$runs" \
    joblist - "env DRELLO=$fix/site$jobs $bin/joblist" \
    "uustat -a" - "uustat -I $fix/taylor$jobs/config -a"
  report "joblist$jobs" joblist "uustat -a" "<= 0.5" "joblist, $jobs jobs"
  if [ -n "$prev" ]; then
    growth "joblist, $prev -> $jobs jobs" $((jobs / prev)) "joblist$prev" joblist "joblist$jobs" joblist
  fi
  prev=$jobs
done

if [ -x /usr/bin/time ]; then
  jm=$(/usr/bin/time -f %M env DRELLO="$fix/site$prev" "$bin/joblist" 2>&1 > /dev/null | tail -1)
  um=$(/usr/bin/time -f %M uustat -I "$fix/taylor$prev/config" -a 2>&1 > /dev/null | tail -1)
  line=$(printf 'memory at %s jobs: joblist %s KB, uustat -a %s KB (largest resident size)' "$prev" "$jm" "$um")
  echo "$line"
  echo "$line" >> "$BENCH_OUT/summary.txt"
fi
echo "load $(load_average)"
