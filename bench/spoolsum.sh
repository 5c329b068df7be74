#!/bin/bash
# spoolsum's start-up (a site with an empty L.sys) against /bin/true (goal:
# at most 1.6 times, the programs sharing the C library), and spoolsum on
# 20,000 jobs over 50 neighbours against Taylor UUCP's `uustat -q` summing up the same jobs (goal: at most 0.1).
#
# Usage: bench/spoolsum.sh [BIN_DIR]   (BIN_DIR: the built programs, default build/bin)
# See common.sh for ROUNDS, WARMUP, BENCH_OUT and queue_fixtures.sh for
# BENCH_FIXTURES. Runs warm, output into a pipe; needs root for uustat.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/queue_fixtures.sh"
bin=$(bin_dir "${1:-}")
[ -x "$bin/spoolsum" ] || { echo "no $bin/spoolsum: build first" >&2; exit 1; }

work=$(mktemp -d /tmp/spoolsum-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fix=$(fixture_dir "$work")

mkdir -p "$work/empty/lib/uucp" "$work/empty/spool/uucp" "$work/empty/log"
write_config "$work/empty" news
: > "$work/empty/lib/uucp/L.sys"
DRELLO="$work/empty" "$bin/spoolsum" | grep -qx "No uucp jobs queued" ||
  { echo "spoolsum on an empty L.sys did not say \"No uucp jobs queued\"" >&2; exit 1; }

echo "spoolsum; load $(load_average)"
# DRELLO is handed down by hyperfine itself: no program in between.
DRELLO="$work/empty" measure startup "${RUNS:-50}" \
  spoolsum - "$bin/spoolsum" \
  /bin/true - /bin/true
report startup spoolsum /bin/true "<= 1.6" "start-up, spoolsum with an empty L.sys"

have_taylor || exit 0
make_queue_site "$fix/site20000" 400
make_taylor "$fix/taylor20000" 400
sync
measure spoolsum20000 "${RUNS:-10}" \
  spoolsum - "env DRELLO=$fix/site20000 $bin/spoolsum" \
  "uustat -q" - "uustat -I $fix/taylor20000/config -q"
report spoolsum20000 spoolsum "uustat -q" "<= 0.1" "spoolsum, 20,000 jobs"
echo "load $(load_average)"
