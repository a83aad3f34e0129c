#!/usr/bin/env bash
# One XQ Timer per user on the session bus, and the command line that drives it, with the built
# program as ./start.sh installs it: in the user's own XQ Timer folder, on a bus of the test's own.
# A second start hands over to the running program and ends with 0; --after and --at start a
# countdown there, or start the program with it; --status tells idle, counting, paused and alarm;
# --reset and --quit act as the buttons do; a refusal says why with exit code 1, a bad value or
# option with 2 and changes nothing. Without a bus, or for another folder, the folder's lock keeps
# a second program off. The lines are English under an English locale. While a countdown runs the
# program holds one idle inhibition of the desktop portal (a stand-in that logs them), and none
# once the alarm begins, the pause box opens, the countdown is reset or the program ends.
# Usage: test_session.sh PROGRAM FAKE_PORTAL
set -euo pipefail
program=$1
portal=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xsession.sh"

work=$(mktemp -d)
trap 'stop_xsession; rm -rf "$work"' EXIT
data="$work/data"
folder="$data/XQTimer"
mkdir -p "$folder" "$work/other"
mkdir -m 700 "$work/runtime"
cp "$program" "$folder/XQTM"
cp "$program" "$work/other/XQTM"
ini="$folder/XQTM.ini"
export LANG=en_US.UTF-8 QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$work/runtime"
export SDL_AUDIODRIVER=dummy
unset LC_ALL LC_MESSAGES LANGUAGE

fail() { echo "FAIL: $*" >&2; exit 1; }

start_session_bus
# The desktop portal's stand-in, and no system bus: nothing reaches the machine's own logind.
events="$work/inhibitions"
"$portal" "$events" &
portal_ready() { [ -e "$events" ]; }
wait_for "the portal's stand-in to own its name" portal_ready || exit 1
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-system-bus"
start_xsession

day='"(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [0-9]{1,2}"$'
alarm_title='"Alarm at [0-9]{1,2}:[0-9]{2}:[0-9]{2}"$'
xq() { "$folder/XQTM" "$@"; }
# run NAME EXPECTED_STATUS ARGS...: runs the program with the arguments, keeps its output and
# error in $work/out and $work/err, and checks the exit code.
run() {
    local name=$1 expected=$2 status=0
    shift 2
    xq "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
    [ "$status" = "$expected" ] ||
        fail "$name: exit code $status, not $expected; said: $(cat "$work/out" "$work/err")"
}
one_line() {
    [ "$(wc -l <"$work/err")" = 1 ] || fail "$1: not one line on standard error: $(cat "$work/err")"
}
status_is() { xq --status 2>/dev/null | grep -qE "$1"; }
# The inhibitions held now, by the portal's log: each taken one less each closed or left.
held() {
    local taken gone
    taken=$(grep -c '^inhibit 4 ' "$events" || true)
    gone=$(grep -c -E '^(close|gone) ' "$events" || true)
    echo $((taken - gone))
}
holds() { [ "$(held)" = "$1" ]; }
# The main windows on the screen, by their title.
windows() {
    local id n=0
    for id in $(xdotool search --onlyvisible --class XQTM 2>/dev/null); do
        if xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -qE "$day"; then n=$((n + 1)); fi
    done
    echo "$n"
}

# --help needs no display and names each option.
(unset DISPLAY; xq --help >"$work/out") || fail "--help without a display failed"
for option in "--after DURATION" "--at TIME" --reset --quit --status --open-folder --version; do
    grep -qF -- "$option" "$work/out" || fail "--help does not name $option"
done
echo "--help: $(wc -l <"$work/out") lines without a display"

# Nothing runs: the commands for a running program start none.
for option in --status --reset --quit; do
    run "$option with none running" 1 "$option"
    one_line "$option"
    [ "$(cat "$work/err")" = "XQ Timer is not running." ] || fail "$option: $(cat "$work/err")"
done
[ "$(windows)" = 0 ] || fail "a command for the running program started one"

# Bad values and options: one line naming the accepted forms, exit code 2, nothing written.
while IFS='|' read -r name arguments accepted; do
    [ -n "$name" ] || continue
    # shellcheck disable=SC2086
    run "$name" 2 $arguments
    one_line "$name"
    grep -qF -- "$accepted" "$work/err" || fail "$name: the line does not name $accepted: $(cat "$work/err")"
done <<'CASES'
seconds beyond 59|--after 0:90|H:MM:SS
a zero duration|--after 0s|90s
an hour of 24|--at 24:00|H:MM
an unknown option|--frobnicate|--after DURATION
a value missing|--after|--after DURATION
two commands|--reset --quit|only one
CASES
[ ! -e "$ini" ] && [ "$(windows)" = 0 ] || fail "a bad command line changed something"
echo "bad command lines: exit code 2 and one line each"

# --after with none running starts the program with that countdown.
"$folder/XQTM" --after 0:00:03 &
pid=$!
win=$(wait_window "$day" "$pid")
xq --status=json | grep -qE '^\{"state": "(counting|alarm)"' || fail "--status=json: $(xq --status=json)"
dialog=$(wait_window "$alarm_title" "$pid") || fail "--after 0:00:03 gave no alarm"
status_is '^Alarm$' || fail "--status during the alarm: $(xq --status)"
wait_for "the inhibition to go at the alarm" holds 0 || fail "held $(held) at the alarm: $(cat "$events")"
grep -q '^inhibit 4 XQ Timer is waiting for the alarm at ' "$events" ||
    fail "the countdown took no inhibition with flag 4 and its reason: $(cat "$events")"
run "--after during the alarm" 1 --after 5s
one_line "--after during the alarm"
grep -q 'alarm dialog is open' "$work/err" || fail "--after during the alarm: $(cat "$work/err")"
xdotool windowactivate --sync "$dialog"
wait_focus "$dialog"
wait_dialog_takes_keys
xdotool key Return
wait_for "--status to say idle after the alarm" status_is '^Idle$'
[ "$(xq --status=json)" = '{"state": "idle"}' ] || fail "--status=json when idle: $(xq --status=json)"
echo "--after started the program, which gave the alarm; --status told counting, alarm and idle"

# A second start without options: no second window, the running one comes forward focused.
xdotool windowminimize --sync "$win"
run "a second start" 0
[ "$(windows)" = 1 ] || fail "a second start left $(windows) windows"
wait_focus "$win"
echo "a second start: exit code 0, the one window forward with the focus"

# A countdown started from the command line in the running program; paused in the window.
run "--after in the running program" 0 --after 10:00
wait_for "one inhibition while counting" holds 1 || fail "held $(held) while counting: $(cat "$events")"
status_is '^Counting down: 0:(10:00|09:[0-9]{2}) left, alarm at [0-9]{2}:[0-9]{2}:[0-9]{2}$' ||
    fail "--status while counting: $(xq --status)"
run "--after while counting" 1 --after 5:00
grep -q 'Reset it first' "$work/err" || fail "--after while counting: $(cat "$work/err")"
xdotool windowactivate --sync "$win"
wait_focus "$win"
xdotool key alt+p
box=$(wait_window '"Information"$' "$pid") || fail "no pause box"
status_is '^Paused: 0:(10:00|09:[0-9]{2}) left$' || fail "--status while paused: $(xq --status)"
wait_for "no inhibition while paused" holds 0 || fail "held $(held) while paused"
run "--reset while the pause box is open" 1 --reset
grep -q 'message box' "$work/err" || fail "--reset while paused: $(cat "$work/err")"
xdotool windowactivate --sync "$box"
wait_focus "$box"
xdotool key Return
wait_for "--status to say counting after the resume" status_is '^Counting down'
wait_for "one inhibition after the resume" holds 1 || fail "held $(held) after the resume"
run "--reset" 0 --reset
status_is '^Idle$' || fail "--status after --reset: $(xq --status)"
wait_for "no inhibition after --reset" holds 0 || fail "held $(held) after --reset"
echo "--after, pause and --reset: counting, paused and idle told; the refusals said why"

# --at: the time of day a few seconds ahead, then --quit saves the mode it chose.
at=$(date -d '+4 seconds' +%H:%M:%S)
run "--at" 0 --at "$at"
dialog=$(wait_window "$alarm_title" "$pid") || fail "--at $at gave no alarm"
wait_for "no inhibition at the alarm of --at" holds 0 || fail "held $(held) at the alarm of --at"
xdotool windowactivate --sync "$dialog"
wait_focus "$dialog"
wait_dialog_takes_keys
xdotool key Return
wait_for "--status to say idle after the alarm" status_is '^Idle$'
run "--quit" 0 --quit
status=0
wait_exit "$pid" || status=$?
[ "$status" = 0 ] || fail "--quit: the program ended with $status"
[ "$(ini_value "$ini" Jikoku)" = 1 ] && [ "$(ini_value "$ini" AHS)" = "$((10#${at%%:*}))" ] ||
    fail "--at was not saved as the buttons save it: $(tr -d '\r' <"$ini")"
echo "--at $at gave its alarm; --quit ended the program, the mode and time saved"
# A countdown that the end cuts short leaves nothing held.
"$folder/XQTM" --after 10:00 & pid=$!
wait_for "one inhibition while counting" holds 1 || fail "held $(held) while counting"
run "--quit while counting" 0 --quit
wait_exit "$pid" >/dev/null
wait_for "no inhibition after the end" holds 0 || fail "held $(held) after the end"
echo "inhibitions: one while counting, none at the alarm, while paused, after a reset or the end"

# Two starts at the same instant leave one program; a killed one leaves no lock behind.
"$folder/XQTM" & first=$!
"$folder/XQTM" & second=$!
wait_window "$day" >/dev/null
one_ended() { ! kill -0 "$first" 2>/dev/null || ! kill -0 "$second" 2>/dev/null; }
wait_for "one of two programs started at once to hand over" one_ended || fail "two programs run"
if kill -0 "$first" 2>/dev/null; then running=$first; ended=$second; else running=$second; ended=$first; fi
status=0
wait "$ended" || status=$?
[ "$status" = 0 ] || fail "the second of two at once ended with $status"
[ "$(windows)" = 1 ] || fail "two starts at once left $(windows) windows"
kill -KILL "$running"
wait "$running" 2>/dev/null || true
"$folder/XQTM" & pid=$!
wait_window "$day" "$pid" >/dev/null || fail "no start after a killed program"
echo "two starts at once: one program; a killed one left no lock"

# Without a session bus, the lock alone keeps a second program off the folder.
status=0
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" xq >"$work/out" 2>"$work/err" </dev/null || status=$?
[ "$status" = 1 ] || fail "without a bus: exit code $status"
one_line "without a bus"
grep -qF "already running for the folder $folder" "$work/err" || fail "without a bus: $(cat "$work/err")"
run "--quit" 0 --quit
wait_exit "$pid" >/dev/null
echo "without a bus: the one line and exit code 1"

# A program of another folder: the lock of that folder, no hand-over to anybody.
"$work/other/XQTM" & other=$!
wait_window "$day" "$other" >/dev/null
status=0
"$work/other/XQTM" >"$work/out" 2>"$work/err" </dev/null || status=$?
[ "$status" = 1 ] && grep -qF "already running for the folder $work/other" "$work/err" ||
    fail "another folder's second program: exit code $status: $(cat "$work/err")"
kill -TERM "$other"
wait_exit "$other" >/dev/null
echo "another folder: its own lock, the one line and exit code 1"

# Qt's own options still work: the program on Qt's offscreen platform needs no display.
(unset DISPLAY; exec "$folder/XQTM" -platform offscreen) & pid=$!
wait_for "the program on the offscreen platform to answer" status_is '^Idle$'
run "--quit" 0 --quit
wait_exit "$pid" >/dev/null
echo "session: one program per user, driven from the command line"
