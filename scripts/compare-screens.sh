#!/usr/bin/env bash
# Compares what two builds of the program show: the main window at rest and the alarm dialog,
# in Japanese and in English, at scale 1 and 2, each in a private X server without a window
# manager (so that only the programs' own pixels are compared). The clock's digits, and the
# time-of-day fields that follow the clock at rest, are blanked in both pictures before they are
# compared, as they show each start's own time.
#
#     scripts/compare-screens.sh OLD_XQTM NEW_XQTM [OUT_DIR]
#
# Prints one line per picture (same, or the number of pixels that differ and where) and exits 1
# when any differ. The pictures stay in OUT_DIR (a new temporary folder unless given).
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 OLD_XQTM NEW_XQTM [OUT_DIR]" >&2; exit 2; }
old=$(realpath "$1")
new=$(realpath "$2")
out=${3:-$(mktemp -d)}
mkdir -p "$out"
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/e2e/xsession.sh"
work=$(mktemp -d)
trap 'stop_xsession; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb
unset LC_ALL LC_MESSAGES LANGUAGE
start_xsession 24 --no-wm
start_session_bus
# A client that stays connected: without one, the X server resets each time the program ends,
# and the next start may find it gone.
xprop -root -spy >/dev/null 2>&1 &

# The digit labels of the clock and the time-of-day fields, in window coordinates at scale 1
# (x y width height).
digits=("28 3 43 40" "91 3 43 40" "154 3 43 40" "27 94 36 37" "92 94 36 37" "156 94 36 37")
# blank PICTURE SCALE: paints the clock's digits black.
blank() {
    local draw=() d x y w h
    for d in "${digits[@]}"; do
        read -r x y w h <<<"$d"
        draw+=(-draw "rectangle $((x * $2)),$((y * $2)) $(((x + w) * $2 - 1)),$(((y + h) * $2 - 1))")
    done
    convert "$1" -fill black "${draw[@]}" "$1"
}
# shellcheck disable=SC2317 # called through wait_for
# top_window PID REGEX: the largest visible window of the process whose title matches; without a
# window manager, the digits' own native windows are visible among the program's windows too.
top_window() {
    local id best='' area best_area=0 w h
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -q -E "$2" || continue
        read -r w h < <(xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
        area=$((w * h))
        [ "$area" -gt "$best_area" ] && best=$id best_area=$area
    done
    [ -n "$best" ] && echo "$best"
}
# shoot PROGRAM LANG SCALE NAME: the main window at rest, then, in a second start, the alarm
# dialog of a one-second countdown, as NAME-main.png and NAME-dialog.png.
shoot() {
    local folder=$work/$4 pid win dialog
    echo "== $4" >>"$out/programs.log"
    mkdir -p "$folder"
    cp "$1" "$folder/XQTM"
    LANG=$2 QT_SCALE_FACTOR=$3 "$folder/XQTM" >>"$out/programs.log" 2>&1 &
    pid=$!
    win=$(wait_for "the main window" top_window "$pid" "[0-9]")
    # Two ticks drawn: the window is whole.
    sleep 2.2
    import -window "$win" "$out/$4-main.png"
    blank "$out/$4-main.png" "$3"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    LANG=$2 QT_SCALE_FACTOR=$3 "$folder/XQTM" --after 0:00:01 >>"$out/programs.log" 2>&1 &
    pid=$!
    dialog=$(wait_for "the alarm dialog" top_window "$pid" "お知らせ|Alarm at")
    sleep 1.2
    import -window "$dialog" "$out/$4-dialog.png"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

status=0
for lang in ja_JP.UTF-8 en_US.UTF-8; do
    for scale in 1 2; do
        name=${lang%%_*}-x$scale
        shoot "$old" "$lang" "$scale" "old-$name"
        shoot "$new" "$lang" "$scale" "new-$name"
        for view in main dialog; do
            a=$out/old-$name-$view.png b=$out/new-$name-$view.png
            differing=$(compare -metric AE "$a" "$b" "$out/diff-$name-$view.png" 2>&1 >/dev/null || true)
            if [ "$differing" = 0 ]; then
                echo "$name $view: same"
            else
                status=1
                echo "$name $view: $differing pixels differ (see $out/diff-$name-$view.png)"
            fi
        done
    done
done
echo "pictures in $out"
exit "$status"
