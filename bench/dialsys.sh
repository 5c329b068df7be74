#!/bin/bash
# dialsys waiting 30 seconds for a chat word that never comes (the modem
# simulator answers the init string, then stays silent): the processor time
# dialsys uses during that wait, as a share of the wait's wall time. The
# expect wait sleeps until a character or a key comes, so the share should
# stay far below 1%.
# Usage: bench/dialsys.sh [BIN_DIR]   (BIN_DIR: the built programs, default build/bin;
# modemsim, a test driver, is looked for in the drivers folder beside it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build/bin}" && pwd)
. "$here/common.sh"
work=$(mktemp -d)
sim=""
dial=""
cleanup() {
  [ -n "$dial" ] && kill "$dial" 2>/dev/null || true
  [ -n "$sim" ] && kill "$sim" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

site=$(sh "$here/../sample/make-site.sh" "$work/site")
echo "timeout;30" >> "$site/drello.cfg"
echo "bench Any DIRECT 19200 - nothere: x" > "$site/lib/uucp/L.sys"
mkdir -p "$work/locks"
modemsim=$bin/../drivers/modemsim
[ -x "$modemsim" ] || modemsim=$(find "$bin/.." -name modemsim -type f -perm -u+x 2> /dev/null | head -1)
[ -n "$modemsim" ] && [ -x "$modemsim" ] || { echo "no modemsim below $bin/.." >&2; exit 1; }
"$modemsim" --link "$work/modem" --log "$work/sim.log" &
sim=$!
for _ in $(seq 50); do [ -e "$work/modem" ] && break; sleep 0.1; done

DRELLO=$site DRELLO_PORT_0=$work/modem DRELLO_LOCKDIR=$work/locks \
  "$bin/dialsys" bench > "$work/screen" 2>&1 < /dev/null &
dial=$!
# The wall clock in microseconds: a date call's few milliseconds are nothing
# beside the 28-second window measured.
now_us() { date +%s%6N; }
# The processor time of dialsys in nanoseconds (its schedstat's first field).
cpu_ns() { cut -d' ' -f1 "/proc/$dial/schedstat"; }
for _ in $(seq 600); do grep -q 'Expecting: "nothere:"' "$work/screen" && break; sleep 0.1; done
t0=$(now_us)
c0=$(cpu_ns)
# Measure the first 28 of the 30 seconds, while dialsys surely still waits.
sleep 28
c1=$(cpu_ns)
t1=$(now_us)
wait "$dial" || true
dial=""
grep -q "didn't get" "$work/screen" || { echo "the wait did not end as a timeout"; cat "$work/screen"; exit 1; }
awk -v c0=$c0 -v cpu=$((c1 - c0)) -v wall=$((t1 - t0)) 'BEGIN {
  printf "dialsys before the wait: %.3f ms processor time\n", c0 / 1e6
  printf "expect wait: %.1f s wall, %.3f ms processor time, %.4f%% of the wall time (goal < 1%%)\n",
         wall / 1e6, cpu / 1e6, 100 * cpu / 1e3 / wall }'
