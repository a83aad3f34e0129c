#!/usr/bin/env bash
# What the program opens on its way to the first frame, seen by strace: no image-format plugin
# (its pictures are packed at build time, the group box's frame too), in Japanese and in English.
# The window manager gets the program's icons just after the first frame, so their arrival marks
# the point up to which the trace is read.
set -euo pipefail
program=$1
here=$(dirname "$0")
. "$here/xsession.sh"

work=$(mktemp -d)
trap 'stop_xsession; rm -rf "$work"' EXIT
if ! strace -f -qq -e trace=none true 2>/dev/null; then
    echo "strace cannot trace here; skipped"
    exit 77
fi
export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset LC_ALL
start_xsession
start_session_bus

icon_sizes() {
    xprop -id "$1" -notype 32c _NET_WM_ICON 2>/dev/null | tr -d ',' | awk '{
        for (i = 3; i < NF; i += 2 + $i * $(i + 1)) printf "%sx%s ", $i, $(i + 1) }'
}
for lang in ja_JP.UTF-8 en_US.UTF-8; do
    folder=$work/$lang
    mkdir "$folder"
    cp "$program" "$folder/XQTM"
    LANG=$lang strace -f -qq -e trace=open,openat -o "$folder/trace" "$folder/XQTM" &
    pid=$!
    win=$(wait_window "[0-9]")
    all_icons() { [ "$(icon_sizes "$win")" = "16x16 24x24 32x32 48x48 " ]; }
    wait_for "the program's icons" all_icons
    # A copy now: what the trace holds at this point came before the icons.
    cp "$folder/trace" "$folder/until-frame"
    # The program ends as on a termination signal; strace ends with it.
    pkill -TERM -P "$pid" XQTM
    wait "$pid" || true
    grep -q 'XQTM.ini' "$folder/until-frame" || {
        echo "$lang: the trace does not show the settings being read"; exit 1; }
    if grep '/imageformats/' "$folder/until-frame"; then
        echo "$lang: an image-format plugin was opened before the first frame"
        exit 1
    fi
    echo "$lang: no image-format plugin before the first frame"
done
