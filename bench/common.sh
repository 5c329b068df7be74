# Helpers shared by the benchmarks (bash; sourced, not run): timing, and
# the drello.cfg of a scratch site.
# RUNS: how many runs a measurement takes its best of (default 3).

RUNS=${RUNS:-3}

now_us() { echo $(($(date +%s%N) / 1000)); }

# Best wall time of $RUNS runs, in microseconds; before each run `prep N`
# is called (N the run number) unless prep is "-".
best_us_after() {  # prep|- command...
  local prep=$1 best=0 t0 t1 us i
  shift
  for ((i = 0; i < RUNS; i++)); do
    if [ "$prep" != - ]; then "$prep" "$i"; fi
    t0=$(now_us)
    "$@" > /dev/null 2>&1 < /dev/null
    t1=$(now_us)
    us=$((t1 - t0))
    if ((best == 0 || us < best)); then best=$us; fi
  done
  echo $best
}

# Best wall time of $RUNS runs of a command, in microseconds.
best_us() { best_us_after - "$@"; }

ms() { awk -v us="$1" 'BEGIN { printf "%9.1f ms", us / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Writes the drello.cfg of a scratch site (node "marmot") whose news tree
# is the folder news_folder below the site.
write_config() {  # site news_folder
  cat > "$1/drello.cfg" <<EOF
sysname;marmot
logname;marmot
user;joe
handle;Joe Bench
spool;$1/spool
libdir;$1/lib
sigdir;$1/sig
news;$1/$2
logfile;$1/log/uucp.log
oinit;ATZ
iinit;ATS0=1
port;0
EOF
}
