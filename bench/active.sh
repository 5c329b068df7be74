#!/bin/bash
# Loading a 100,000-group active file (the news_demo test driver: start-up,
# configuration, headers, news log and the active file) against `wc -l`
# reading the same file (goal: at most 3 times wc's time), and the growth
# from 10,000 to 100,000 groups.
#
# Usage: bench/active.sh [BIN_DIR]   (BIN_DIR: the built programs, default build/bin)
# See common.sh for ROUNDS, WARMUP and BENCH_OUT.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
bin=$(bin_dir "${1:-}")
# news_demo is a test driver: in the drivers folder beside the programs' folder.
demo=$bin/../drivers/news_demo
[ -x "$demo" ] || demo=$(find "$bin/.." -name news_demo -type f -perm -u+x 2> /dev/null | head -1)
[ -n "$demo" ] && [ -x "$demo" ] || { echo "no news_demo below $bin/..: build first" >&2; exit 1; }
RUNS=${RUNS:-10}

work=$(mktemp -d /tmp/active-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

make_site() {  # folder second-level third-level
  mkdir -p "$1/lib/news" "$1/spool/news" "$1/sig" "$1/log" "$1/news"
  printf 'From:\nSubject:;HILIGHT\nNewsgroups:\nMessage-ID:;IGNORE\n' > "$1/lib/news/headers"
  write_config "$1" news
  awk -v b="$2" -v c="$3" 'BEGIN {
    split("comp sci rec alt misc news soc talk", top, " ")
    for (t = 1; t <= 8; t++) for (i = 0; i < b; i++) for (j = 0; j < c; j++)
      printf "%s.h%03d.g%03d;world;30;%d;%d\n", top[t], i, j, j, j * 7 + 70000 }' > "$1/lib/news/active"
}
make_site "$work/a100k" 125 100
make_site "$work/a10k" 125 10
loaded=$(DRELLO="$work/a100k" "$demo" load)
[ "$loaded" = "groups: 100000" ] || { echo "news_demo loaded: $loaded" >&2; exit 1; }

echo "loading the active file vs wc -l; load $(load_average)"
# DRELLO is handed down by hyperfine itself: no program in between, so
# both sides pay one program start.
DRELLO="$work/a100k" measure active "$RUNS" \
  "load" - "$demo load" \
  "wc -l" - "wc -l $work/a100k/lib/news/active"
report active load "wc -l" "<= 3" "loading a 100,000-group active file"
DRELLO="$work/a10k" measure active10k "$RUNS" \
  "load 10k" - "$demo load" \
  "wc -l 10k" - "wc -l $work/a10k/lib/news/active"
report active10k "load 10k" "wc -l 10k" - "loading a 10,000-group active file"
growth "loading, 10,000 -> 100,000 groups" 10 active10k "load 10k" active load
echo "load $(load_average)"
