#!/bin/bash
# Times grpdirs and the loading of the active file:
#   - grpdirs making the tree of 20,000 groups (8 hierarchies x 50 x 50)
#     against `xargs mkdir -p` making the same folders, and against grpdirs
#     on 2,000 groups of the same shape (linear growth);
#   - grpdirs over the 20,000 groups once the tree exists (every level
#     tested, nothing made);
#   - the news unit's start-up loading a 100,000-group active file (the
#     news_demo driver: configuration, headers, news log, active file)
#     against `wc -l` and `awk` reading the same file, and against 10,000
#     groups (linear growth); and rewriting it at exit (news_demo raise);
#   - the worst case for the file system layer: groups that all share one
#     parent (alt.g00001, alt.g00002, ...) at 2,000 and 4,000 groups.
#
# Usage: bench/grpdirs.sh [BIN_DIR]   (BIN_DIR: the built programs, default build/bin)
#
# The scratch folder is made in $BENCH_DIR, by default /dev/shm when it
# exists (removing tens of thousands of folders from a disk mounted with
# "discard" takes longer than the whole benchmark), else /tmp. Every run is
# timed warm, best of $RUNS; each run that makes folders gets a fresh tree.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build/bin}" && pwd)
RUNS=${RUNS:-3}
. "$here/common.sh"
for program in grpdirs news_demo; do
  [ -x "$bin/$program" ] || { echo "no $bin/$program: build first" >&2; exit 1; }
done
base=${BENCH_DIR:-$([ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo /tmp)}
work=$(mktemp -d "$base/grpdirs-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A site whose news folder is given per run (news;$site/$2).
make_site() {  # folder news-subfolder
  local site=$1
  mkdir -p "$site/lib/news" "$site/spool/news" "$site/sig" "$site/log"
  printf 'From:\nSubject:;HILIGHT\nNewsgroups:\nMessage-ID:;IGNORE\n' > "$site/lib/news/headers"
  set_news "$site" "${2:-news}"
}
set_news() {  # site news-subfolder
  local site=$1
  write_config "$site" "$2"
  mkdir -p "$site/$2"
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


echo "Scratch folder $work; best of $RUNS runs."

# --- making the tree ------------------------------------------------------
make_site "$work/t20k"
tree_active 50 50 > "$work/t20k/lib/news/active"
make_site "$work/t2k"
tree_active 50 5 > "$work/t2k/lib/news/active"
sed 's/;.*//; s|\.|/|g' "$work/t20k/lib/news/active" > "$work/dirs20k"

fresh20k() { set_news "$work/t20k" "news$1"; }
fresh2k() { set_news "$work/t2k" "news$1"; }

g20k=$(best_us_after fresh20k env DRELLO="$work/t20k" "$bin/grpdirs")
made=$(find "$work/t20k/news0" -mindepth 3 -type d | wc -l)
[ "$made" = 20000 ] || { echo "grpdirs made $made group folders, not 20000" >&2; exit 1; }
g2k=$(best_us_after fresh2k env DRELLO="$work/t2k" "$bin/grpdirs")
# xargs mkdir -p, each run in a fresh folder of its own.
mk20k=0
for ((i = 0; i < RUNS; i++)); do
  mkdir -p "$work/mk$i"
  t0=$(now_us)
  (cd "$work/mk$i" && xargs mkdir -p < "$work/dirs20k")
  t1=$(now_us)
  us=$((t1 - t0))
  if ((mk20k == 0 || us < mk20k)); then mk20k=$us; fi
done
set_news "$work/t20k" news0
again20k=$(best_us_after - env DRELLO="$work/t20k" "$bin/grpdirs")

echo
echo "grpdirs, making the tree (8 hierarchies x 50 x 50 groups):"
echo "  20,000 groups, 20,408 folders   $(ms "$g20k")"
echo "   2,000 groups,  2,408 folders   $(ms "$g2k")"
echo "  xargs mkdir -p, the same 20,000 $(ms "$mk20k")"
echo "  grpdirs / mkdir -p:             $(ratio "$g20k" "$mk20k")"
echo "  20,000 / 2,000 groups:          $(ratio "$g20k" "$g2k") (10 is linear)"
echo "  20,000 groups, tree exists      $(ms "$again20k")"

# --- loading the active file ----------------------------------------------
make_site "$work/a100k"
tree_active 125 100 > "$work/a100k/lib/news/active"
make_site "$work/a10k"
tree_active 125 10 > "$work/a10k/lib/news/active"
make_site "$work/a0"
: > "$work/a0/lib/news/active"
groups=$(DRELLO="$work/a100k" "$bin/news_demo" load)
[ "$groups" = "groups: 100000" ] || { echo "news_demo loaded: $groups" >&2; exit 1; }

l100k=$(best_us_after - env DRELLO="$work/a100k" "$bin/news_demo" load)
l10k=$(best_us_after - env DRELLO="$work/a10k" "$bin/news_demo" load)
l0=$(best_us_after - env DRELLO="$work/a0" "$bin/news_demo" load)
wc100k=$(best_us_after - wc -l "$work/a100k/lib/news/active")
awk100k=$(best_us_after - awk -F';' '{ n++; h += $5 } END { print n, h }' "$work/a100k/lib/news/active")
cp "$work/a100k/lib/news/active" "$work/active100k"
restore() { cp "$work/active100k" "$work/a100k/lib/news/active"; }
s100k=$(best_us_after restore env DRELLO="$work/a100k" "$bin/news_demo" raise talk.h124.g099)

echo
echo "Loading the active file (start-up of configuration, headers, news log, active file):"
echo "  100,000 groups                  $(ms "$l100k")"
echo "   10,000 groups                  $(ms "$l10k")"
echo "        0 groups (start-up)       $(ms "$l0")"
echo "  wc -l, 100,000 lines            $(ms "$wc100k")"
echo "  awk, 100,000 lines, 5 fields    $(ms "$awk100k")"
echo "  load / wc -l:                   $(ratio "$l100k" "$wc100k")"
echo "  load / awk:                     $(ratio "$l100k" "$awk100k")"
echo "  100,000 / 10,000 groups:        $(ratio "$l100k" "$l10k")," \
     "without the start-up: $(ratio $((l100k - l0)) $((l10k - l0))) (10 is linear)"
echo "  load, raise one group, rewrite  $(ms "$s100k") (temporary file, fsync, rename)"

# --- one parent for every group -------------------------------------------
make_site "$work/f4k"
flat_active 4000 > "$work/f4k/lib/news/active"
make_site "$work/f2k"
flat_active 2000 > "$work/f2k/lib/news/active"
freshf4k() { set_news "$work/f4k" "news$1"; }
freshf2k() { set_news "$work/f2k" "news$1"; }
f4k=$(best_us_after freshf4k env DRELLO="$work/f4k" "$bin/grpdirs")
f2k=$(best_us_after freshf2k env DRELLO="$work/f2k" "$bin/grpdirs")
echo
echo "grpdirs, every group in one parent folder (alt.g00001 ...):"
echo "  4,000 groups                    $(ms "$f4k")"
echo "  2,000 groups                    $(ms "$f2k")"
echo "  4,000 / 2,000 groups:           $(ratio "$f4k" "$f2k") (2 is linear, 4 quadratic)"
