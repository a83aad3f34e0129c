#!/usr/bin/env bash
# SIGTERM ends the built program as its end button does: exit code 0 and the typed duration
# saved. A SIGTERM at the first map of the window, before the program has seen the window
# manager's frame, stores the outer size the window was about to get: without a settings file
# the size a normal close stores, with one the size it loaded.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xsession.sh"

folder=$(mktemp -d)
trap 'stop_xsession; rm -rf "$folder"' EXIT
cp "$program" "$folder/XQTM"
ini="$folder/XQTM.ini"
export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset LC_ALL
start_xsession

xq() { (LANG=ja_JP.UTF-8 exec "$folder/XQTM") & }
size() { printf '%sx%s' "$(ini_value "$ini" X_W)" "$(ini_value "$ini" X_H)"; }
width_of() { xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/^ *Geometry: \([0-9]*\)x.*/\1/p'; }

# SIGTERM after a typed duration.
xq
pid=$!
win=$(wait_window " 日 [(]")
start_jikan "$win" 0 4 5
# The keys reach the program in order: once F2 has made the window compact, the duration was taken.
xdotool key F2
compact() { local w; w=$(width_of "$win"); [ -n "$w" ] && [ "$w" -lt 200 ]; }
wait_for "the compact size" compact
kill -TERM "$pid"
status=0
wait_exit "$pid" || status=$?
[ "$status" = 0 ] || { echo "SIGTERM: exit code $status"; exit 1; }
[ "$(ini_value "$ini" BMS)" = 4 ] && [ "$(ini_value "$ini" BSS)" = 5 ] || {
    echo "SIGTERM: the typed duration was not saved:"; tr -d '\r' <"$ini"; exit 1; }
compact_size=$(size)
echo "SIGTERM: exit code 0, duration saved, size $compact_size"

# The size a normal close stores on a first run.
rm -f "$ini"
xq
pid=$!
win=$(wait_window " 日 [(]")
xdotool windowactivate --sync "$win"
wait_focus "$win"
xdotool key Escape
wait_exit "$pid"
full_size=$(size)
echo "normal close on a first run: $full_size"

# Starts the program and sends SIGTERM as its window is first mapped, before the window manager
# has framed it: the window manager is held stopped from before the start until the signal is sent.
end_at_first_map() {
    local pid id=""
    kill -STOP "$WM_PID"
    xq
    pid=$!
    until id=$(xdotool search --pid "$pid" 2>/dev/null | head -n 1) && [ -n "$id" ]; do
        kill -0 "$pid" 2>/dev/null || { kill -CONT "$WM_PID"; echo "the program ended before its window came"; return 1; }
        sleep 0.01
    done
    kill -TERM "$pid"
    kill -CONT "$WM_PID"
    wait_exit "$pid"
}

for run in 1 2 3 4 5; do
    rm -f "$ini"
    end_at_first_map
    echo "SIGTERM at the first map, first run $run: $(size)"
    [ "$(size)" = "$full_size" ] || { echo "stored $(size), a normal close stores $full_size"; exit 1; }
done
for run in 1 2 3 4 5; do
    printf '[XQ]\r\nX_W=%s\r\nX_H=%s\r\nX_L=40\r\nX_T=40\r\n' "${compact_size%x*}" "${compact_size#*x}" >"$ini"
    end_at_first_map
    echo "SIGTERM at the first map, compact size loaded, run $run: $(size)"
    [ "$(size)" = "$compact_size" ] || { echo "stored $(size), loaded $compact_size"; exit 1; }
done
# Before the settings are read a signal ends the program with 0 and writes nothing. The X server is
# held stopped, so the program waits for its answer at its first step, which comes before the
# settings; the signal goes once the program catches it.
catches_sigterm() {
    local mask
    [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$folder/XQTM" ] || return 1
    mask=$(sed -n 's/^SigCgt:\s*//p' "/proc/$1/status" 2>/dev/null) || return 99
    [ -n "$mask" ] && (( 0x$mask & (1 << (15 - 1)) ))
}
rm -rf "$ini" "$folder/ダブルクリック"
kill -STOP "$XVFB_PID"
xq
pid=$!
status=0
wait_for "the program to catch SIGTERM" catches_sigterm "$pid" || status=$?
kill -TERM "$pid"
kill -CONT "$XVFB_PID"
[ "$status" = 0 ] || exit 1
wait_exit "$pid" || status=$?
[ "$status" = 0 ] || { echo "SIGTERM before the settings: exit code $status"; exit 1; }
[ ! -e "$ini" ] && [ ! -e "$folder/ダブルクリック" ] || { echo "SIGTERM before the settings wrote:"; ls -A "$folder"; exit 1; }
echo "SIGTERM before the settings: exit code 0, nothing written"
# Without a window manager no frame ever comes: an end then waits for it a while and stores the
# size of the window as it is, its client size.
stop_xsession
start_xsession 24 --no-wm
rm -f "$ini"
xq
pid=$!
win=$(wait_window " 日 [(]" "$pid")
geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/^ *Geometry: \([0-9]*x[0-9]*\).*/\1/p')
kill -TERM "$pid"
wait_exit "$pid"
[ "$(size)" = "$geometry" ] || { echo "without a frame stored $(size), the window is $geometry"; exit 1; }
echo "SIGTERM without a window manager: the client size $geometry stored"
echo "endings: SIGTERM saves; an end at the first map keeps the outer size"
