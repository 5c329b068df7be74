#!/bin/sh
# Lays out a small sample site in the folder given (created if missing):
# drello.cfg, the news control files, L.sys and a few queued UUCP jobs.
set -eu
site=${1:?usage: make-site.sh FOLDER}
mkdir -p "$site"
site=$(cd "$site" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

mkdir -p "$site/lib/news" "$site/lib/uucp" "$site/spool/uucp" "$site/spool/news" \
         "$site/spool/uucp/tmp" "$site/spool/batch" "$site/news" "$site/sig" "$site/log"
cp "$here/site/lib/news/"* "$site/lib/news/"
cp "$here/site/lib/uucp/L.sys" "$site/lib/uucp/L.sys"
# joe's signature (grpdirs makes the news tree).
printf 'Joe Sample, marmots.example.org\n' > "$site/sig/joe"
sed "s|@SITE@|$site|g" "$here/site/drello.cfg.in" > "$site/drello.cfg"

# Queued jobs: two for ferret, one for gnu with an execute file; the job
# description files lie in the local system's directory: the first 7
# characters of LOGNAME "marmots" (listing) and of SYSNAME (deletion).
job() {  # system stem size requestor command
  mkdir -p "$site/spool/uucp/$1" "$site/spool/uucp/marmots"
  printf 'S D.%s%s D.%s%s %s - D.%s%s 0666\n' "$1" "$2" "$1" "$2" "$4" "$1" "$2" > "$site/spool/uucp/$1/$2.c"
  head -c "$3" /dev/zero | tr '\0' 'x' > "$site/spool/uucp/$1/$2.d"
  printf 'C %s\nR %s\nF D.%s%s\n' "$5" "$4" "$1" "$2" > "$site/spool/uucp/marmots/$2.b"
}
job ferret a0042 512 joe "rmail bob@ferret"
job ferret a0043 2048 news "rnews"
job gnu a0044 130 joe "rmail ann@gnu"
printf 'U uucp gnu\nC rmail ann\n' > "$site/spool/uucp/gnu/x0001.x"
echo "$site"
