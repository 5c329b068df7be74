#!/bin/sh
# Watches a whole call on one machine, without a modem: dialsys calls the
# neighbour "ferret" played by the modem simulator (build/drivers/modemsim),
# logs in with the chat of L.sys and hands the line to Taylor UUCP's uucico,
# which sends a file queued with uucp to ferret's uucico behind the
# simulated modem. Both ends of Taylor UUCP use private configurations in a
# fresh temporary folder, never /etc/uucp or /var/spool/uucp; that needs
# root (uucico and uucp take another configuration only from root).
# DRELLO_DEMO_BIN=<folder of built programs> skips the build (for tests).
set -eu
cd "$(dirname "$0")/.."
if [ -n "${DRELLO_DEMO_BIN:-}" ]; then
  bin=$DRELLO_DEMO_BIN
else
  sh tools/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRELLO_TESTS=OFF >/dev/null
  cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
  bin=$(pwd)/build/bin
fi
modemsim=$bin/../drivers/modemsim
[ "$(id -u)" -eq 0 ] || { echo "watch-call.sh: run it as root (private Taylor UUCP configurations)" >&2; exit 1; }
for tool in /usr/sbin/uucico /usr/bin/uucp /usr/bin/socat "$modemsim"; do
  [ -x "$tool" ] || { echo "watch-call.sh: $tool is missing (sh tools/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
site=$(sh sample/make-site.sh "$work/site")
sim=""
cleanup() { [ -z "$sim" ] || kill "$sim" 2>/dev/null || true; }
trap cleanup EXIT INT TERM

# ferret in L.sys: a carriage return wakes the neighbour, whose first
# "login:" came at once on connect and went with the line's settle.
echo 'ferret Any HAYES 19200 ATDT5551234 "" <CR> ogin: umarmots ssword: secret' > "$site/lib/uucp/L.sys"

# Taylor UUCP at marmots (this site) and at ferret, each below $work.
taylor() {  # side node
  mkdir -p "$work/$1/spool" "$work/$1/pub" "$work/$1/lock" "$work/$1/bin"
  cat > "$work/$1/config" <<END
nodename $2
spool $work/$1/spool
pubdir $work/$1/pub
lockdir $work/$1/lock
logfile $work/$1/Log
statfile $work/$1/Stats
debugfile $work/$1/Debug
sysfile $work/$1/sys
portfile $work/$1/port
END
}
taylor marmots marmots
taylor ferret ferret
# marmots reaches ferret through the line dialsys holds: a pipe port whose
# command relays to the modem's device. uucico neither dials nor chats.
printf 'port dialsys\ntype pipe\ncommand /usr/bin/socat - %s\n' "$work/modem" > "$work/marmots/port"
printf 'system ferret\ntime any\nport dialsys\nchat ""\n' > "$work/marmots/sys"
printf 'system marmots\ncalled-login umarmots\n' > "$work/ferret/sys"
: > "$work/ferret/port"
# The uucico and uuxqt dialsys starts: Taylor's, with marmots' configuration.
for program in uucico uuxqt; do
  printf '#!/bin/sh\nexec /usr/sbin/%s -I %s "$@"\n' "$program" "$work/marmots/config" > "$work/marmots/bin/$program"
  chmod 755 "$work/marmots/bin/$program"
done
# Taylor's programs run as the user uucp.
chmod -R a+rwX "$work"

echo "Hello from marmots, $(date)" > "$work/hello.txt"
uucp -I "$work/marmots/config" -r "$work/hello.txt" 'ferret!~/hello.txt'
echo "Queued: hello.txt for ferret"

# ferret: the modem and the login umarmots/secret, then its uucico on the line.
"$modemsim" --link "$work/modem" --log "$work/modem.log" --login umarmots --password secret \
  -- /usr/sbin/uucico -I "$work/ferret/config" -u umarmots &
sim=$!
for _ in $(seq 50); do [ -e "$work/modem" ] && break; sleep 0.1; done

status=0
(cd "$work" && DRELLO=$site DRELLO_PORT_0=$work/modem DRELLO_LOCKDIR=$work/marmots/lock \
   PATH=$work/marmots/bin:$PATH "$bin/dialsys" -x1 ferret) || status=$?
echo "---- dialsys ended with status $status"
echo "---- the simulated modem and ferret's login ($work/modem.log)"
cat "$work/modem.log"
echo "---- Taylor UUCP at marmots ($work/marmots/Log)"
cat "$work/marmots/Log" 2>/dev/null || true
echo "---- Taylor UUCP at ferret ($work/ferret/Log)"
cat "$work/ferret/Log" 2>/dev/null || true
if [ -f "$work/ferret/pub/hello.txt" ]; then
  echo "---- arrived at ferret: $(cat "$work/ferret/pub/hello.txt")"
else
  echo "---- nothing arrived at ferret"
  status=1
fi
echo "Everything stays in $work."
exit $status
