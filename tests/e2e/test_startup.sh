#!/usr/bin/env bash
# The built program in a fresh program folder: a Jikan duration typed and started, then Escape;
# the settings survive, and untouched restarts keep the window geometry exactly.
set -euo pipefail
program=$1
artifacts=$2
here=$(dirname "$0")
. "$here/xsession.sh"

folder=$(mktemp -d)
trap 'stop_xsession; rm -rf "$folder"' EXIT
cp "$program" "$folder/XQTM"
mkdir -p "$artifacts"
# The tools read UTF-8 titles; the program runs in a Japanese locale.
export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset LC_ALL
xq() { LANG=ja_JP.UTF-8 "$folder/XQTM"; }
start_xsession

run_untouched() {
    xq &
    local pid=$!
    local win
    win=$(wait_window " 日 [(]")
    xdotool windowactivate --sync "$win"
    wait_focus "$win"
    xdotool key Escape
    wait_exit "$pid"
}

# First run: type 0:01:05 into the Jikan fields, start, take a picture, end.
xq &
pid=$!
win=$(wait_window " 日 [(]")
# The window manager gets the program's icon in the sizes that title bars and window switchers
# show, soon after the first frame; a larger one comes from the icon theme.
icon_sizes() {
    xprop -id "$1" -notype 32c _NET_WM_ICON 2>/dev/null | tr -d ',' | awk '{
        for (i = 3; i < NF; i += 2 + $i * $(i + 1)) printf "%sx%s ", $i, $(i + 1) }'
}
all_icons() { [ "$(icon_sizes "$win")" = "16x16 24x24 32x32 48x48 " ]; }
wait_for "the program's icon in each size" all_icons || { echo "program icon sizes: $(icon_sizes "$win")"; exit 1; }
start_jikan "$win" 0 1 5
sleep 1.5
import -window root "$artifacts/startup.png"
# Compact size (F2): it must come back compact, run after run.
xdotool key F2
# An open help window does not keep the program running. It takes the focus when it comes, so the
# main window is activated again only after that.
xdotool key F1
two_windows() { [ "$(xdotool search --onlyvisible --class XQTM 2>/dev/null | wc -l)" -ge 2 ]; }
wait_for "the help window" two_windows
xdotool windowactivate --sync "$win"
wait_focus "$win"
xdotool key Escape
wait_exit "$pid"

ini="$folder/XQTM.ini"
[ "$(ini_value "$ini" BHS)" = 0 ] && [ "$(ini_value "$ini" BMS)" = 1 ] && [ "$(ini_value "$ini" BSS)" = 5 ] || {
    echo "stored duration is wrong:"; cat "$ini"; exit 1; }
[ -d "$folder/ダブルクリック" ] || { echo "no double-click folder"; exit 1; }

geometry() { for k in X_W X_H X_L X_T; do printf '%s=%s ' "$k" "$(ini_value "$ini" "$k")"; done; }
first=$(geometry)
run_untouched
second=$(geometry)
run_untouched
third=$(geometry)
echo "geometry: $first | $second | $third"
[ "$first" = "$second" ] && [ "$second" = "$third" ] || { echo "the geometry crept"; exit 1; }
[ "$(ini_value "$ini" X_W)" -lt 200 ] || { echo "the compact size was not kept"; exit 1; }

