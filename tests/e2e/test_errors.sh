#!/usr/bin/env bash
# The two error reports of the settings: an out-of-range stored time at start-up, and a settings
# file that cannot be written at exit. Each shows the report box and the program goes on.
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
export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset LC_ALL
start_xsession

# Waits for the report box (its text is kept as a picture) and answers it.
answer_report() {
    local name=$1 box
    box=$(wait_window "^_NET_WM_NAME.* = \"ＸＱタイマー\"$") || { echo "no $name box"; return 1; }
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
echo "errors: both reports shown, program went on, exit code 0; a signal ends either report"
