#!/bin/bash
# Times joblist on a queue of 20,000 jobs over 50 neighbours:
#   - against `uustat -a` of Taylor UUCP on a Taylor spool with the same jobs,
#   - against joblist on 2,000 jobs over the same neighbours (linear growth),
#   - on the same 20,000 jobs with no data files (every lookup a miss);
# and spoolsum on the 20,000 jobs against `uustat -q` on the Taylor spool.
#
# Usage: bench/joblist.sh [BIN_DIR]   (BIN_DIR: the built programs, default build/bin)
#
# Taylor UUCP (Debian package uucp) runs with a private configuration file
# (uustat -I) whose spool lies in the scratch folder, so nothing under
# /etc/uucp or /var/spool/uucp is touched. uustat is setuid uucp: its spool
# must belong to uucp, so the Taylor part needs root and is skipped without.
# Every run is timed warm (files in the page cache), best of $RUNS.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build/bin}" && pwd)
RUNS=${RUNS:-5}
. "$here/common.sh"
SYSTEMS=50
for program in joblist spoolsum; do
  [ -x "$bin/$program" ] || { echo "no $bin/$program: build first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/joblist-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # uustat runs as uucp and must reach its spool below

# A drello site: drello.cfg, L.sys with $SYSTEMS neighbours, and per
# neighbour $2 jobs: command file, data file (512 bytes unless $3 is
# "nodata") and description file in the local directory "marmot".
make_site() {  # folder jobs-per-neighbour [nodata]
  local site=$1 per=$2 data=${3:-data}
  mkdir -p "$site/lib/uucp" "$site/spool/uucp/marmot" "$site/sig" "$site/news" "$site/log"
  write_config "$site" news
  for ((s = 0; s < SYSTEMS; s++)); do mkdir -p "$site/spool/uucp/$(printf nb%02d $s)"; done
  awk -v systems=$SYSTEMS -v per="$per" -v data="$data" -v spool="$site/spool/uucp" \
      -v lsys="$site/lib/uucp/L.sys" '
    BEGIN {
      digits = "0123456789abcdefghijklmnopqrstuvwxyz"
      payload = sprintf("%512s", "")
      for (s = 0; s < systems; s++) {
        sys = sprintf("nb%02d", s)
        print sys " Any HAYES 2400 ATDT555" s " ogin: marmot" > lsys
        for (j = 0; j < per; j++) {
          m = s * per + j; num = ""
          for (k = 0; k < 4; k++) { num = substr(digits, m % 36 + 1, 1) num; m = int(m / 36) }
          stem = "a" num
          f = spool "/" sys "/" stem ".c"
          print "S D." sys stem " D." sys stem " joe - D." sys stem " 0666" > f; close(f)
          if (data == "data") { f = spool "/" sys "/" stem ".d"; printf "%s", payload > f; close(f) }
          f = spool "/marmot/" stem ".b"
          printf "C rmail user%d@%s\nR joe\nF D.%s%s\n", s * per + j, sys, sys, stem > f; close(f)
        }
      }
    }'
}

# A Taylor UUCP spool with the same jobs: per system a C. file and a
# 512-byte D. file per job, as uux queues an rmail, and a configuration
# naming the spool and the systems.
make_taylor() {  # folder jobs-per-system
  local dir=$1 per=$2
  mkdir -p "$dir/spool" "$dir/pub" "$dir/log"
  printf 'nodename marmot\nspool %s/spool\npubdir %s/pub\nlogfile %s/log/Log\nstatfile %s/log/Stats\ndebugfile %s/log/Debug\nsysfile %s/sys\n' \
    "$dir" "$dir" "$dir" "$dir" "$dir" "$dir" > "$dir/config"
  : > "$dir/sys"
  for ((s = 0; s < SYSTEMS; s++)); do
    printf 'system nb%02d\ntime any\n\n' $s >> "$dir/sys"
    mkdir -p "$dir/spool/$(printf nb%02d $s)/C." "$dir/spool/$(printf nb%02d $s)/D."
  done
  awk -v systems=$SYSTEMS -v per="$per" -v spool="$dir/spool" '
    BEGIN {
      payload = sprintf("%512s", "")
      for (s = 0; s < systems; s++) {
        sys = sprintf("nb%02d", s)
        for (j = 0; j < per; j++) {
          num = sprintf("%05d", s * per + j)
          f = spool "/" sys "/C./C.N" num
          printf "E D.N%s D.marmotN%s joe -C D.N%s 0666 \"\" 0 rmail user%d@%s\n", num, num, num, s * per + j, sys > f
          close(f)
          f = spool "/" sys "/D./D.N" num; printf "%s", payload > f; close(f)
        }
      }
    }'
  chown -R uucp:uucp "$dir"
}


echo "Building the queues in $work ..."
make_site "$work/site20k" 400
make_site "$work/site2k" 40
make_site "$work/site0" 0
make_site "$work/nodata20k" 400 nodata
sync  # let the new files reach the disk before anything is timed

jobs=$(DRELLO="$work/site20k" "$bin/joblist" | grep -c '^[0-9a-z]\{4\}  ' || true)
[ "$jobs" = 20000 ] || { echo "joblist listed $jobs jobs, not 20000" >&2; exit 1; }

t20k=$(best_us env DRELLO="$work/site20k" "$bin/joblist")
t2k=$(best_us env DRELLO="$work/site2k" "$bin/joblist")
t0=$(best_us env DRELLO="$work/site0" "$bin/joblist")
tnd=$(best_us env DRELLO="$work/nodata20k" "$bin/joblist")
s20k=$(best_us env DRELLO="$work/site20k" "$bin/spoolsum")

echo
echo "joblist, $SYSTEMS neighbours, best of $RUNS:"
echo "  20,000 jobs              $(ms "$t20k")"
echo "   2,000 jobs              $(ms "$t2k")"
echo "       0 jobs (start-up)   $(ms "$t0")"
echo "  20,000 jobs, no data     $(ms "$tnd")"
echo "  20,000 / 2,000 jobs: $(ratio "$t20k" "$t2k")x," \
     "without the start-up: $(ratio $((t20k - t0)) $((t2k - t0)))x (10 is linear)"
echo "spoolsum, 20,000 jobs      $(ms "$s20k")"

if ! command -v uustat > /dev/null; then
  echo "Taylor UUCP's uustat is not installed (apt-get install uucp): no comparison."
  exit 0
fi
if [ "$(id -u)" != 0 ]; then
  echo "Not root: Taylor's spool cannot be given to uucp, no comparison."
  exit 0
fi
make_taylor "$work/taylor" 400
sync
tjobs=$(uustat -I "$work/taylor/config" -a | wc -l)
[ "$tjobs" = 20000 ] || { echo "uustat -a listed $tjobs jobs, not 20000" >&2; exit 1; }
ua=$(best_us uustat -I "$work/taylor/config" -a)
uq=$(best_us uustat -I "$work/taylor/config" -q)
echo
echo "Taylor UUCP, the same 20,000 jobs:"
echo "  uustat -a                $(ms "$ua")"
echo "  uustat -q                $(ms "$uq")"
echo "  joblist / uustat -a:     $(ratio "$t20k" "$ua")"
echo "  spoolsum / uustat -q:    $(ratio "$s20k" "$uq")"
