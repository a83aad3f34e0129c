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

# Names from an old archive or disk, whose bytes are not UTF-8, for the program folder itself, the
# double-click file and the sound: the file opened and the sound played are the very files the
# folders list, byte for byte.
sound_played() {
    local loud
    [ -s "$root/audio.raw" ] || return 1
    loud=$(od -An -tx1 -v "$root/audio.raw" | tr -s ' ' '\n' | grep -c -v -E '^(00|80|)$' || true)
    [ "$loud" -gt 100 ]
}
for encoding in Latin-1 Shift_JIS; do
    case $encoding in
    Latin-1) folder="$root/"$'ren\xe9'; document=$'caf\xe9.txt'; sound=$'r\xe9veil.wav' ;;
    # プログラム, メモ.txt and 目覚まし.wav.
    Shift_JIS) folder="$root/"$'\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80'
               document=$'\x83\x81\x83\x82.txt'; sound=$'\x96\xda\x8a\x6f\x82\xdc\x82\xb5.wav' ;;
    esac
    mkdir -p "$folder/ダブルクリック"
    cp "$program" "$folder/XQTM"
    cp "$here/fixtures/chime.wav" "$folder/$sound"
    echo note >"$folder/ダブルクリック/$document"
    rm -f "$root/calls/opened" "$root/audio.raw"
    (cd "$root/work" && LANG=ja_JP.UTF-8 exec "$folder/XQTM") &
    pid=$!
    win=$(wait_window " 日 [(]" "$pid")
    start_jikan "$win" 0 0 1
    dialog=$(wait_window "秒のお知らせ" "$pid") || { echo "$encoding: no alarm dialog"; exit 1; }
    wait_for "the $encoding sound file to be played" sound_played || exit 1
    xdotool windowactivate --sync "$dialog"
    wait_focus "$dialog"
    xdotool key alt+e
    wait_exit "$pid"
    wait_for "the $encoding double-click file to be opened" recorded || exit 1
    printf '%s\n' "$folder/ダブルクリック/$document" | cmp -s - "$root/calls/opened" || {
        echo "$encoding: opened the wrong path:"; od -c "$root/calls/opened"; exit 1; }
    echo "alarm, $encoding names: the file opened and the sound played"
done
