#!/bin/bash
# Times the filing of one article (the artsend_file driver: start-up with
# the active file, FileArticle, the exit step that writes the active file
# back) on a site whose active file has 100,000 groups and whose sys file
# has 1,000 neighbours (half of which take the article), against reading
# and writing that active file once (`cat active > copy`), and against a
# site of a tenth of the size (10,000 groups, 100 neighbours) for the growth.
#
# Usage: bench/artsend.sh [BIN_DIR]   (BIN_DIR: the built programs, default build/bin)
#
# The scratch folder is made in $BENCH_DIR, by default /dev/shm when it
# exists, else /tmp. Every run is timed warm, best of $RUNS.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build/bin}" && pwd)
RUNS=${RUNS:-5}
. "$here/common.sh"
[ -x "$bin/artsend_file" ] || { echo "no $bin/artsend_file: build first" >&2; exit 1; }
base=${BENCH_DIR:-$([ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo /tmp)}
work=$(mktemp -d "$base/artsend-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A site with groups x 10 groups in the active file (talk.h<i>.g<j>) and
# the given number of neighbours; the article goes to talk.h000.g000.
make_site() {  # folder hierarchies neighbours
  local site=$1
  mkdir -p "$site/lib/news" "$site/spool/news" "$site/spool/batch" "$site/spool/uucp/tmp" "$site/sig" \
           "$site/log" "$site/news/talk/h000/g000"
  write_config "$site" news
  printf 'From:\nSubject:\nNewsgroups:\nMessage-ID:\nKeywords:\n' > "$site/lib/news/headers"
  awk -v n="$2" 'BEGIN { for (i = 0; i < n; i++) for (j = 0; j < 10; j++)
    printf "talk.h%03d.g%03d;world;30;1;%d\n", i, j, 100 + j }' > "$site/lib/news/active"
  # Even neighbours take talk, odd ones only misc.
  awk -v n="$3" 'BEGIN { print "# neighbours"; print "marmot:all"
    for (i = 0; i < n; i++) printf "n%04d:%s\n", i, (i % 2 ? "misc,rec.all" : "comp,talk.all.g000") }' \
    > "$site/lib/news/sys"
  printf 'Path: marmot!joe\nFrom: joe@marmot\nNewsgroups: talk.h000.g000\nSubject: Bench\nKeywords: \nMessage-ID: <1@marmot>\n\nBody.\n' \
    > "$site/spool/uucp/tmp/posttemp"
}

make_site "$work/big" 10000 1000
make_site "$work/small" 1000 100
make_site "$work/none" 0 0
printf 'Path: marmot!joe\nNewsgroups: talk.h000.g000\n\nBody.\n' > "$work/none/spool/uucp/tmp/posttemp"

out=$(DRELLO="$work/big" "$bin/artsend_file" file "$work/big/spool/uucp/tmp/posttemp")
[ "$out" = "Posted: talk.h000.g000 #101" ] || { echo "artsend_file: $out" >&2; exit 1; }
[ "$(wc -l < "$work/big/spool/batch/n0998")" = 1 ] || { echo "n0998 not queued" >&2; exit 1; }
[ ! -e "$work/big/spool/batch/n0999" ] || { echo "n0999 queued" >&2; exit 1; }

file_big=$(best_us env DRELLO="$work/big" "$bin/artsend_file" file "$work/big/spool/uucp/tmp/posttemp")
file_small=$(best_us env DRELLO="$work/small" "$bin/artsend_file" file "$work/small/spool/uucp/tmp/posttemp")
file_none=$(best_us env DRELLO="$work/none" "$bin/artsend_file" file "$work/none/spool/uucp/tmp/posttemp")
cat_big=$(best_us sh -c "cat '$work/big/lib/news/active' > '$work/copy'")
cat_small=$(best_us sh -c "cat '$work/small/lib/news/active' > '$work/copy'")
size=$(wc -c < "$work/big/lib/news/active")

echo "Scratch folder $work; best of $RUNS runs."
echo
echo "Filing one article (start-up, filing, 500 batch lines, active file saved):"
echo "  100,000 groups, 1,000 neighbours  $(ms "$file_big")"
echo "   10,000 groups,   100 neighbours  $(ms "$file_small")"
echo "        0 groups,     0 neighbours  $(ms "$file_none") (start-up and filing alone)"
echo "  cat active > copy, 100,000 groups $(ms "$cat_big") ($size bytes)"
echo "  cat active > copy,  10,000 groups $(ms "$cat_small")"
echo "  filing / cat:                     $(ratio "$file_big" "$cat_big") (goal: 3 or less)"
echo "  100,000 / 10,000 groups:          $(ratio "$file_big" "$file_small")," \
     "without the start-up: $(ratio $((file_big - file_none)) $((file_small - file_none))) (10 is linear)"
