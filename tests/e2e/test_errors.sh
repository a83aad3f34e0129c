#!/usr/bin/env bash
# The two error reports of the settings: an out-of-range stored time at start-up, and a settings
# file that cannot be written at exit. Each shows the report box and the program goes on. An end
# asked by a termination signal shows no box for a refused save: one line on standard error in the
# user's language, and exit code 1.
set -euo pipefail
program=$1
artifacts=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xsession.sh"

# A folder on the build's file system, where the immutable flag can be set.
folder=$(mktemp -d "$artifacts/../e2e-errors.XXXXXX")
ini="$folder/XQTM.ini"
trap 'chattr -i "$ini" 2>/dev/null || true; stop_xsession; rm -rf "$folder"' EXIT
cp "$program" "$folder/XQTM"
# A runtime folder of the test's own, so that Qt has nothing to say about a missing one.
mkdir -m 700 "$folder/runtime"
export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$folder/runtime"
unset LC_ALL
start_xsession

# Waits for the report box (its text is kept as a picture) and answers it. TITLE is the box's
# caption, "ＸＱタイマー" unless given.
answer_report() {
    local name=$1 title=${2:-ＸＱタイマー} box
    box=$(wait_window "^_NET_WM_NAME.* = \"$title\"$") || { echo "no $name box"; return 1; }
    sleep 0.3
    import -window "$box" "$artifacts/report-$name.png"
    xdotool windowactivate --sync "$box"
    wait_focus "$box"
    xdotool key Return
    echo "report answered: $name"
}

# Waits for the report box, then ends the program with a termination signal while the box is open:
# it ends as its end button would, with exit code 0.
end_at_report() {
    local name=$1 pid=$2 status=0
    wait_window "^_NET_WM_NAME.* = \"ＸＱタイマー\"$" "$pid" >/dev/null || { echo "no $name box"; return 1; }
    kill -TERM "$pid"
    wait_exit "$pid" || status=$?
    [ "$status" = 0 ] || { echo "SIGTERM at the $name report: exit code $status"; return 1; }
    echo "SIGTERM at the $name report: exit code 0"
}

printf '[Set]\r\nJikoku=1\r\nAHS=25\r\n' >"$ini"
(LANG=ja_JP.UTF-8 exec "$folder/XQTM") &
end_at_report start-up $!
[ "$(ini_value "$ini" AHS)" = 25 ] && [ "$(ini_value "$ini" Jikoku)" = 1 ] || {
    echo "SIGTERM at the start-up report changed the stored values:"; tr -d '\r' <"$ini"; exit 1; }

(LANG=ja_JP.UTF-8 "$folder/XQTM") &
pid=$!
answer_report conversion
win=$(wait_window " 日 [(]") || { echo "no main window after the report"; exit 1; }
xdotool windowactivate --sync "$win"
wait_focus "$win"
xdotool key Escape
wait_exit "$pid"
[ "$(tr -d '\r' <"$ini" | sed -n 's/^AHS=//p')" = 25 ] || { echo "the stored value changed"; exit 1; }

if ! chattr +i "$ini" 2>/dev/null; then
    echo "the file system cannot make files immutable; the refused write is not tried"
    exit 0
fi
before=$(md5sum <"$ini")
(LANG=ja_JP.UTF-8 "$folder/XQTM") &
pid=$!
answer_report conversion
win=$(wait_window " 日 [(]")
xdotool windowactivate --sync "$win"
wait_focus "$win"
xdotool key Escape
answer_report write
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || { echo "exit code $status"; exit 1; }
[ "$(md5sum <"$ini")" = "$before" ] || { echo "the refused file changed"; exit 1; }

(LANG=ja_JP.UTF-8 exec "$folder/XQTM") &
pid=$!
answer_report conversion
win=$(wait_window " 日 [(]")
xdotool windowactivate --sync "$win"
wait_focus "$win"
xdotool key Escape
end_at_report write "$pid"
[ "$(md5sum <"$ini")" = "$before" ] || { echo "the refused file changed"; exit 1; }

# A refused save at an end asked by a signal: no box, one line in English under an English locale
# (the catalog's text, not the Japanese source), exit code 1.
(LANG=en_US.UTF-8 exec "$folder/XQTM" 2>"$folder/err") &
pid=$!
answer_report conversion "XQ Timer"
wait_window '"(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [0-9]{1,2}"$' "$pid" >/dev/null
kill -TERM "$pid"
status=0
wait_exit "$pid" || status=$?
[ "$status" = 1 ] || { echo "SIGTERM with a refused save: exit code $status, not 1"; exit 1; }
[ "$(wc -l <"$folder/err")" = 1 ] && grep -qxF "The settings could not be saved to $(realpath "$ini")" "$folder/err" || {
    echo "SIGTERM with a refused save: standard error is not the one English line:"; cat "$folder/err"; exit 1; }
[ "$(md5sum <"$ini")" = "$before" ] || { echo "the refused file changed"; exit 1; }
echo "SIGTERM with a refused save: $(cat "$folder/err"), exit code 1"
echo "errors: both reports shown, program went on, exit code 0; a signal ends either report"
