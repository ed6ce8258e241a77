#!/bin/sh
# Runs plotvue from a copy of the bundled example folder on the virtual display this
# script is started on (xvfb-run): the Qt backend opens the real main window, the
# keyboard picks File > Reset the way a user would (Alt+F, then the menu's R mnemonics
# down to Reset, Return), the log must then show the command's line, and the screen is
# grabbed to a PNG.  The program is ended by its process id afterwards.
#   run_plotvue_under_xvfb.sh <plotvue> <example folder> <work folder> <screenshot>
set -u
plotvue=$1 example=$2 work=$3 shot=$4
rm -rf "$work" "$shot"
mkdir -p "$work"
cp "$example"/* "$work"/
cd "$work" || exit 1
PLOTVUE=$work REALWIN_SCREENSHOT=$shot REALWIN_SCREENSHOT_DELAY=8000 "$plotvue" > out.txt 2>&1 &
pid=$!
fail() {
  echo "$*"
  kill "$pid" 2> /dev/null
  exit 1
}
window=$(timeout 20 xdotool search --sync --onlyvisible --limit 1 --name '^Plotvue \[') || fail "no main window came up"
sleep 1
xdotool windowfocus --sync "$window" || fail "the main window took no focus"
xdotool key alt+f
sleep 0.5
# "Open &raw data file", "Open &Rieveld/profile file", "&Reset": the third R is Reset.
xdotool key --delay 150 r r r Return
line='> Reset all the arrays and initialize parameters'
n=0
until grep -qF "$line" plotvue.log 2> /dev/null; do
  n=$((n + 1))
  [ $n -le 50 ] || fail "the log has no line '$line' after File > Reset: $(cat plotvue.log)"
  sleep 0.2
done
n=0
until [ -s "$shot" ]; do
  n=$((n + 1))
  [ $n -le 100 ] || fail "no screenshot was written"
  sleep 0.2
done
kill "$pid" 2> /dev/null
wait "$pid" 2> /dev/null
echo "File > Reset reached the dispatcher; screenshot $shot"
