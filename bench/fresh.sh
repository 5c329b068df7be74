#!/bin/bash
# fresh.sh FOLDER: puts FOLDER aside (a rename into FOLDER.old/, emptied
# when the benchmark ends) and makes it again, empty. A benchmark's
# --prepare step: each run that makes folders starts from an empty one.
set -e
mkdir -p "$1.old"
[ -e "$1" ] && mv "$1" "$1.old/$(date +%s%N)"
mkdir "$1"
