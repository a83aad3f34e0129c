#!/usr/bin/env bash
# Takes the pictures of the Japanese help pages (ja/pages/main.png, compact.png, dialog.png) from the built
# program under a private X server with a window manager: a fresh program folder with a message
# file, a five-second countdown, and the alarm dialog it ends in.
# Usage: helppages/screenshots.sh [path of the built XQTM]   (build/app/XQTM unless given)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/app/XQTM}")
. "$here/../tests/e2e/xsession.sh"

folder=$(mktemp -d)
trap 'stop_xsession; rm -rf "$folder"' EXIT
cp "$program" "$folder/XQTM"
printf '%s\r\n' '{\rtf1\ansi\deff0{\fonttbl{\f0 IPAPGothic;}}' \
    '\f0\fs32\b \u12362?\u33590?\u12398?\u26178?\u38291?\u12391?\u12377?\u65281?\b0\par' \
    '\fs24 \u12509?\u12483?\u12488?\u12398?\u12362?\u28271?\u12364?\u27832?\u12365?\u12414?\u12375?\u12383?\u12290?\u12459?\u12483?\u12503?\u12434?\u28201?\u12417?\u12390?\u12362?\u12365?\u12414?\u12375?\u12423?\u12358?\u12290?\par' \
    '}' >"$folder/Data.rtf"
printf '[XQ]\r\nX_L=40\r\nX_T=40\r\nM_T=60\r\nM_L=320\r\nM_H=170\r\nM_W=380\r\n[Set]\r\nJikoku=0\r\nBHS=0\r\nBMS=3\r\nBSS=0\r\n' \
    >"$folder/XQTM.ini"

export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
unset LC_ALL
start_xsession
(LANG=ja_JP.UTF-8 "$folder/XQTM") &
pid=$!
win=$(wait_window " 日 [(]")
xdotool windowactivate --sync "$win"
wait_focus "$win"
width_of() { xdotool getwindowgeometry "$win" 2>/dev/null | sed -n 's/^ *Geometry: \([0-9]*\)x.*/\1/p'; }
full=$(width_of)
xdotool key F2
compact() { [ "$(width_of)" != "$full" ]; }
wait_for "the compact size" compact
sleep 0.5 # the repaint, for the picture
import -frame -window "$win" "$here/ja/pages/compact.png"
xdotool key F3
full_again() { [ "$(width_of)" = "$full" ]; }
wait_for "the full size" full_again
start_jikan "$win" 0 0 6
sleep 2.2
xdotool mousemove 600 900
import -frame -window "$win" "$here/ja/pages/main.png"
dialog=$(wait_window "秒のお知らせ")
sleep 1.2
import -frame -window "$dialog" "$here/ja/pages/dialog.png"
xdotool windowactivate --sync "$dialog"
wait_focus "$dialog"
xdotool key alt+e
wait_exit "$pid"
