#!/bin/bash
# spoolsum on a spool of 50 neighbours against listing the same directories
# with ls, at 2,000 and 20,000 command files in all. Prints the times, the
# ratio to ls at each size and the growth from the small to the large spool
# (about 10 for a cost that grows linearly with the number of files, less
# while the program's start-up dominates).
# Usage: bench/spoolsum.sh [BIN_DIR]   (BIN_DIR: the built programs, default build/bin)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build/bin}" && pwd)
RUNS=${RUNS:-5}
. "$here/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_spool() {  # folder, files in all
  local site per n sys
  site=$(sh "$here/../sample/make-site.sh" "$1")
  : > "$site/lib/uucp/L.sys"
  per=$(($2 / 50))
  for ((n = 0; n < 50; n++)); do
    sys=sys$n
    echo "$sys Any HAYES 2400 ATDT555$n ogin: marmot" >> "$site/lib/uucp/L.sys"
    mkdir -p "$site/spool/uucp/$sys"
    (cd "$site/spool/uucp/$sys" && seq -f "a%04g.c" 0 $((per - 1)) | xargs touch &&
     seq -f "x%04g.x" 0 $((per / 10)) | xargs touch)
  done
  echo "$site"
}

for files in 2000 20000; do
  site=$(make_spool "$work/s$files" $files)
  s=$(best_us env DRELLO="$site" "$bin/spoolsum")
  l=$(best_us ls "$site"/spool/uucp/sys*)
  echo "$files command files: spoolsum $(ms "$s"), ls $(ms "$l"), spoolsum / ls: $(ratio "$s" "$l")"
  declare "t$files=$s"
done
echo "20,000 / 2,000 files: $(ratio "$t20000" "$t2000") (10 is linear)"
