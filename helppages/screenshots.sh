#!/usr/bin/env bash
# Takes the pictures of one language's help pages (<language>/pages/main.png, compact.png and
# dialog.png) from the built program under a private X server with a window manager: a fresh
# program folder with a message file in that language, a six-second countdown, and the alarm
# dialog it ends in. The program speaks the language of LANG, which is set here.
# Usage: helppages/screenshots.sh ja|en [path of the built XQTM]   (build/app/XQTM unless given)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
language=${1:-}
case $language in
ja)
    locale=ja_JP.UTF-8
    font=IPAPGothic
    # お茶の時間ですよ！ / ポットのお湯が沸きました。カップを温めておきましょう。
    heading='\u12362?\u33590?\u12398?\u26178?\u38291?\u12391?\u12377?\u65281?'
    text='\u12509?\u12483?\u12488?\u12398?\u12362?\u28271?\u12364?\u27832?\u12365?\u12414?\u12375?\u12383?\u12290?\u12459?\u12483?\u12503?\u12434?\u28201?\u12417?\u12390?\u12362?\u12365?\u12414?\u12375?\u12423?\u12358?\u12290?'
    ;;
en)
    locale=en_US.UTF-8
    font='DejaVu Sans'
    heading='Tea time!'
    text="The water's ready. Warm the cups first."
    ;;
*)
    echo "usage: $0 ja|en [path of the built XQTM]" >&2
    exit 2
    ;;
esac
pages=$here/$language/pages
program=$(realpath "${2:-$here/../build/app/XQTM}")
. "$here/../tests/e2e/xsession.sh"

# Waits until a window of the program with a title of its own (not the program's name, which
# Qt's helper windows carry) is mapped, other than the given one; prints its id. The windows are
# told apart so, since their titles are in the language being shot.
wait_titled_window() {
    local id name
    for _ in $(seq 1 400); do
        for id in $(xdotool search --onlyvisible --class XQTM 2>/dev/null); do
            [ "$id" = "${1:-}" ] && continue
            name=$(xprop -id "$id" _NET_WM_NAME 2>/dev/null) || continue
            case $name in *' = "'*'"') ;; *) continue ;; esac
            [ "${name##* = }" = '"XQTM"' ] && continue
            echo "$id"
            return 0
        done
        sleep 0.05
    done
    return 1
}

folder=$(mktemp -d)
trap 'stop_xsession; rm -rf "$folder"' EXIT
cp "$program" "$folder/XQTM"
printf '%s\r\n' "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 $font;}}" \
    "\\f0\\fs32\\b $heading\\b0\\par" \
    "\\fs24 $text\\par" \
    '}' >"$folder/Data.rtf"
# The duration mode with six seconds, so that Enter alone starts the countdown in any language.
printf '[XQ]\r\nX_L=40\r\nX_T=40\r\nM_T=60\r\nM_L=320\r\nM_H=170\r\nM_W=380\r\n[Set]\r\nJikoku=0\r\nBHS=0\r\nBMS=0\r\nBSS=6\r\n' \
    >"$folder/XQTM.ini"

export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
unset LC_ALL LANGUAGE
start_xsession
(LANG=$locale "$folder/XQTM") &
pid=$!
win=$(wait_titled_window)
xdotool windowactivate --sync "$win"
wait_focus "$win"
width_of() { xdotool getwindowgeometry "$win" 2>/dev/null | sed -n 's/^ *Geometry: \([0-9]*\)x.*/\1/p'; }
full=$(width_of)
xdotool key F2
compact() { [ "$(width_of)" != "$full" ]; }
wait_for "the compact size" compact
sleep 0.5 # the repaint, for the picture
import -frame -window "$win" "$pages/compact.png"
xdotool key F3
full_again() { [ "$(width_of)" = "$full" ]; }
wait_for "the full size" full_again
xdotool windowactivate --sync "$win"
wait_focus "$win"
xdotool key Return
sleep 2.2
xdotool mousemove 600 900
import -frame -window "$win" "$pages/main.png"
dialog=$(wait_titled_window "$win")
sleep 1.2
import -frame -window "$dialog" "$pages/dialog.png"
# Ends as the end buttons do, whatever their captions and keys in this language.
kill -TERM "$pid"
wait_exit "$pid"
