#!/bin/bash
# Filing one article (the artsend_file test driver: start-up with the
# active file, FileArticle with its batch lines, the exit step that writes
# the active file back) on a site whose active file has 100,000 groups and
# whose sys file has 1,000 neighbours (half of them take the article),
# against reading and writing that active file once (`cat active > copy`,
# goal: at most 3 times its time), and the growth from a site of a tenth
# of the size (10,000 groups, 100 neighbours).
#
# Usage: bench/artsend.sh [BIN_DIR]   (BIN_DIR: the built programs, default build/bin)
# See common.sh for ROUNDS, WARMUP and BENCH_OUT.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
bin=$(bin_dir "${1:-}")
# artsend_file is a test driver: in the drivers folder beside the programs' folder.
driver=$bin/../drivers/artsend_file
[ -x "$driver" ] || driver=$(find "$bin/.." -name artsend_file -type f -perm -u+x 2> /dev/null | head -1)
[ -n "$driver" ] && [ -x "$driver" ] || { echo "no artsend_file below $bin/..: build first" >&2; exit 1; }
RUNS=${RUNS:-10}

work=$(mktemp -d /tmp/artsend-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A site of hierarchies x 10 groups (talk.h<i>.g<j>) and the given number of
# neighbours; the prepared article goes to talk.h000.g000.
make_site() {  # folder hierarchies neighbours
  local site=$1
  mkdir -p "$site/lib/news" "$site/spool/news" "$site/spool/batch" "$site/spool/uucp/tmp" "$site/sig" \
           "$site/log" "$site/news/talk/h000/g000"
  write_config "$site" news
  printf 'From:\nSubject:\nNewsgroups:\nMessage-ID:\nKeywords:\n' > "$site/lib/news/headers"
  awk -v n="$2" 'BEGIN { for (i = 0; i < n; i++) for (j = 0; j < 10; j++)
    printf "talk.h%03d.g%03d;world;30;1;%d\n", i, j, 100 + j }' > "$site/lib/news/active"
  # Even neighbours take talk, odd ones misc and rec only.
  awk -v n="$3" 'BEGIN { print "# neighbours"; print "marmot:all"
    for (i = 0; i < n; i++) printf "n%04d:%s\n", i, (i % 2 ? "misc,rec.all" : "comp,talk.all.g000") }' \
    > "$site/lib/news/sys"
  printf 'Path: marmot!joe\nFrom: joe@marmot\nNewsgroups: talk.h000.g000\nSubject: Bench\nKeywords: \nMessage-ID: <1@marmot>\n\nBody.\n' \
    > "$site/spool/uucp/tmp/posttemp"
  printf 'cat %s > %s\n' "$site/lib/news/active" "$work/copy" > "$site/cat.sh"
}
make_site "$work/big" 10000 1000
make_site "$work/small" 1000 100

out=$(DRELLO="$work/big" "$driver" file "$work/big/spool/uucp/tmp/posttemp")
[ "$out" = "Posted: talk.h000.g000 #101" ] || { echo "artsend_file: $out" >&2; exit 1; }
[ "$(wc -l < "$work/big/spool/batch/n0998")" = 1 ] || { echo "n0998 not queued" >&2; exit 1; }
[ ! -e "$work/big/spool/batch/n0999" ] || { echo "n0999 queued" >&2; exit 1; }
tr -d '\r' < "$work/big/lib/news/active" | grep -x 'talk.h000.g000;world;30;1;101' > /dev/null || { echo "active not raised" >&2; exit 1; }

echo "filing one article vs cat active > copy; load $(load_average)"
measure artsend "$RUNS" \
  "file" - "env DRELLO=$work/big $driver file $work/big/spool/uucp/tmp/posttemp" \
  "cat > copy" - "sh $work/big/cat.sh" \
  "file 10k" - "env DRELLO=$work/small $driver file $work/small/spool/uucp/tmp/posttemp"
report artsend file "cat > copy" "<= 3" "filing into 100,000 groups, 1,000 neighbours"
growth "filing, 10,000 -> 100,000 groups (x10 nbrs)" 10 artsend "file 10k" artsend file
echo "load $(load_average)"
