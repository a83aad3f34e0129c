#!/usr/bin/env bash
# The built program in Europe/Berlin, its clock put a minute before each change of 2027 with
# libfaketime, three at once: a two-minute Jikan started before the spring change and one started
# before the autumn change each alarm after two minutes of real time, and a Jikoku time inside the
# hour that the spring change skips alarms at the change.
set -euo pipefail
program=$1
artifacts=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xsession.sh"

libfaketime=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$libfaketime" ] || { echo "libfaketime is not installed"; exit 1; }

root=$(mktemp -d)
trap 'stop_xsession; [ -n "${KEEP:-}" ] || rm -rf "$root"' EXIT
mkdir -p "$artifacts"
export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset LC_ALL
start_xsession

# Whether a <= x <= b.
within() { awk -v x="$1" -v a="$2" -v b="$3" 'BEGIN { exit !(x >= a && x <= b) }'; }

# Each program's clock runs ahead of the real clock by an offset that puts it at the given time
# when it starts; the real time of a fake one is that time less the offset.
berlin_epoch() { TZ=Europe/Berlin date -d "$1" +%s; }
spring=$(berlin_epoch '2027-03-28 03:00:00')       # the first second of summer time
autumn=$(berlin_epoch '2027-10-31 02:00:00 CET')   # the first second of winter time again
declare -A pid=() offset=()
start_program() { # name, fake epoch seconds at start
    local folder="$root/$1"
    mkdir -p "$folder"
    cp "$program" "$folder/XQTM"
    offset[$1]=$(($2 - $(date +%s)))
    (cd "$folder" && TZ=Europe/Berlin LANG=ja_JP.UTF-8 LD_PRELOAD="$libfaketime" \
        FAKETIME="+${offset[$1]}s" exec "$folder/XQTM") &
    pid[$1]=$!
}
start_program spring-jikan $((spring - 60))
start_program autumn-jikan $((autumn - 60))
start_program spring-jikoku $((spring - 60))

# All three windows first, as a window that appears takes the keyboard; then, one by one, side by
# side: pick the mode with its access key (a: Jikoku, b: Jikan), type the three fields and start.
declare -A win=()
for name in "${!pid[@]}"; do
    win[$name]=$(wait_window " 日 [(]" "${pid[$name]}") || { echo "$name: no main window"; exit 1; }
done
start_alarm() { # name, left edge, access key, hours, minutes, seconds; prints the real time just
    # before Start
    xdotool windowactivate --sync "${win[$1]}"
    xdotool windowmove --sync "${win[$1]}" "$2" 20
    wait_focus "${win[$1]}"
    shift
    # The X server queues the keys in order for the focused window, so none needs a pause.
    xdotool key "alt+$2"
    xdotool key Tab ctrl+a type "$3"
    xdotool key Tab ctrl+a type "$4"
    xdotool key Tab ctrl+a type "$5"
    now
    xdotool key Return
}
spring_click=$(start_alarm spring-jikan 20 b 0 2 0)
autumn_click=$(start_alarm autumn-jikan 440 b 0 2 0)
start_alarm spring-jikoku 860 a 2 30 0 >/dev/null
# Each Jikan must have started before its change for the test to mean anything.
within "$spring_click" 0 $((spring - offset[spring-jikan] - 5)) &&
    within "$autumn_click" 0 $((autumn - offset[autumn-jikan] - 5)) || {
    echo "the programs started too slowly: a Jikan began after its change"; exit 1; }

# Waits for the three alarm dialogs, noting the real time at which each appeared: a window that
# becomes visible and is named after the alarm time.
declare -A seen=() owner=()
for name in "${!pid[@]}"; do
    owner[${pid[$name]}]=$name
done
known=" $(xdotool search --onlyvisible --class XQTM | tr '\n' ' ') "
three_dialogs() {
    local id at props name
    for id in $(xdotool search --onlyvisible --class XQTM 2>/dev/null); do
        [[ "$known" == *" $id "* ]] && continue
        at=$(now)
        props=$(xprop -id "$id" _NET_WM_PID _NET_WM_NAME 2>/dev/null) || continue
        known+="$id "
        grep -q "秒のお知らせ" <<<"$props" || continue
        name=${owner[$(sed -n 's/^_NET_WM_PID(CARDINAL) = //p' <<<"$props")]:-}
        [ -n "$name" ] && seen[$name]="$at $id"
    done
    [ ${#seen[@]} -ge 3 ]
}
# Those that did not come are named below.
XQ_WAIT=200 wait_for "the three alarm dialogs" three_dialogs || true
import -window root "$artifacts/summertime.png"

failed=0
# The dialog comes one tick after the alarm began, and on a busy machine takes up to a second more
# to show; the Jikan counts from the tick before Start.
check_jikan() { # name, real time of Start, alarm time wanted
    local at id caption took
    [ -n "${seen[$1]:-}" ] || { echo "$1: no alarm within 200 s"; failed=1; return; }
    read -r at id <<<"${seen[$1]}"
    caption=$(xprop -id "$id" _NET_WM_NAME)
    took=$(seconds "$2" "$at")
    echo "$1: dialog $took s after Start, $caption"
    within "$took" 120 123 || { echo "$1: the alarm did not begin two minutes after Start"; failed=1; }
    echo "$caption" | grep -q "\"$3 [0-9]* 秒のお知らせ\"" || { echo "$1: wrong alarm time"; failed=1; }
}
check_jikan spring-jikan "$spring_click" "3 時 1 分"
check_jikan autumn-jikan "$autumn_click" "2 時 1 分"

# The Jikoku dialog comes one tick after the change, and up to a second more to show.
if [ -n "${seen[spring-jikoku]:-}" ]; then
    read -r at id <<<"${seen[spring-jikoku]}"
    caption=$(xprop -id "$id" _NET_WM_NAME)
    late=$(seconds $((spring - offset[spring-jikoku])) "$at")
    echo "spring-jikoku: dialog $late s after the change, $caption"
    within "$late" 0.5 3.5 || { echo "spring-jikoku: the alarm did not begin at the change"; failed=1; }
    echo "$caption" | grep -q '"2 時 30 分 0 秒のお知らせ"' || { echo "spring-jikoku: wrong alarm time"; failed=1; }
else
    echo "spring-jikoku: no alarm"
    failed=1
fi
exit "$failed"
