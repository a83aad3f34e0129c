#!/usr/bin/env bash
# The built program in a program folder with a sound file, a message file and a file in the
# double-click folder: a three-second countdown ends in the whole alarm, and Alt+E ends the program.
set -euo pipefail
program=$1
artifacts=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xsession.sh"

root=$(mktemp -d)
trap 'stop_xsession; [ -n "${KEEP:-}" ] || rm -rf "$root"' EXIT
folder="$root/program"
mkdir -p "$folder/ダブルクリック" "$root/calls" "$root/work" "$root/data/applications" "$root/config" "$root/runtime"
chmod 700 "$root/runtime"
cp "$program" "$folder/XQTM"
cp "$here/fixtures/chime.wav" "$here/fixtures/Data.rtf" "$folder/"
opened='メモ $(touch canary) `x`; "q" 1.txt'
echo note >"$folder/ダブルクリック/$opened"
mkdir -p "$artifacts"

export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset LC_ALL
# The window manager starts before the private desktop settings below hide its own.
start_xsession

# The desktop's default application for text files records what it was asked to open.
cat >"$root/recorder" <<REC
#!/bin/sh
printf '%s\n' "\$@" >>"$root/calls/opened"
REC
chmod +x "$root/recorder"
printf '[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%f\nMimeType=text/plain;\n' "$root/recorder" \
    >"$root/data/applications/xq-recorder.desktop"
printf '[Default Applications]\ntext/plain=xq-recorder.desktop\n' >"$root/config/mimeapps.list"
export XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_DATA_DIRS="$root/none"
export XDG_CONFIG_DIRS="$root/none" XDG_CURRENT_DESKTOP=X-Generic XDG_RUNTIME_DIR="$root/runtime"
export BROWSER=/bin/false
# The sound goes to a file.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$root/audio.raw"


(cd "$root/work" && LANG=ja_JP.UTF-8 "$folder/XQTM") &
pid=$!
win=$(wait_window " 日 [(]")
start_jikan "$win" 0 0 3

dialog=$(wait_window "秒のお知らせ") || { echo "no alarm dialog"; exit 1; }
caption=$(xprop -id "$dialog" _NET_WM_NAME)
echo "dialog: $caption"
echo "$caption" | grep -q -E '"[0-9]+ 時 [0-9]+ 分 [0-9]+ 秒のお知らせ"' || { echo "wrong caption"; exit 1; }
sleep 1.5
import -window root "$artifacts/alarm.png"

xdotool windowactivate --sync "$dialog"
wait_focus "$dialog"
xdotool key alt+e
wait_exit "$pid"

# The desktop opens the file in a process of its own, which may still be on its way.
recorded() { [ -s "$root/calls/opened" ]; }
wait_for "the double-click file to be opened" recorded || exit 1
[ "$(cat "$root/calls/opened")" = "$folder/ダブルクリック/$opened" ] || {
    echo "opened the wrong path:"; cat "$root/calls/opened"; exit 1; }
[ ! -e "$root/work/canary" ] && [ ! -e "$folder/canary" ] || { echo "a name ran as a command"; exit 1; }
[ -s "$root/audio.raw" ] || { echo "no sound was rendered"; exit 1; }
loud=$(od -An -tx1 -v "$root/audio.raw" | tr -s ' ' '\n' | grep -c -v -E '^(00|80|)$' || true)
[ "$loud" -gt 100 ] || { echo "the rendered sound is silent"; exit 1; }
ini="$folder/XQTM.ini"
[ "$(ini_value "$ini" M_H)" -gt 0 ] && [ "$(ini_value "$ini" M_W)" -gt 0 ] || {
    echo "the dialog's geometry was not saved:"; cat "$ini"; exit 1; }
echo "alarm: dialog, sound, file and geometry as expected"
