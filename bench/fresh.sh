#!/bin/bash
# fresh.sh FOLDER: empties FOLDER for the next run (a benchmark's --prepare
# step: each run that makes folders starts from an empty one). The last
# run's tree is removed here, outside the timed run, so no trees pile up
# for a long removal at the end.
set -e
rm -rf "$1"
mkdir "$1"
