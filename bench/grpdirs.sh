#!/bin/bash
# grpdirs making the tree of 20,000 groups (8 hierarchies x 50 x 50) in a
# fresh news folder, against `xargs mkdir -p` making the same folders in a
# fresh folder (goal: at most 0.8 of mkdir's time), on disk and on
# /dev/shm; the growth from 2,000 to 20,000 groups; and groups that all
# share one parent (alt.g00001 ...), 2,000 against 4,000, where a cost per
# group that grows with the parent's size would show.
#
# Usage: bench/grpdirs.sh [BIN_DIR]   (BIN_DIR: the built programs, default build/bin)
# DISK_DIR: a folder on disk for the scratch tree (default /tmp). See
# common.sh for ROUNDS, WARMUP and BENCH_OUT. Each run, grpdirs' and
# mkdir's alike, gets a fresh empty folder (hyperfine --prepare, which
# removes the last run's tree).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
bin=$(bin_dir "${1:-}")
[ -x "$bin/grpdirs" ] || { echo "no $bin/grpdirs: build first" >&2; exit 1; }
# Five runs a batch: on disk a run's time depends on where the file system
# places the new folders after the last run's tree was removed, and comes
# out in two clusters about a third apart; with fewer runs the median of
# one invocation jumps between them.
RUNS=${RUNS:-5}

places=("${DISK_DIR:-/tmp}")
[ -d /dev/shm ] && [ -w /dev/shm ] && places+=(/dev/shm)
scratch=()
trap 'rm -rf "${scratch[@]}"' EXIT

# A site whose news folder is $site/news.
make_site() {  # folder
  mkdir -p "$1/lib/news" "$1/spool/news" "$1/sig" "$1/log" "$1/news"
  printf 'From:\nSubject:;HILIGHT\nNewsgroups:\nMessage-ID:;IGNORE\n' > "$1/lib/news/headers"
  write_config "$1" news
}
# name;distribution;expire;low;high lines: hierarchies x second x third.
tree_active() {  # second-level third-level
  awk -v b="$1" -v c="$2" 'BEGIN {
    split("comp sci rec alt misc news soc talk", top, " ")
    for (t = 1; t <= 8; t++) for (i = 0; i < b; i++) for (j = 0; j < c; j++)
      printf "%s.h%02d.g%03d;world;30;%d;%d\n", top[t], i, j, j, j * 7 + 70000 }'
}
flat_active() {  # count
  awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++) printf "alt.g%05d;world;30;0;0\n", i }'
}

echo "grpdirs vs xargs mkdir -p; load $(load_average)"
for place in "${places[@]}"; do
  work=$(mktemp -d "$place/grpdirs-bench.XXXXXX")
  scratch+=("$work")
  make_site "$work/t20k"
  tree_active 50 50 > "$work/t20k/lib/news/active"
  make_site "$work/t2k"
  tree_active 50 5 > "$work/t2k/lib/news/active"
  sed 's/;.*//; s|\.|/|g' "$work/t20k/lib/news/active" > "$work/dirs20k"
  mkdir -p "$work/mk/tree"
  DRELLO="$work/t20k" "$bin/grpdirs" > /dev/null
  made=$(find "$work/t20k/news" -mindepth 3 -type d | wc -l)
  [ "$made" = 20000 ] || { echo "grpdirs made $made group folders, not 20000" >&2; exit 1; }
  fs=$(df --output=fstype "$work" | tail -1)
  measure "grpdirs-$fs" "$RUNS" \
    grpdirs "bash $here/fresh.sh $work/t20k/news" "env DRELLO=$work/t20k $bin/grpdirs" \
    "mkdir -p" "bash $here/fresh.sh $work/mk/tree" "sh -c 'cd $work/mk/tree && exec xargs -a $work/dirs20k mkdir -p'" \
    "grpdirs 2k" "bash $here/fresh.sh $work/t2k/news" "env DRELLO=$work/t2k $bin/grpdirs"
  report "grpdirs-$fs" grpdirs "mkdir -p" "<= 0.8" "grpdirs, 20,000 groups, fresh folder on $fs"
  growth "grpdirs on $fs, 2,000 -> 20,000 groups" 10 "grpdirs-$fs" "grpdirs 2k" "grpdirs-$fs" grpdirs
done

# One parent for every group, on the last place (tmpfs when there is one).
make_site "$work/f2k"
flat_active 2000 > "$work/f2k/lib/news/active"
make_site "$work/f4k"
flat_active 4000 > "$work/f4k/lib/news/active"
measure grpdirs-flat "$RUNS" \
  "2,000" "bash $here/fresh.sh $work/f2k/news" "env DRELLO=$work/f2k $bin/grpdirs" \
  "4,000" "bash $here/fresh.sh $work/f4k/news" "env DRELLO=$work/f4k $bin/grpdirs"
growth "grpdirs, one parent, 2,000 -> 4,000 groups" 2 grpdirs-flat "2,000" grpdirs-flat "4,000"
echo "load $(load_average)"
