#!/bin/sh
# sendbatches.sh: sends a DRELLO site's batch files to its neighbours as
# rnews jobs of Taylor UUCP.
#
#   sendbatches.sh [-I uucp-config] [system ...]
#
# artsend appends the path of every article it queues for a neighbour, one
# line each, to the neighbour's batch file SPOOL/batch/<system>. For each
# batch file (or only those of the systems named) this script
#
#   - takes the batch file's lock (the file <batch>.lock beside it, the lock
#     artsend holds while it appends a line), so that no posting is added
#     while the batch is built and no line is lost when the file is rewritten;
#   - reads every listed article that still exists. An article listed twice
#     is sent once, and so is an article listed under two paths (a
#     cross-post filed in two groups): one whose Message-ID this run has
#     already put into the neighbour's batches is not sent again. A path
#     outside the site's news folder, an article reached through a symbolic
#     link at any level below it (artsend refuses those too) and a last line
#     without its line end (cut short) are not sent, each named in a
#     message, and the run ends with status 1. Each article is opened once
#     and read from what was opened; the batch file and its lock are used
#     only when they are regular files, never through a link;
#   - builds rnews batches of them: for every article a line
#     "#! rnews <bytes>" and the article. With a size limit a batch holds at
#     most that many bytes, and the articles go into as many batches as it
#     takes (an article larger than the limit goes alone in a batch of its
#     own). With compress=gzip each batch is sent as the line "#! cunbatch"
#     followed by the batch compressed by gzip, which INN's rnews and
#     drello-rnews both unpack;
#   - queues each batch with Taylor's uux as standard input of "rnews" on the
#     neighbour (uux -p -r -z <system>!rnews), to go at the next call. With a
#     jobs limit it first counts the jobs already waiting for the neighbour
#     (uustat -s <system>: one line per job, mail jobs too) and adds none
#     once the limit is reached;
#   - rewrites the batch file so that it holds exactly the lines of the
#     articles not queued (those held back by the jobs limit, and those of
#     the batch uux refused and of every batch after it), in their order;
#     the lines of the queued articles and those named as not sent go. When
#     an article cannot be read, nothing is queued and the batch file stays
#     as it was. Either way what stays goes next time.
#
# The limits of each neighbour are read from LIBDIR/news/batcher.cfg (LIBDIR
# is drello.cfg's "libdir" value): comment lines start with "#", every
# other line is
#
#   default   size=<bytes> compress=none|gzip jobs=<n>
#   <system>  size=<bytes> compress=none|gzip jobs=<n>
#
# with any of the keys left out. A neighbour's line overrides the default
# line key by key; a key set on neither is size=0 (no limit),
# compress=none, jobs=0 (no limit). An old line "<system> rnews" (system
# and command) sets nothing. A site without the file sends every batch
# file whole as one job. A line the script cannot read is named with its
# line number and nothing is sent; it never guesses.
#
# drello.cfg is read from the folder named by the environment variable
# DRELLO, else from the current folder; its "spool", "libdir" and "news"
# values say where the batch files, batcher.cfg and the articles lie (a
# drive letter stands for "/" or for the folder DRELLO_DRIVE_<letter>
# names, as in the programs).
#
# -I names a private Taylor UUCP configuration for uux and uustat; the
# environment variables UUX and UUSTAT name other uux and uustat programs
# (default: uux and uustat on PATH). Run it from cron as the user who posts,
# or as root:
#
#   */30 * * * *  DRELLO=/srv/drello sh /usr/local/share/drello/sendbatches.sh
#
# Exit status, as the DRELLO programs end:
#   0      every batch file was sent, had nothing to send, or waits for the
#          jobs already queued for its neighbour (jobs limit)
#   1      one or more were not sent, or the work could not start: a folder
#          drello.cfg names that does not exist, a tool that is missing, a
#          line of batcher.cfg that cannot be read
#   2      a usage error: an option it does not know
#   14     no drello.cfg; 17 no spool value in it, 18 no libdir value, 20 no
#          news value
#   129, 130, 143  ended by a hang-up, Ctrl-C, SIGTERM
# Its messages go to standard error, its report of each batch to standard
# output.
#
# Nothing read from a file is ever run as shell code: the article paths
# from the batch files are only ever handed on as quoted arguments.
#
# It is a shell script, not a program of the suite: it is glue around uux,
# uustat, flock and gzip, which a UUCP site has anyway; the links, FIFOs and
# paths it is handed are checked as carefully as the programs check theirs;
# and a program would add no logic that the shell cannot express as safely.
# Its files are read with awk, as drello.cfg is.
set -u

me=sendbatches
usage() {
  echo "usage: $me [-I uucp-config] [system ...]" >&2
  exit 2
}

uux_config=""
while [ $# -gt 0 ]; do
  case $1 in
    -I) [ $# -ge 2 ] || usage; uux_config=$2; shift 2 ;;
    -I*) uux_config=${1#-I}; shift ;;
    --) shift; break ;;
    -h|--help) echo "usage: $me [-I uucp-config] [system ...]"; exit 0 ;;
    -*) usage ;;
    *) break ;;
  esac
done
UUX=${UUX:-uux}
UUSTAT=${UUSTAT:-uustat}

for tool in flock realpath awk stat readlink timeout truncate; do
  command -v "$tool" > /dev/null 2>&1 || { echo "$me: $tool is missing" >&2; exit 1; }
done

if [ -n "${DRELLO:-}" ] && [ -f "$DRELLO/drello.cfg" ]; then
  cfg=$DRELLO/drello.cfg
elif [ -f drello.cfg ]; then
  cfg=./drello.cfg
else
  echo "$me: no drello.cfg (set DRELLO to the folder that holds it)" >&2
  exit 14
fi

# The value of a key of drello.cfg (keys in any case; the last line wins).
cfg_value() {
  awk -v key="$1" '
    { sub(/\r$/, "") }
    index($0, ";") > 0 && toupper(substr($0, 1, index($0, ";") - 1)) == key {
      value = substr($0, index($0, ";") + 1); found = 1
    }
    END { if (found) print value }' "$cfg"
}

# An awk function: a path as the programs write it, made a host path: a
# leading drive letter and ":" become the drive's folder, every "\" a "/".
host_path_awk='
  function host_path(path,    dir, rest) {
    if (path ~ /^[A-Za-z]:/) {
      dir = ENVIRON["DRELLO_DRIVE_" toupper(substr(path, 1, 1))]
      if (dir == "") dir = "/"
      rest = substr(path, 3)
      sub(/^[\\\/]/, "", rest)
      if (dir !~ /\/$/) dir = dir "/"
      path = dir rest
    }
    gsub(/\\/, "/", path)
    return path
  }'

# A value of drello.cfg made a host path.
to_host_path() {
  printf '%s\n' "$1" | awk "$host_path_awk"'{ print host_path($0) }'
}

spool=$(cfg_value SPOOL)
libdir=$(cfg_value LIBDIR)
news=$(cfg_value NEWS)
[ -n "$spool" ] || { echo "$me: no spool folder in $cfg" >&2; exit 17; }
[ -n "$libdir" ] || { echo "$me: no libdir folder in $cfg" >&2; exit 18; }
[ -n "$news" ] || { echo "$me: no news folder in $cfg" >&2; exit 20; }
batchdir=$(to_host_path "$spool")/batch
batcher_cfg=$(to_host_path "$libdir")/news/batcher.cfg
newsdir=$(to_host_path "$news")
newsroot=$(realpath -e -- "$newsdir" 2> /dev/null) || {
  echo "$me: the news folder $newsdir does not exist" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/$me.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# batcher.cfg read once, every line checked, into $work/settings: one line
# "<name> <size> <compress> <jobs>" per line of the file, "-" for a key it
# leaves out. A line that cannot be read is named and nothing is sent.
: > "$work/settings"
if [ -e "$batcher_cfg" ] || [ -L "$batcher_cfg" ]; then
  # Only a regular file (reading a FIFO would wait for ever).
  [ -f "$batcher_cfg" ] || {
    echo "$me: $batcher_cfg is not a regular file, nothing sent" >&2
    exit 1
  }
  awk -v me="$me" -v file="$batcher_cfg" '
    # The error of the words w[2..words] of a line of "name", or "" when
    # they are sound; the values go to size, compress and jobs.
    function settings(name, words,    i, eq, key, value) {
      size = compress = jobs = "-"
      # The old form: system and command.
      if (words == 2 && index(w[2], "=") == 0) {
        if (name == "default") return "the default line takes key=value words only"
        if (w[2] != "rnews") return "\"" w[2] "\" is not a key=value word (size, compress, jobs) nor the command rnews"
        return ""
      }
      for (i = 2; i <= words; i++) {
        eq = index(w[i], "=")
        if (eq < 2) return "\"" w[i] "\" is not a key=value word (size, compress, jobs)"
        key = substr(w[i], 1, eq - 1)
        value = substr(w[i], eq + 1)
        if (key == "size" || key == "jobs") {
          if (value !~ /^[0-9]+$/ || length(value) > 15)
            return key "=" value ": not a whole number (at most 15 digits)"
          sub(/^0+/, "", value)
          if (value == "") value = 0
        } else if (key == "compress") {
          if (value != "none" && value != "gzip") return "compress=" value ": none or gzip"
        } else {
          return "unknown key \"" key "\" (size, compress, jobs)"
        }
        if ((key == "size" && size != "-") || (key == "compress" && compress != "-") || (key == "jobs" && jobs != "-"))
          return key " is given twice"
        if (key == "size") size = value
        else if (key == "compress") compress = value
        else jobs = value
      }
      return ""
    }
    { sub(/\r$/, "") }
    {
      # Words up to one that starts with "#" (a comment).
      words = 0
      for (i = 1; i <= NF; i++) {
        if (substr($i, 1, 1) == "#") break
        w[++words] = $i
      }
      if (words == 0) next
      name = w[1]
      error = ""
      if (name != "default" && (name ~ /^-/ || name ~ /[^A-Za-z0-9._-]/))
        error = "\"" name "\" is not a UUCP system name"
      else if (name in line_of)
        error = name " has a line already (line " line_of[name] ")"
      else
        error = settings(name, words)
      if (error != "") {
        print me ": " file " line " FNR ": " error > "/dev/stderr"
        failed = 1
        next
      }
      line_of[name] = FNR
      print name, size, compress, jobs
    }
    END { exit failed }' "$batcher_cfg" > "$work/settings" || {
    echo "$me: $batcher_cfg cannot be used, nothing sent" >&2
    exit 1
  }
fi

# The limits of one system: "<size> <compress> <jobs>", its own line's
# value for each key, else the default line's, else the built-in one.
limits_of() {
  awk -v sys="$1" '
    $1 == "default" { for (i = 2; i <= 4; i++) d[i] = $i }
    $1 == sys { for (i = 2; i <= 4; i++) s[i] = $i }
    END {
      b[2] = 0; b[3] = "none"; b[4] = 0
      for (i = 2; i <= 4; i++) {
        v = s[i]
        if (v == "" || v == "-") v = d[i]
        if (v == "" || v == "-") v = b[i]
        printf "%s%s", v, (i < 4 ? " " : "\n")
      }
    }' "$work/settings"
}

# True when the path names a regular file itself: not a symbolic link, not a
# FIFO, a device or a folder.
plain_file() {
  [ -f "$1" ] && [ ! -L "$1" ]
}

# Runs uux or uustat with the Taylor configuration of -I, if any.
with_config() {
  program=$1
  shift
  if [ -n "$uux_config" ]; then
    "$program" -I "$uux_config" "$@"
  else
    "$program" "$@"
  fi
}

# Sends the batch file of one system; returns non-zero when it failed.
send_batch() {
  system=$1
  batch=$batchdir/$system
  case $system in
    ""|-*|*[!A-Za-z0-9._-]*)
      echo "$me: $system: not a UUCP system name, batch file not sent" >&2
      return 1 ;;
  esac
  if [ -L "$batch" ] || { [ -e "$batch" ] && [ ! -f "$batch" ]; }; then
    echo "$me: $system: $batch is not a regular file (a link, a FIFO or a folder), not sent" >&2
    return 1
  fi
  [ -f "$batch" ] || { echo "$system: no batch file"; return 0; }
  read -r size compress jobs <<LIMITS
$(limits_of "$system")
LIMITS
  if [ "$compress" = gzip ] && ! command -v gzip > /dev/null 2>&1; then
    echo "$me: $system: gzip is missing (compress=gzip), not sent" >&2
    return 1
  fi
  # The lock is held on descriptor 9 until the subshell ends.
  (
    rm -rf "$work/run" && mkdir "$work/run" || exit 1
    run=$work/run
    # Opened for reading, as artsend opens it: the lock file may belong to
    # another user. Only a regular file: never through a symbolic link, and
    # never a FIFO or a folder (opening a FIFO would wait for ever, before
    # the time limit of the lock applies).
    if [ -e "$batch.lock" ] || [ -L "$batch.lock" ]; then
      plain_file "$batch.lock" || {
        echo "$me: $system: $batch.lock is not a regular file (a link, a FIFO or a folder), not sent" >&2
        exit 1
      }
    else
      # Made as artsend makes it: with the batch file's permissions and
      # readable by every user, so that every poster can take the lock.
      (umask 077 && set -C && : > "$batch.lock") 2> /dev/null &&
        chmod --reference="$batch" -- "$batch.lock" && chmod a+r -- "$batch.lock"
      plain_file "$batch.lock" || { echo "$me: $system: cannot make $batch.lock, not sent" >&2; exit 1; }
    fi
    exec 9< "$batch.lock" || { echo "$me: $system: cannot open $batch.lock" >&2; exit 1; }
    flock -x -w 60 9 || { echo "$me: $system: $batch is locked by another program, not sent" >&2; exit 1; }
    # The batch file is opened once, on descriptor 8, and read and rewritten
    # through that descriptor: it must be the regular file of the batch
    # folder itself (the entry's own inode), never a file a link leads to,
    # even one put in its place after the check above.
    exec 8< "$batch" || { echo "$me: $system: cannot open $batch" >&2; exit 1; }
    [ -f /proc/self/fd/8 ] && [ "$(stat -c %d:%i -- "$batch")" = "$(stat -L -c %d:%i /proc/self/fd/8)" ] || {
      echo "$me: $system: $batch is not a regular file (a link, a FIFO or a folder), not sent" >&2
      exit 1
    }
    cat <&8 > "$run/lines" || exit 1
    refused=0
    # A last line without its line end was cut short while it was written:
    # it names no article and is not sent.
    if [ -s "$run/lines" ] && [ "$(tail -c 1 "$run/lines" | wc -l)" -eq 0 ]; then
      fragment=$(tail -n 1 "$run/lines")
      echo "$me: $system: the last line of $batch has no line end, not sent: $fragment" >&2
      refused=1
      sed '$d' "$run/lines" > "$run/complete" && mv -f -- "$run/complete" "$run/lines"
    fi
    listed=$(awk '{ sub(/\r$/, "") } $0 != "" { n++ } END { print n + 0 }' "$run/lines") || exit 1
    # Each listed path as its place below the news folder, the first time
    # it is listed: "<line number><TAB><place>" in $run/articles; a line
    # that lists a path again goes to $run/same as "<line><TAB><first
    # line>". A path that leads elsewhere (or through "." or "..") is not
    # sent.
    awk -v dir="${newsdir%/}/" -v root="${newsroot%/}/" -v me="$me" -v sys="$system" \
        -v same="$run/same" "$host_path_awk"'
        { sub(/\r$/, "") }
        $0 == "" { next }
        {
          path = host_path($0)
          rel = ""
          if (substr(path, 1, length(dir)) == dir) rel = substr(path, length(dir) + 1)
          else if (substr(path, 1, length(root)) == root) rel = substr(path, length(root) + 1)
          if (rel == "" || rel ~ /^\// || rel ~ /\/\// || ("/" rel "/") ~ /\/\.\.?\//) {
            print me ": " sys ": " path " is not in the news folder, not sent" > "/dev/stderr"
            refused = 1
            next
          }
          if (rel in first) print NR "\t" first[rel] > same
          else { first[rel] = NR; print NR "\t" rel }
        }
        END { exit refused }' "$run/lines" > "$run/articles" || refused=1
    [ -f "$run/same" ] || : > "$run/same"
    # Each article is read into $run/a.<line>, its "#! rnews <bytes>" line
    # written to $run/h.<line>; $run/read gets "<line><TAB><bytes>" for it.
    : > "$run/read"
    while IFS= read -r entry; do
      n=${entry%%	*}
      rel=${entry#*	}
      article=${newsroot%/}/$rel
      if [ ! -e "$article" ] && [ ! -L "$article" ]; then
        echo "$me: $system: $article is not there any more, not sent" >&2
        continue
      fi
      # Opened once and read from what was opened. The file opened must lie
      # at exactly this place in the news folder: the kernel's name for it
      # tells whether a link at any level led elsewhere (also one put in
      # place after the check); a FIFO is bounded by the time limit.
      if plain_file "$article"; then
        timeout 30 sh -c '
          exec 7< "$1" || exit 3
          [ -f /proc/self/fd/7 ] && [ "$(readlink /proc/self/fd/7)" = "$1" ] || exit 4
          exec cat <&7' sh "$article" > "$run/a.$n" 2> /dev/null
        read_status=$?
      else
        read_status=4
      fi
      if [ "$read_status" -eq 4 ] || [ "$read_status" -eq 124 ]; then
        echo "$me: $system: $article is reached through a symbolic link or is not a regular file, not sent" >&2
        refused=1
        continue
      fi
      [ "$read_status" -eq 0 ] || {
        echo "$me: $system: cannot read $article, batch file not sent" >&2
        exit 1
      }
      bytes=$(($(wc -c < "$run/a.$n")))
      printf '#! rnews %s\n' "$bytes" > "$run/h.$n" || exit 1
      printf '%s\t%s\n' "$n" "$bytes" >> "$run/read" || exit 1
    done < "$run/articles"
    # The batches, planned in one pass over the articles read: an article
    # whose Message-ID (read from its header block, a folded line too,
    # blanks taken out) went into an earlier batch is left out, its line
    # going to $run/same; a new batch starts when the next article would take
    # the batch past the size limit. For batch k, $run/lines.k gets the line
    # numbers of its articles and $run/list.k the names of the files it is
    # made of, in order: the "#! rnews" line and the article, each. The
    # number of batches is the last line of the output.
    batches=$(awk -F '\t' -v size="$size" -v run="$run" '
      function message_id(file,    line, id, folded) {
        id = ""
        folded = 0
        while ((getline line < file) > 0) {
          sub(/\r$/, "", line)
          if (line == "") break
          if (folded && line ~ /^[ \t]/) { id = id line; continue }
          folded = 0
          if (id == "" && tolower(substr(line, 1, 11)) == "message-id:") { id = substr(line, 12); folded = 1 }
        }
        close(file)
        gsub(/[ \t]/, "", id)
        return id
      }
      {
        id = message_id(run "/a." $1)
        if (id != "" && (id in first)) { print $1 "\t" first[id] >> (run "/same"); next }
        if (id != "") first[id] = $1
        entry = length("#! rnews " $2 "\n") + $2
        if (batch == 0 || (size + 0 > 0 && used + entry > size + 0)) {
          if (batch > 0) { close(lines); close(list) }
          batch++
          used = 0
          lines = run "/lines." batch
          list = run "/list." batch
        }
        used += entry
        print $1 > lines
        print "h." $1 "\na." $1 > list
      }
      END { print batch + 0 }' "$run/read") || exit 1
    k=1
    while [ "$k" -le "$batches" ]; do
      (cd "$run" && xargs cat < "list.$k" > "batch.$k" && xargs rm -f < "list.$k") || exit 1
      k=$((k + 1))
    done
    # The jobs already waiting for the neighbour: uustat lists one line each.
    waiting=0
    if [ "$batches" -gt 0 ] && [ "$jobs" -gt 0 ]; then
      with_config "$UUSTAT" -s "$system" > "$run/uustat"
      status=$?
      if [ "$status" -ne 0 ]; then
        echo "$me: $system: uustat cannot count the jobs waiting for $system (exit status $status), batch file kept" >&2
        exit 1
      fi
      waiting=$(($(grep -c . "$run/uustat")))
    fi
    # Each batch queued in turn, until uux refuses one or the jobs limit is
    # reached; that batch and those after it stay in the batch file.
    k=1
    queued=0
    sent_bytes=0
    failed=0
    while [ "$k" -le "$batches" ]; do
      if [ "$jobs" -gt 0 ] && [ "$waiting" -ge "$jobs" ]; then
        break
      fi
      if [ "$compress" = gzip ]; then
        { printf '#! cunbatch\n' && gzip -c < "$run/batch.$k"; } > "$run/job" || {
          echo "$me: $system: gzip failed" >&2
          failed=1
          break
        }
      else
        mv -f -- "$run/batch.$k" "$run/job" || exit 1
      fi
      with_config "$UUX" -p -r -z "$system!rnews" < "$run/job"
      status=$?
      if [ "$status" -ne 0 ]; then
        if [ "$k" -eq 1 ]; then
          echo "$me: $system: uux failed (exit status $status), batch file kept" >&2
        else
          echo "$me: $system: uux failed (exit status $status) on job $k of $batches; its articles and those after them stay in the batch file" >&2
        fi
        failed=1
        break
      fi
      queued=$((queued + $(wc -l < "$run/lines.$k")))
      sent_bytes=$((sent_bytes + $(wc -c < "$run/job")))
      waiting=$((waiting + 1))
      k=$((k + 1))
    done
    held=$k
    # What stays: the lines of the batches not queued, and every line that
    # lists one of their articles again (by path or by Message-ID), as they
    # were written.
    while [ "$k" -le "$batches" ]; do
      cat -- "$run/lines.$k" >> "$run/held" || exit 1
      k=$((k + 1))
    done
    [ -f "$run/held" ] || : > "$run/held"
    awk -v held="$run/held" -v same="$run/same" '
      BEGIN {
        while ((getline n < held) > 0) keep[n] = 1
        while ((getline line < same) > 0) {
          split(line, f, "\t")
          to[f[1]] = f[2]
        }
      }
      {
        n = NR
        while (!(n in keep) && (n in to)) n = to[n]
        if (n in keep) print
      }' "$run/lines" > "$run/keep" || exit 1
    # Rewritten in place, through the descriptor it was read from: the file
    # keeps its owner and rights, and no link can lead the writing
    # elsewhere. What stays is never longer than what was there, so it is
    # written over the old bytes (taking no new room on the disk) and the
    # file is then cut to its length.
    if [ -s "$run/keep" ]; then
      cat -- "$run/keep" 1<> /proc/self/fd/8 &&
        truncate -c -s "$(($(wc -c < "$run/keep")))" /proc/self/fd/8
    else
      : > /proc/self/fd/8
    fi || { echo "$me: $system: cannot rewrite $batch" >&2; exit 1; }
    if [ "$queued" -gt 0 ]; then
      detail="$sent_bytes bytes"
      [ "$held" -gt 2 ] && detail="$((held - 1)) jobs, $detail"
      [ "$compress" = gzip ] && detail="$detail, gzip"
      echo "$system: $queued of $listed listed articles queued for $system!rnews ($detail)"
    elif [ "$listed" -gt 0 ] && [ "$refused" -eq 0 ] && [ "$batches" -eq 0 ]; then
      echo "$system: none of the $listed listed articles is there any more; batch file emptied"
    elif [ "$listed" -gt 0 ] && [ "$batches" -eq 0 ]; then
      echo "$system: none of the $listed listed articles was sent; batch file emptied"
    elif [ "$listed" -eq 0 ]; then
      echo "$system: nothing to send"
    fi
    if [ "$failed" -eq 0 ] && [ "$held" -le "$batches" ]; then
      kept=$(($(wc -l < "$run/keep")))
      echo "$system: $waiting jobs wait for $system (jobs=$jobs); $kept lines stay in the batch file for the next run"
    fi
    # Listed articles that were refused (named above) are not sent again:
    # the run says so with its status.
    [ "$failed" -eq 0 ] || exit 1
    exit "$refused"
  )
}

failed=0
if [ $# -gt 0 ]; then
  for system in "$@"; do
    send_batch "$system" || failed=1
  done
elif [ -d "$batchdir" ]; then
  for batch in "$batchdir"/*; do
    [ -f "$batch" ] || continue
    system=${batch##*/}
    case $system in *.lock) continue ;; esac
    send_batch "$system" || failed=1
  done
else
  echo "$me: no batch folder $batchdir" >&2
  exit 1
fi
exit $failed
