#!/usr/bin/env bash
# The built program started in UTC with TZ unset, in a mount namespace of its own where the zone
# file over /etc/localtime is then replaced by Asia/Kolkata's: within two seconds the window shows
# the same hours, minutes and day as a program started in Asia/Kolkata.
set -euo pipefail
program=$1
artifacts=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xsession.sh"

zones=/usr/share/zoneinfo
[ -f "$zones/Etc/UTC" ] && [ -f "$zones/Asia/Kolkata" ] || { echo "tzdata is not installed"; exit 1; }
unshare -m --propagation private true 2>/dev/null || {
    echo "no private mount namespace here (needs root)"; exit 77; }

root=$(mktemp -d)
trap 'stop_xsession; [ -n "${KEEP:-}" ] || rm -rf "$root"' EXIT
mkdir -p "$artifacts"
export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset LC_ALL
start_xsession

folder_for() {
    mkdir -p "$root/$1"
    cp "$program" "$root/$1/XQTM"
    echo "$root/$1"
}

moved=$(folder_for moved)
(cd "$moved" && exec unshare -m --propagation private sh -c \
    'mount --bind "$0" /etc/localtime && unset TZ && LANG=ja_JP.UTF-8 exec ./XQTM' \
    "$zones/Etc/UTC") &
moved_pid=$!
kolkata=$(folder_for kolkata)
(cd "$kolkata" && TZ=Asia/Kolkata LANG=ja_JP.UTF-8 exec ./XQTM) &
kolkata_pid=$!

# Both at compact size (hours and minutes only), side by side: a picture of a window shows only
# what is not covered.
moved_win=$(wait_window " 日 [(]" "$moved_pid") || { echo "no window in UTC"; exit 1; }
kolkata_win=$(wait_window " 日 [(]" "$kolkata_pid") || { echo "no window in Asia/Kolkata"; exit 1; }
compact() {
    local w
    w=$(xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/^ *Geometry: \([0-9]*\)x.*/\1/p')
    [ -n "$w" ] && [ "$w" -lt 200 ]
}
x=100
for win in "$moved_win" "$kolkata_win"; do
    xdotool windowactivate --sync "$win"
    wait_focus "$win"
    xdotool key F2
    wait_for "window $win at its compact size" compact "$win"
    xdotool windowmove --sync "$win" "$x" 100
    x=$((x + 400))
done

# Whether both windows show the same: the caption and the pictures of the hours and minutes.
same() {
    import -window "$moved_win" "$root/moved.png" &&
        import -window "$kolkata_win" "$root/kolkata.png" &&
        [ "$(xprop -id "$moved_win" _NET_WM_NAME)" = "$(xprop -id "$kolkata_win" _NET_WM_NAME)" ] &&
        [ "$(compare -metric AE "$root/moved.png" "$root/kolkata.png" null: 2>&1)" = 0 ]
}
# India is 5:30 ahead of UTC, so the minutes differ before the change.
if same; then
    echo "the program in UTC already shows India's time"
    exit 1
fi

changed=$(now)
# -r: the program's own root, which a chroot makes differ from the root the namespace started with.
nsenter -t "$moved_pid" -m -r mount --bind "$zones/Asia/Kolkata" /etc/localtime
wait_for "the program to show India's time" same || {
    import -window root "$artifacts/zonechange.png"
    echo "the program never showed India's time"; exit 1; }
took=$(seconds "$changed" "$(now)")
import -window root "$artifacts/zonechange.png"
echo "India's time shown $took s after the zone changed"
awk -v t="$took" 'BEGIN { exit !(t <= 2) }' || { echo "the new zone showed too late"; exit 1; }
