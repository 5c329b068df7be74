#!/bin/sh
# Every program has a manual page (the ones cron and uuxqt run in section 8), and so
# have the site's files (drello.5); each renders with man -l without a warning
# and with its sections.
set -u
dir=$1
status=0
for page in artsend.1 dialsys.1 joblist.1 spoolsum.1 grpdirs.1 drello-install.1 drello-expire.8 drello-rnews.8; do
  file=$dir/$page
  page=${page%.?}
  if [ ! -f "$file" ]; then
    echo "missing: $file"; status=1; continue
  fi
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
  if [ -n "$out" ]; then
    echo "$file warns: $out"; status=1
  fi
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$file" 2>/dev/null | col -b)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS"; do
    printf '%s\n' "$text" | grep -q "^$section\$" || { echo "$file has no $section"; status=1; }
  done
  printf '%s\n' "$text" | grep -q "^       $page - " || { echo "$file does not name $page"; status=1; }
  printf '%s\n' "$text" | grep -q -- "--version" || { echo "$file lacks --version"; status=1; }
done
file=$dir/drello.5
if [ -f "$file" ]; then
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
  [ -z "$out" ] || { echo "drello.5 warns: $out"; status=1; }
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$file" 2>/dev/null | col -b)
  for section in NAME DESCRIPTION FILES "SEE ALSO"; do
    printf '%s\n' "$text" | grep -q "^$section\$" || { echo "drello.5 has no $section"; status=1; }
  done
  for name in drello.cfg active seq headers sys modrecdg L.sys; do
    printf '%s\n' "$text" | grep -q "$name" || { echo "drello.5 does not describe $name"; status=1; }
  done
else
  echo "missing: $file"; status=1
fi
exit $status
