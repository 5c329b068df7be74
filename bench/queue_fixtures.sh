# Queue fixtures shared by bench/joblist.sh and bench/spoolsum.sh (bash;
# sourced): a drello site and a Taylor UUCP spool holding the same jobs.
# With BENCH_FIXTURES set, they are built there once and kept for later
# runs; else in the benchmark's scratch folder.
SYSTEMS=50

# A drello site: drello.cfg, L.sys with $SYSTEMS neighbours, and per
# neighbour $2 jobs: command file, 512-byte data file and description file
# in the local directory "marmot".
make_queue_site() {  # folder jobs-per-neighbour
  local site=$1 per=$2
  [ -e "$site/.built" ] && return 0
  rm -rf "$site"
  mkdir -p "$site/lib/uucp" "$site/spool/uucp/marmot" "$site/sig" "$site/news" "$site/log"
  write_config "$site" news
  for ((s = 0; s < SYSTEMS; s++)); do mkdir -p "$site/spool/uucp/$(printf nb%02d $s)"; done
  awk -v systems=$SYSTEMS -v per="$per" -v spool="$site/spool/uucp" -v lsys="$site/lib/uucp/L.sys" '
    BEGIN {
      digits = "0123456789abcdefghijklmnopqrstuvwxyz"
      payload = sprintf("%512s", "")
      for (s = 0; s < systems; s++) {
        sys = sprintf("nb%02d", s)
        print sys " Any HAYES 2400 ATDT555" s " ogin: marmot" > lsys
        for (j = 0; j < per; j++) {
          m = s * per + j; num = ""
          for (k = 0; k < 4; k++) { num = substr(digits, m % 36 + 1, 1) num; m = int(m / 36) }
          stem = "a" num
          f = spool "/" sys "/" stem ".c"
          print "S D." sys stem " D." sys stem " joe - D." sys stem " 0666" > f; close(f)
          f = spool "/" sys "/" stem ".d"; printf "%s", payload > f; close(f)
          f = spool "/marmot/" stem ".b"
          printf "C rmail user%d@%s\nR joe\nF D.%s%s\n", s * per + j, sys, sys, stem > f; close(f)
        }
      }
    }'
  touch "$site/.built"
}

# A Taylor UUCP spool with the same jobs: per system a C. file and a
# 512-byte D. file per job, as uux queues an rmail, and a private
# configuration (uustat -I) naming the spool and the systems, so nothing
# under /etc/uucp or /var/spool/uucp is touched. uustat is setuid uucp: the
# spool must belong to uucp, which needs root. The spool is the folder
# "spool" in the fixture, or the one the third argument names ("spool/uucp"
# for a drello site that reads the same queue).
make_taylor() {  # folder jobs-per-system [spool folder below it]
  local dir=$1 per=$2 sub=${3:-spool}
  [ -e "$dir/.built" ] && return 0
  rm -rf "$dir"
  mkdir -p "$dir/$sub" "$dir/pub" "$dir/log"
  printf 'nodename marmot\nspool %s/%s\npubdir %s/pub\nlogfile %s/log/Log\nstatfile %s/log/Stats\ndebugfile %s/log/Debug\nsysfile %s/sys\n' \
    "$dir" "$sub" "$dir" "$dir" "$dir" "$dir" "$dir" > "$dir/config"
  : > "$dir/sys"
  for ((s = 0; s < SYSTEMS; s++)); do
    printf 'system nb%02d\ntime any\n\n' $s >> "$dir/sys"
    mkdir -p "$dir/$sub/$(printf nb%02d $s)/C." "$dir/$sub/$(printf nb%02d $s)/D."
  done
  awk -v systems=$SYSTEMS -v per="$per" -v spool="$dir/$sub" '
    BEGIN {
      payload = sprintf("%512s", "")
      for (s = 0; s < systems; s++) {
        sys = sprintf("nb%02d", s)
        for (j = 0; j < per; j++) {
          num = sprintf("%05d", s * per + j)
          f = spool "/" sys "/C./C.N" num
          printf "E D.N%s D.marmotN%s joe -C D.N%s 0666 \"\" 0 rmail user%d@%s\n", num, num, num, s * per + j, sys > f
          close(f)
          f = spool "/" sys "/D./D.N" num; printf "%s", payload > f; close(f)
        }
      }
    }'
  # As Taylor leaves them: readable by uucp alone.
  find "$dir/$sub" -type f -print0 | xargs -0 chmod 0600
  chown -R uucp:uucp "$dir"
  touch "$dir/.built"
}

# Taylor UUCP's uustat, and root to hand it its spool.
have_taylor() {
  if ! command -v uustat > /dev/null && [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q uucp > /dev/null 2>&1 || true
  fi
  command -v uustat > /dev/null || { echo "Taylor UUCP's uustat is not installed (apt-get install uucp)" >&2; return 1; }
  [ "$(id -u)" = 0 ] || { echo "not root: Taylor's spool cannot be given to uucp" >&2; return 1; }
}

# The folder fixtures are built in: $BENCH_FIXTURES (kept) or under $1.
fixture_dir() {  # scratch
  if [ -n "${BENCH_FIXTURES:-}" ]; then mkdir -p "$BENCH_FIXTURES" && chmod 755 "$BENCH_FIXTURES" && echo "$BENCH_FIXTURES"
  else echo "$1"; fi
}
