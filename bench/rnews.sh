#!/bin/bash
# Receiving a batch of news: drello-rnews filing a batch of 2,000 articles
# (about 2.6 MB, one group) on a scratch site, against INN's rnews handing
# the same batch to a private innd (tradspool storage, as in the tests) on
# a loopback port (goal: at most 0.5 times INN's time); the growth from
# 2,000 to 20,000 articles; and the history from 10,000 to 1,000,000
# entries: its lookups alone (the history_probe test driver: 10,000 lookups
# of IDs that are not there and 10,000 of IDs that are) and the filing of
# the 2,000 articles on a site with a history of each size.
#
# Every run files articles nobody has seen: the batch is made anew before
# each run, with Message-IDs of its own (untimed), so that neither side
# refuses it as duplicates. Needs root (innd runs as the user news) and
# inn2 (tools/install-deps.sh).
#
# Usage: bench/rnews.sh [BIN_DIR]   (BIN_DIR: the built programs, default build/bin)
# See common.sh for ROUNDS, WARMUP and BENCH_OUT.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
bin=$(bin_dir "${1:-}")
rnews=$bin/drello-rnews
[ -x "$rnews" ] || { echo "no $rnews: build first" >&2; exit 1; }
probe=$bin/../drivers/history_probe
[ -x "$probe" ] || probe=$(find "$bin/.." -name history_probe -type f -perm -u+x 2> /dev/null | head -1)
inn=/usr/lib/news/bin
[ -x "$inn/innd" ] || { echo "INN is missing: apt-get install inn2" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "run as root: innd runs as the user news" >&2; exit 1; }
RUNS=${RUNS:-5}

work=$(mktemp -d /tmp/rnews-bench.XXXXXX)
chmod 755 "$work"
innd_pid=""
cleanup() {
  [ -z "$innd_pid" ] || kill "$innd_pid" 2> /dev/null || true
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The batch maker: N articles of about 1,300 bytes in bench.test, their
# Message-IDs numbered after a run counter kept in the folder, so that each
# run's batch is new. Written to <folder>/batch.
cat > "$work/make-batch.sh" <<'MAKE'
#!/bin/sh
# make-batch.sh FOLDER ARTICLES
n=$(cat "$1/runs" 2> /dev/null || echo 0)
echo $((n + 1)) > "$1/runs"
awk -v n="$2" -v run="$n" -v tag="$(basename "$1")" 'BEGIN {
  body = ""
  for (i = 0; i < 16; i++) body = body "The quick brown fox jumps over the lazy dog, again and again, line " i ".\n"
  for (i = 0; i < n; i++) {
    a = "Path: ferret!joe\nFrom: joe@ferret.example.org (Joe Bench)\nNewsgroups: bench.test\n" \
        "Subject: Bench article " i "\nMessage-ID: <" run "." i "." tag "@ferret.example.org>\n" \
        "Date: Thu, 17 Dec 2026 09:00:00 GMT\nLines: 16\n\n" body
    printf "#! rnews %d\n%s", length(a), a
  }
}' > "$1/batch"
MAKE

# A site of ours taking bench.test, with no neighbour to pass it on to.
make_site() {  # folder
  local site=$1
  mkdir -p "$site/lib/news" "$site/spool/news" "$site/spool/batch" "$site/sig" "$site/log" "$site/news/bench/test" \
           "$site/news/junk"
  write_config "$site" news
  printf 'From:\nSubject:\nNewsgroups:\nMessage-ID:\n' > "$site/lib/news/headers"
  printf 'junk;world;30;1;0\nbench.test;world;30;1;0\n' > "$site/lib/news/active"
  printf 'marmot:all\n' > "$site/lib/news/sys"
}
make_site "$work/d2k"
make_site "$work/d20k"

# INN: innd in the scratch folder on a free loopback port, as the tests
# start it.
i=$work/inn
mkdir -p "$i"/{etc,db,spool/articles,spool/incoming,spool/outgoing,spool/archive,run,log,tmp,overview,http}
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$i/etc/inn.conf" <<CONF
domain: localdomain
pathhost: inn.bench
server: 127.0.0.1
bindaddress: 127.0.0.1
port: $port
pathnews: $i
pathbin: $inn
pathetc: $i/etc
pathdb: $i/db
pathspool: $i/spool
pathrun: $i/run
pathlog: $i/log
pathtmp: $i/tmp
pathoverview: $i/overview
pathhttp: $i/http
pathincoming: $i/spool/incoming
patharticles: $i/spool/articles
pathoutgoing: $i/spool/outgoing
patharchive: $i/spool/archive
ovmethod: tradindexed
hismethod: hisv6
enableoverview: false
mta: "/bin/true %s"
artcutoff: 0
pgpverify: false
doinnwatch: false
CONF
printf 'method tradspool {\n  newsgroups: *\n  class: 0\n}\n' > "$i/etc/storage.conf"
printf 'ME:*::\n' > "$i/etc/newsfeeds"
printf 'peer ME {\n  hostname: "localhost, 127.0.0.1"\n}\n' > "$i/etc/incoming.conf"
printf 'control 0000000000 0000000001 n\ncontrol.cancel 0000000000 0000000001 n\njunk 0000000000 0000000001 n\nbench.test 0000000000 0000000001 y\n' > "$i/db/active"
: > "$i/db/newsgroups"
: > "$i/db/history"
chown -R news:news "$i"
(cd "$i/db" && INNCONF=$i/etc/inn.conf "$inn/makedbz" -i -o)
INNCONF=$i/etc/inn.conf "$inn/innd" -d > "$i/innd.out" 2>&1 &
innd_pid=$!
for _ in $(seq 150); do
  (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null && break
  sleep 0.1
done
(exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null || { cat "$i/innd.out" >&2; echo "innd did not start" >&2; exit 1; }
mkdir -p "$work/inn2k"

# Both take the batch whole, once, before the timing.
sh "$work/make-batch.sh" "$work/d2k" 2000
DRELLO=$work/d2k "$rnews" "$work/d2k/batch" || { echo "drello-rnews failed" >&2; exit 1; }
[ "$(tr -d '\r' < "$work/d2k/lib/news/active" | grep '^bench.test;')" = "bench.test;world;30;1;2000" ] ||
  { echo "drello-rnews did not file 2,000 articles" >&2; exit 1; }
sh "$work/make-batch.sh" "$work/inn2k" 2000
INNCONF=$i/etc/inn.conf "$inn/rnews" "$work/inn2k/batch" || { echo "INN's rnews failed" >&2; exit 1; }
sleep 1
[ "$(find "$i/spool/articles/bench/test" -type f | wc -l)" = 2000 ] || { echo "INN did not file 2,000 articles" >&2; exit 1; }

echo "drello-rnews vs INN's rnews, 2,000 articles; load $(load_average)"
measure rnews "$RUNS" \
  "drello-rnews" "sh $work/make-batch.sh $work/d2k 2000" "env DRELLO=$work/d2k $rnews $work/d2k/batch" \
  "inn rnews" "sh $work/make-batch.sh $work/inn2k 2000" "env INNCONF=$i/etc/inn.conf $inn/rnews $work/inn2k/batch" \
  "drello-rnews 20k" "sh $work/make-batch.sh $work/d20k 20000" "env DRELLO=$work/d20k $rnews $work/d20k/batch"
report rnews drello-rnews "inn rnews" "<= 0.5" "filing a batch of 2,000 articles"
growth "filing, 2,000 -> 20,000 articles" 10 rnews drello-rnews rnews "drello-rnews 20k"

if [ -n "$probe" ] && [ -x "$probe" ]; then
  # The history's lookups alone: 20,000 in a history of each size.
  mkdir -p "$work/h10k" "$work/h1m"
  "$probe" fill "$work/h10k/history" 10000
  "$probe" fill "$work/h1m/history" 1000000
  echo "history lookups, 10,000 vs 1,000,000 entries; load $(load_average)"
  measure history "$RUNS" \
    "lookups 10k" - "$probe look $work/h10k/history 10000" \
    "lookups 1M" - "$probe look $work/h1m/history 1000000"
  growth "history: 20,000 lookups, 10,000 -> 1,000,000 entries" 100 history "lookups 10k" history "lookups 1M"
  # What the history's size costs a receiving site: the same batch of
  # 2,000 articles filed on a site whose history holds 10,000 entries and
  # on one whose history holds 1,000,000.
  for h in 10k 1m; do
    make_site "$work/s$h"
    cp "$work/h$h/history" "$work/s$h/lib/news/history"
  done
  echo "filing 2,000 articles with a history of 10,000 vs 1,000,000 entries; load $(load_average)"
  measure history_filing "$RUNS" \
    "history 10k" "sh $work/make-batch.sh $work/s10k 2000" "env DRELLO=$work/s10k $rnews $work/s10k/batch" \
    "history 1M" "sh $work/make-batch.sh $work/s1m 2000" "env DRELLO=$work/s1m $rnews $work/s1m/batch"
  growth "filing 2,000, history 10,000 -> 1,000,000" 100 history_filing "history 10k" history_filing "history 1M"
else
  echo "(no history_probe driver: the history is not measured)"
fi
echo "load $(load_average)"
