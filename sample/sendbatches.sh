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
#     while the batch is built and no line is lost when the file is emptied;
#   - builds one rnews batch: for every listed article that still exists,
#     a line "#! rnews <bytes>" and the article; an article listed twice is
#     sent once. A path outside the site's news folder, an article reached
#     through a symbolic link at any level below it (artsend refuses those
#     too) and a last line without its line end (cut short) are not sent,
#     each named in a message, and the run ends with status 1. Each article
#     is opened once and read from what was opened; the batch file and its
#     lock are used only when they are regular files, never through a link;
#   - queues the batch with Taylor's uux as standard input of "rnews" on the
#     neighbour (uux -p -r -z <system>!rnews), to go at the next call;
#   - empties the batch file only when uux succeeded. On any failure the
#     batch file stays as it was and is sent again next time.
#
# drello.cfg is read from the folder named by the environment variable
# DRELLO, else from the current folder; its "spool" and "news" values say
# where the batch files and the articles lie (a drive letter stands for "/"
# or for the folder DRELLO_DRIVE_<letter> names, as in the programs).
#
# -I names a private Taylor UUCP configuration for uux; the environment
# variable UUX names another uux program (default: uux on PATH). Run it from
# cron as the user who posts, or as root:
#
#   */30 * * * *  DRELLO=/srv/drello sh /usr/local/share/drello/sendbatches.sh
#
# Exit status, as the DRELLO programs end:
#   0      every batch file was sent (or had nothing to send)
#   1      one or more were not sent, or the work could not start: a folder
#          drello.cfg names that does not exist, a tool that is missing
#   2      a usage error: an option it does not know
#   14     no drello.cfg; 17 no spool value in it, 20 no news value
#   129, 130, 143  ended by a hang-up, Ctrl-C, SIGTERM
# Its messages go to standard error, its report of each batch to standard
# output.
#
# Nothing read from a file is ever run as shell code: the article paths
# from the batch files are only ever handed on as quoted arguments.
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

for tool in flock realpath awk stat readlink timeout; do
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

# A path as the programs write it, made a host path: a leading drive letter
# and ":" become the drive's folder, every "\" a "/". Reads lines, writes
# lines; empty lines are dropped.
to_host_paths() {
  awk '
    { sub(/\r$/, "") }
    $0 == "" { next }
    {
      path = $0
      if (path ~ /^[A-Za-z]:/) {
        dir = ENVIRON["DRELLO_DRIVE_" toupper(substr(path, 1, 1))]
        if (dir == "") dir = "/"
        rest = substr(path, 3)
        sub(/^[\\\/]/, "", rest)
        if (dir !~ /\/$/) dir = dir "/"
        path = dir rest
      }
      gsub(/\\/, "/", path)
      print path
    }'
}

spool=$(cfg_value SPOOL)
news=$(cfg_value NEWS)
[ -n "$spool" ] || { echo "$me: no spool folder in $cfg" >&2; exit 17; }
[ -n "$news" ] || { echo "$me: no news folder in $cfg" >&2; exit 20; }
batchdir=$(printf '%s\n' "$spool" | to_host_paths)/batch
newsdir=$(printf '%s\n' "$news" | to_host_paths)
newsroot=$(realpath -e -- "$newsdir" 2> /dev/null) || {
  echo "$me: the news folder $newsdir does not exist" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/$me.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# True when the path names a regular file itself: not a symbolic link, not a
# FIFO, a device or a folder.
plain_file() {
  [ -f "$1" ] && [ ! -L "$1" ]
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
  # The lock is held on descriptor 9 until the subshell ends.
  (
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
    # The batch file is opened once, on descriptor 8, and read and emptied
    # through that descriptor: it must be the regular file of the batch
    # folder itself (the entry's own inode), never a file a link leads to,
    # even one put in its place after the check above.
    exec 8< "$batch" || { echo "$me: $system: cannot open $batch" >&2; exit 1; }
    [ -f /proc/self/fd/8 ] && [ "$(stat -c %d:%i -- "$batch")" = "$(stat -L -c %d:%i /proc/self/fd/8)" ] || {
      echo "$me: $system: $batch is not a regular file (a link, a FIFO or a folder), not sent" >&2
      exit 1
    }
    cat <&8 > "$work/lines" || exit 1
    refused=0
    # A last line without its line end was cut short while it was written:
    # it names no article and is not sent.
    if [ -s "$work/lines" ] && [ "$(tail -c 1 "$work/lines" | wc -l)" -eq 0 ]; then
      fragment=$(tail -n 1 "$work/lines")
      echo "$me: $system: the last line of $batch has no line end, not sent: $fragment" >&2
      refused=1
      sed '$d' "$work/lines" > "$work/complete" && mv -f -- "$work/complete" "$work/lines"
    fi
    listed=$(awk '{ sub(/\r$/, "") } $0 != "" { n++ } END { print n + 0 }' "$work/lines") || exit 1
    # Each listed path as its place below the news folder, each once. A path
    # that leads elsewhere (or through "." or "..") is not sent.
    to_host_paths < "$work/lines" |
      awk -v dir="${newsdir%/}/" -v root="${newsroot%/}/" -v me="$me" -v sys="$system" '
        {
          rel = ""
          if (substr($0, 1, length(dir)) == dir) rel = substr($0, length(dir) + 1)
          else if (substr($0, 1, length(root)) == root) rel = substr($0, length(root) + 1)
          if (rel == "" || rel ~ /^\// || rel ~ /\/\// || ("/" rel "/") ~ /\/\.\.?\//) {
            print me ": " sys ": " $0 " is not in the news folder, not sent" > "/dev/stderr"
            refused = 1
            next
          }
          if (!seen[rel]++) print rel
        }
        END { exit refused }' > "$work/articles" || refused=1
    : > "$work/batch"
    count=0
    while IFS= read -r rel; do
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
          exec cat <&7' sh "$article" > "$work/article" 2> /dev/null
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
      bytes=$(($(wc -c < "$work/article")))
      { printf '#! rnews %s\n' "$bytes" && cat "$work/article"; } >> "$work/batch" || exit 1
      count=$((count + 1))
    done < "$work/articles"
    if [ "$count" -gt 0 ]; then
      if [ -n "$uux_config" ]; then
        "$UUX" -I "$uux_config" -p -r -z "$system!rnews" < "$work/batch"
      else
        "$UUX" -p -r -z "$system!rnews" < "$work/batch"
      fi
      status=$?
      if [ "$status" -ne 0 ]; then
        echo "$me: $system: uux failed (exit status $status), batch file kept" >&2
        exit 1
      fi
    fi
    # Emptied in place, through the descriptor it was read from: the file
    # keeps its owner and rights, and no link can lead the emptying elsewhere.
    : > /proc/self/fd/8 || { echo "$me: $system: cannot empty $batch" >&2; exit 1; }
    if [ "$count" -gt 0 ]; then
      bytes=$(($(wc -c < "$work/batch")))
      echo "$system: $count of $listed listed articles queued for $system!rnews ($bytes bytes)"
    elif [ "$listed" -gt 0 ] && [ "$refused" -eq 0 ]; then
      echo "$system: none of the $listed listed articles is there any more; batch file emptied"
    elif [ "$listed" -gt 0 ]; then
      echo "$system: none of the $listed listed articles was sent; batch file emptied"
    else
      echo "$system: nothing to send"
    fi
    # Listed articles that were refused (named above) are not sent again:
    # the run says so with its status.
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
