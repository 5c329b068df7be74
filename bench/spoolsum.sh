#!/bin/sh
# spoolsum on a spool of 50 neighbours against listing the same directories
# with ls, at 2,000 and 20,000 command files in all. Prints the times, the
# ratio to ls at each size and the growth from the small to the large spool
# (about 10 for a cost that grows linearly with the number of files).
# Usage: bench/spoolsum.sh [BIN_DIR]   (BIN_DIR: the built programs, default build/bin)
set -eu
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=5

now() { date +%s%N; }
# Best of $runs wall-clock times of a command, in microseconds.
best() {
  b=""
  i=0
  while [ $i -lt $runs ]; do
    t0=$(now); "$@" >/dev/null 2>&1 </dev/null; t1=$(now)
    t=$(( (t1 - t0) / 1000 ))
    if [ -z "$b" ] || [ $t -lt $b ]; then b=$t; fi
    i=$((i + 1))
  done
  echo $b
}

make_spool() {  # folder, files in all
  site=$(sh sample/make-site.sh "$1" 2>/dev/null)
  : > "$site/lib/uucp/L.sys"
  per=$(( $2 / 50 ))
  n=0
  while [ $n -lt 50 ]; do
    sys=sys$n
    echo "$sys Any HAYES 2400 ATDT555$n ogin: marmot" >> "$site/lib/uucp/L.sys"
    mkdir -p "$site/spool/uucp/$sys"
    (cd "$site/spool/uucp/$sys" && seq -f "a%04g.c" 0 $((per - 1)) | xargs touch &&
     seq -f "x%04g.x" 0 $((per / 10)) | xargs touch)
    n=$((n + 1))
  done
  echo "$site"
}

lsdirs() { ls "$1"/spool/uucp/sys*; }

for files in 2000 20000; do
  site=$(make_spool "$work/s$files" $files)
  s=$(DRELLO=$site best "$bin/spoolsum")
  l=$(best lsdirs "$site")
  echo "files=$files spoolsum=${s}us ls=${l}us ratio_to_ls=$(echo "scale=2; $s / $l" | bc)"
  eval "t$files=$s"
done
echo "growth 2000 -> 20000 files: $(echo "scale=2; $t20000 / $t2000" | bc)x (10x files)"
