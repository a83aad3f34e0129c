#!/usr/bin/env bash
# The built program and its X display: without one it says so in one line and ends with 1, no
# core dump; when the display goes away under it (the X server killed), it ends as its end button
# does, with the typed duration and the window's place saved, and exit code 0; when that save is
# refused, it says so in one line in the user's language and ends with 1.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xsession.sh"

folder=$(mktemp -d)
# A folder on the build's file system, where the immutable flag can be set.
locked=$(mktemp -d "$(dirname "$program")/e2e-display.XXXXXX")
trap 'chattr -i "$locked/XQTM.ini" 2>/dev/null || true; stop_xsession; rm -rf "$folder" "$locked"' EXIT
cp "$program" "$folder/XQTM"
export LANG=C.UTF-8
unset LC_ALL QT_QPA_PLATFORM

# No display: the line names what is missing, in the user's language.
ulimit -c 0
no_display() {
    local what=$1 status=0 out
    shift
    out=$(env "$@" LANG=ja_JP.UTF-8 "$folder/XQTM" 2>&1 >/dev/null) || status=$?
    echo "$what: exit $status: $out"
    [ "$status" = 1 ] || { echo "$what: exit code $status, not 1"; return 1; }
    [ "$(printf '%s\n' "$out" | wc -l)" = 1 ] || { echo "$what: not one line"; return 1; }
    case "$out" in
    *"X ディスプレイ"*XWayland*) ;;
    *) echo "$what: the line does not say that an X display is needed"; return 1 ;;
    esac
}
no_display "no DISPLAY" -u DISPLAY -u WAYLAND_DISPLAY
no_display "a display nobody answers" -u WAYLAND_DISPLAY DISPLAY=:4095
no_display "Wayland without XWayland" -u DISPLAY WAYLAND_DISPLAY=wayland-0
[ ! -e "$folder/XQTM.ini" ] || { echo "a program without a display wrote settings"; exit 1; }

# The display goes away: a settings file with a place of its own, and a duration typed in this run.
export QT_QPA_PLATFORM=xcb
printf '[XQ]\r\nX_L=300\r\nX_T=200\r\n[Set]\r\nJikoku=0\r\nBHS=0\r\nBMS=0\r\nBSS=9\r\n' >"$folder/XQTM.ini"
start_xsession
(LANG=ja_JP.UTF-8 exec "$folder/XQTM") &
pid=$!
win=$(wait_window " 日 [(]")
start_jikan "$win" 1 2 3
# The keys reach the program in order: once F2 has made the window compact, the duration was
# taken. The compact size is also the last geometry the window knew.
xdotool key F2
width_of() { xdotool getwindowgeometry "$win" 2>/dev/null | sed -n 's/^ *Geometry: \([0-9]*\)x.*/\1/p'; }
compact() { local w; w=$(width_of); [ -n "$w" ] && [ "$w" -lt 200 ]; }
wait_for "the compact size" compact
kill -KILL "$XVFB_PID"
ini="$folder/XQTM.ini"
status=0
wait_exit "$pid" || status=$?
echo "exit code after the display went: $status"
[ "$status" = 0 ] || { echo "the program ended with $status"; exit 1; }
[ "$(ini_value "$ini" BHS)" = 1 ] && [ "$(ini_value "$ini" BMS)" = 2 ] && [ "$(ini_value "$ini" BSS)" = 3 ] || {
    echo "the typed duration was not saved"; exit 1; }
[ "$(ini_value "$ini" X_L)" = 300 ] && [ "$(ini_value "$ini" X_T)" = 200 ] || {
    echo "the window's place was not saved"; exit 1; }
[ "$(ini_value "$ini" X_W)" -lt 200 ] && [ "$(ini_value "$ini" X_H)" -lt 100 ] || {
    echo "the window's last size was not saved"; exit 1; }

# The display goes away while the settings file cannot be written.
cp "$program" "$locked/XQTM"
mkdir -m 700 "$locked/runtime"
printf '[XQ]\r\nX_L=300\r\n' >"$locked/XQTM.ini"
if chattr +i "$locked/XQTM.ini" 2>/dev/null; then
    start_xsession
    (LANG=en_US.UTF-8 XDG_RUNTIME_DIR="$locked/runtime" exec "$locked/XQTM" 2>"$locked/err") &
    pid=$!
    wait_window '"(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [0-9]{1,2}"$' "$pid" >/dev/null
    kill -KILL "$XVFB_PID"
    status=0
    wait_exit "$pid" || status=$?
    [ "$status" = 1 ] || { echo "a refused save after the display went: exit code $status"; exit 1; }
    # Qt's own line about the broken connection comes first, in English whatever the locale.
    grep -qxF "The settings could not be saved to $locked/XQTM.ini" "$locked/err" &&
        ! grep -q '書き込めません' "$locked/err" || {
        echo "a refused save after the display went is not told in English:"; cat "$locked/err"; exit 1; }
    echo "a refused save after the display went: exit code 1 and one English line"
else
    echo "the file system cannot make files immutable; the refused save is not tried"
fi
echo "display: one line without a display; settings saved and exit code 0 when it went"
