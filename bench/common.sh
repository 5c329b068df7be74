# Helpers shared by the benchmarks (bash; sourced, not run): measuring with
# hyperfine, medians and ratios from its JSON export, the drello.cfg of a
# scratch site.
#
# Settings (environment):
#   ROUNDS     alternating rounds per comparison (default 3): the commands
#              compared run in turn, A B A B A B, each round a batch of runs,
#              so a change in the machine's load falls on both sides
#   WARMUP     untimed runs before each batch (default 2)
#   BENCH_OUT  where the JSON exports and summary.txt are kept
#              (default /tmp/drello-bench)

ROUNDS=${ROUNDS:-3}
WARMUP=${WARMUP:-2}
BENCH_OUT=${BENCH_OUT:-/tmp/drello-bench}
mkdir -p "$BENCH_OUT"

# hyperfine and jq, installed from the Debian archive when missing (as root).
need_tools() {
  local missing=()
  command -v hyperfine > /dev/null || missing+=(hyperfine)
  command -v jq > /dev/null || missing+=(jq)
  ((${#missing[@]} == 0)) && return 0
  if [ "$(id -u)" = 0 ] && command -v apt-get > /dev/null; then
    echo "Installing ${missing[*]} ..." >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" > /dev/null ||
      { apt-get update -q > /dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" > /dev/null; }
  fi
  command -v hyperfine > /dev/null && command -v jq > /dev/null ||
    { echo "the benchmarks need hyperfine and jq (apt-get install hyperfine jq)" >&2; exit 1; }
}
need_tools

load_average() { cut -d' ' -f1-3 /proc/loadavg; }

# measure NAME RUNS label prepare command [label prepare command ...]
# Runs the commands with hyperfine (no shell between: each command is split
# into words, so its arguments must not hold spaces) in $ROUNDS alternating
# rounds of RUNS timed runs after $WARMUP warm-up runs each. "prepare" is a
# command run before every run of its command (a fresh folder, say), or "-".
# Output goes into a pipe, as when a user pipes it on. The export is
# $BENCH_OUT/NAME.json; its runs are found by label.
measure() {
  local name=$1 runs=$2 args=() preps=() any_prep=0 r i
  shift 2
  local -a cmds=("$@")
  for ((r = 0; r < ROUNDS; r++)); do
    for ((i = 0; i < ${#cmds[@]}; i += 3)); do
      args+=(-n "${cmds[i]}" "${cmds[i + 2]}")
      if [ "${cmds[i + 1]}" = - ]; then preps+=(--prepare true); else preps+=(--prepare "${cmds[i + 1]}"); any_prep=1; fi
    done
  done
  ((any_prep)) || preps=()
  hyperfine -N --style none --output=pipe -w "$WARMUP" -r "$runs" "${preps[@]}" \
    --export-json "$BENCH_OUT/$name.json" "${args[@]}" > "$BENCH_OUT/$name.log" 2>&1 ||
    { cat "$BENCH_OUT/$name.log" >&2; echo "hyperfine failed: $name" >&2; exit 1; }
}

# The median in milliseconds of every run of a label in a measurement.
median_ms() {  # name label
  jq -r --arg l "$2" '[.results[] | select(.command == $l) | .times[]] | sort |
    (if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end) * 1000' \
    "$BENCH_OUT/$1.json"
}

# The mean processor time (user + system) in milliseconds of a label's runs
# in a measurement: less disturbed than the wall time by other programs
# sharing the machine's cores.
cpu_ms() {  # name label
  jq -r --arg l "$2" '[.results[] | select(.command == $l) | .user + .system] | add / length * 1000' \
    "$BENCH_OUT/$1.json"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Prints a measurement's medians and their ratio against a goal, then the
# ratio of the mean processor times, and keeps the line in
# $BENCH_OUT/summary.txt.
#   report NAME label peer-label "goal" text    (goal e.g. "<= 0.5", or "-")
report() {
  local name=$1 a=$2 b=$3 goal=$4 text=$5 ta tb r ca cb verdict=""
  ta=$(median_ms "$name" "$a")
  tb=$(median_ms "$name" "$b")
  r=$(ratio "$ta" "$tb")
  ca=$(cpu_ms "$name" "$a")
  cb=$(cpu_ms "$name" "$b")
  if [ "$goal" != - ]; then
    verdict=$(awk -v r="$r" -v g="${goal#<= }" 'BEGIN { print (r <= g ? "met" : "MISSED") }')
    verdict="  goal $goal: $verdict"
  fi
  local line
  line=$(printf '%-46s %9.2f ms  %-16s %9.2f ms  ratio %5s%s; cpu %.2f / %.2f ms = %s' "$text" "$ta" "$b" "$tb" "$r" \
    "$verdict" "$ca" "$cb" "$(ratio "$ca" "$cb")")
  echo "$line"
  echo "$line" >> "$BENCH_OUT/summary.txt"
}

# Growth from a small to a large size: the ratio of two medians (of two
# measurements), beside the ratio of the sizes; linear growth gives about
# the size ratio once the start-up is small beside the work.
growth() {  # text size-ratio small-name small-label large-name large-label
  local ts tl line
  ts=$(median_ms "$3" "$4")
  tl=$(median_ms "$5" "$6")
  local cs cl
  cs=$(cpu_ms "$3" "$4")
  cl=$(cpu_ms "$5" "$6")
  line=$(printf '%-46s %9.2f ms -> %9.2f ms  x%s (sizes x%s); cpu %.2f -> %.2f ms x%s' "$1" "$ts" "$tl" \
    "$(ratio "$tl" "$ts")" "$2" "$cs" "$cl" "$(ratio "$cl" "$cs")")
  echo "$line"
  echo "$line" >> "$BENCH_OUT/summary.txt"
}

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

# The built programs' folder from the first argument of a benchmark, by
# default build/bin.
bin_dir() { cd "${1:-$here/../build/bin}" && pwd; }
