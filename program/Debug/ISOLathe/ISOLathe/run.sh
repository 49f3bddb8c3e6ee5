#!/bin/sh
# Example run file of the ISO lathe post-processor.
#
# Send in the CAM programming centre writes the NC program into this folder
# under the name set in the application button's Preferences ("program.cnc"
# unless changed) and then starts the run file named there ("run.sh" unless
# changed) with the program's full path as its one argument, this folder as
# its working folder. Send does not wait for it: what the run file prints
# goes to the terminal the program was started from, if any.
#
# This example hands the program over by copying it into the folder "spool"
# beside this file, under a name with the time of sending, and says where
# it went. Replace the copy with whatever takes a program to your lathe:
# a copy to a shared folder, a transfer over the serial line, an upload.
# The file must stay executable (chmod +x run.sh); one that is not is run
# with /bin/sh.
if [ $# -lt 1 ] || [ ! -f "$1" ]; then
  echo "run.sh: no NC program given" >&2
  exit 1
fi
spool="$(dirname "$0")/spool"
mkdir -p "$spool" || exit 1
target="$spool/$(date +%Y%m%d-%H%M%S)-$(basename "$1")"
cp "$1" "$target" || exit 1
echo "NC program queued as $target"
