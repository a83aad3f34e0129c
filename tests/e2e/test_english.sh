#!/usr/bin/env bash
# The built program under locales that are not Japanese: the language comes from the environment
# and the catalog built into the program. Under en_US.UTF-8 a three-second countdown ends in the
# alarm dialog whose English caption names the time as H:MM:SS, and Alt+Q, the key its English
# caption underlines, ends the program; under C the day caption is English too.
set -euo pipefail
program=$1
artifacts=$2
here=$(dirname "$0")
. "$here/xsession.sh"

folder=$(mktemp -d)
trap 'stop_xsession; rm -rf "$folder"' EXIT
cp "$program" "$folder/XQTM"
mkdir -p "$artifacts"
export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
unset LC_ALL LC_MESSAGES LANGUAGE
start_xsession

day='"(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [0-9]{1,2}"$'

(LANG=en_US.UTF-8 "$folder/XQTM") &
pid=$!
win=$(wait_window "$day") || { echo "no English day caption under en_US.UTF-8"; exit 1; }
# With the English access key of the duration mode.
start_jikan "$win" 0 0 3 d
dialog=$(wait_window '"Alarm at [0-9]{1,2}:[0-9]{2}:[0-9]{2}"$') || {
    echo "no alarm dialog with an English caption"; xprop -id "$win" _NET_WM_NAME; exit 1; }
sleep 1
import -window root "$artifacts/english-alarm.png"
xdotool windowactivate --sync "$dialog"
wait_focus "$dialog"
xdotool key alt+q
wait_exit "$pid"

(LANG=C "$folder/XQTM") &
pid=$!
win=$(wait_window "$day") || { echo "no English day caption under C"; exit 1; }
xdotool windowactivate --sync "$win"
wait_focus "$win"
xdotool key Escape
wait_exit "$pid"
echo "English: day caption and alarm dialog under en_US.UTF-8 and C"
