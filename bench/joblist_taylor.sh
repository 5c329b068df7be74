#!/bin/bash
# joblist on a Taylor UUCP queue against Taylor's own `uustat -a` listing
# the same spool: 20,000 jobs over 50 neighbours (goal: at most half of
# uustat's time). The fixture is one folder that is both a drello site and
# Taylor's spool (SPOOL/uucp is the spool uustat reads), its files written
# directly in the shape uux leaves them (a command file with one E line for
# an rmail in C./ and its data file in D./ per job, readable by uucp alone);
# both programs are checked to list every job before they are timed. Besides
# the wall-time medians it prints the processor time (user + system) of both
# and its ratio, which a busy machine disturbs less.
#
# Usage: bench/joblist_taylor.sh [BIN_DIR]   (BIN_DIR: the built programs, default build/bin)
# TAYLOR_JOBS: the size (default 20000). See common.sh for ROUNDS, WARMUP,
# BENCH_OUT and queue_fixtures.sh for BENCH_FIXTURES. Runs warm (files in
# the page cache), output into a pipe; needs root for uustat.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/queue_fixtures.sh"
bin=$(bin_dir "${1:-}")
jobs=${TAYLOR_JOBS:-20000}
[ -x "$bin/joblist" ] || { echo "no $bin/joblist: build first" >&2; exit 1; }
have_taylor || exit 1

work=$(mktemp -d /tmp/joblist-taylor-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # uustat runs as uucp and must reach its spool below
fix=$(fixture_dir "$work")
site="$fix/taylorsite$jobs"

echo "joblist vs uustat -a on a Taylor queue, $jobs jobs over $SYSTEMS neighbours; load $(load_average)"
echo "  building $jobs jobs ..." >&2
make_taylor "$site" $((jobs / SYSTEMS)) spool/uucp
mkdir -p "$site/lib/uucp" "$site/sig" "$site/news" "$site/log"
write_config "$site" news
for ((s = 0; s < SYSTEMS; s++)); do printf 'nb%02d Any HAYES 2400 ATDT555%d ogin: marmot\n' $s $s; done > "$site/lib/uucp/L.sys"
sync
listed=$(DRELLO="$site" "$bin/joblist" | grep -c '^N[0-9]*  joe ' || true)
[ "$listed" = "$jobs" ] || { echo "joblist listed $listed jobs, not $jobs" >&2; exit 1; }
listed=$(uustat -I "$site/config" -a | wc -l)
[ "$listed" = "$jobs" ] || { echo "uustat -a listed $listed jobs, not $jobs" >&2; exit 1; }

measure "joblist_taylor$jobs" 5 \
  joblist - "env DRELLO=$site $bin/joblist" \
  "uustat -a" - "uustat -I $site/config -a"
report "joblist_taylor$jobs" joblist "uustat -a" "<= 0.5" "joblist, Taylor queue, $jobs jobs"
echo "load $(load_average)"
