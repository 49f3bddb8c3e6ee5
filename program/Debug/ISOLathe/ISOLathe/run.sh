#!/bin/sh
# Run file of the ISO lathe post-processor. The programming centre starts
# it with the full path of the NC program it has just written. This one
# hands the program over by copying it into the folder "spool" beside this
# file, under a name with the time of sending, and says where it went.
# Replace it with whatever transfers a program to your lathe.
if [ $# -lt 1 ] || [ ! -f "$1" ]; then
  echo "run.bat: no NC program given" >&2
  exit 1
fi
spool="$(dirname "$0")/spool"
mkdir -p "$spool" || exit 1
target="$spool/$(date +%Y%m%d-%H%M%S)-$(basename "$1")"
cp "$1" "$target" || exit 1
echo "NC program queued as $target"
