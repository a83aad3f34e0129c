#!/usr/bin/env bash
# The alarm on a real desktop (desktop.sh): openbox, xfwm4, kwin-x11, gnome-x11 or kwin-wayland,
# with the variables that desktop's session sets, so that Qt picks the platform theme it picks for
# its users. In one program folder:
#   1. a countdown started with Enter from a time field alarms while a terminal has the focus and
#      keys are typed into it: the dialog comes up visible, above the terminal, with the focus, and
#      the keys typed as it came up neither closed it nor quit the program nor opened anything, and
#      the main window asked for nothing that the window manager refused;
#      exactly one notification of ours is shown (where the desktop has a server), and its default
#      action, with the token the server sends, brings the dialog forward again from the terminal;
#      after its first second Enter closes it;
#   2. a second alarm in the same run comes up where the first was closed, and Escape closes it;
#   3. a third alarm with the main window minimized: the dialog is visible with the focus, one
#      notification, and the main window stays minimized on openbox and comes back on the others,
#      which show a dialog only with its window; Alt+E ends the program;
#   4. two more starts: the main window and the dialog come back with the outer rectangles stored,
#      0 px apart (GNOME places a dialog attached to its window itself: there the size only);
#   5. the program of the user's own folder, started again from the terminal: no second window,
#      and the running one comes forward with the focus.
# Usage: test_desktop_alarm.sh DESKTOP PROGRAM ARTIFACTS. Exits 77 when the desktop cannot run here.
set -euo pipefail
desktop=$1
program=$2
artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xsession.sh"
. "$here/desktop.sh"

root=$(mktemp -d)
cleanup() {
    [ -z "${typist:-}" ] || kill "$typist" 2>/dev/null || true
    stop_desktop
    [ -n "${KEEP:-}" ] || rm -rf "$root"
}
trap cleanup EXIT
folder="$root/program"
mkdir -p "$folder/ダブルクリック" "$artifacts"
cp "$program" "$folder/XQTM"
cp "$here/fixtures/Data.rtf" "$folder/"

export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset LC_ALL
status=0
start_desktop "$desktop" || status=$?
[ "$status" = 0 ] || exit "$status"
export SDL_AUDIODRIVER=dummy

fail() {
    echo "$desktop: $*" >&2
    import -display "$XQ_SCREEN" -window root "$artifacts/desktop-$desktop-failed.png" 2>/dev/null || true
    exit 1
}
has_server() { [ "$desktop" != openbox ] && [ "$desktop" != xfwm4 ]; }
ini() { ini_value "$folder/XQTM.ini" "$1"; }
# The stored outer rectangles of the dialog and the main window, "left top width height".
stored_dialog() { echo "$(ini M_L) $(ini M_T) $(ini M_W) $(ini M_H)"; }
stored_main() { echo "$(ini X_L) $(ini X_T) $(ini X_W) $(ini X_H)"; }

# The outer rectangle of a window as the window manager shows it: its client area on the screen
# and the frame it states. "left top width height".
outer_rect() {
    local info x y w h frame l r t b
    info=$(xwininfo -id "$1")
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    h=$(sed -n 's/^ *Height: *//p' <<<"$info")
    frame=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
    IFS=, read -r l r t b <<<"${frame:-0,0,0,0}"
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# The windows that the window manager manages for the program (WM_CLASS XQTM).
managed_windows() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr ',' ' '); do
        xprop -id "$id" WM_CLASS 2>/dev/null | grep -q '"XQTM"' && echo "$id"
    done
    return 0
}

# Whether window a lies above window b in the window manager's stacking order.
above() {
    local list
    list=$(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr ',' '\n' | tr -d ' ')
    local ia ib
    ia=$(grep -n -x "$(printf '0x%x' "$1")" <<<"$list" | cut -d: -f1)
    ib=$(grep -n -x "$(printf '0x%x' "$2")" <<<"$list" | cut -d: -f1)
    [ -n "$ia" ] && [ -n "$ib" ] && [ "$ia" -gt "$ib" ]
}

unmapped() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }

# Whether two outer rectangles agree: exactly, or in their size under GNOME, which places a dialog
# attached to its window itself.
same_geometry() {
    if [ "$desktop" = gnome-x11 ]; then
        [ "${1#* * }" = "${2#* * }" ]
    else
        [ "$1" = "$2" ]
    fi
}

# The notification server's answers since the watch began: one notice shown, no error.
one_notice() {
    has_server || return 0
    wait_for "the notification of the alarm" test "$(notices_shown "$watch")" -ge 1 || return 1
    [ "$(notices_shown "$watch")" = 1 ] || { echo "notices:"; cat "$watch"; return 1; }
    ! grep -q '^error ' "$watch" || { echo "errors:"; cat "$watch"; return 1; }
}
notice_id() { sed -n 's/^reply [0-9]* //p' "$watch" | tail -n 1; }

# A terminal that swallows what is typed into it.
xterm -title typist -e cat >/dev/null 2>&1 &
_typist_window() { managed_window '^typist$'; }
term=$(wait_for "the terminal's window" _typist_window)

(cd "$root" && LANG=ja_JP.UTF-8 exec "$folder/XQTM" 2>"$root/stderr") &
pid=$!
win=$(wait_window " 日 [(]")
[ -n "$DBUS_SESSION_BUS_ADDRESS" ] && { watch="$root/notices"; notify_watch "$watch"; }

# 1. Enter in a time field starts the countdown; the terminal has the focus when it ends.
start_jikan "$win" 0 0 6
xdotool windowactivate --sync "$term"
wait_focus "$term" || fail "the terminal did not get the focus"
[ -z "$(xdotool search --onlyvisible --name 秒のお知らせ 2>/dev/null)" ] ||
    fail "the alarm came before the terminal had the focus"
# Typed into the terminal until the dialog is up: the keys of the dialog's buttons among them.
(while :; do xdotool type --delay 15 "qeh "; xdotool key Return space Escape ctrl+q; done) &
typist=$!
dialog=$(wait_window "秒のお知らせ") || fail "no alarm dialog"
kill "$typist"
wait "$typist" 2>/dev/null || true
typist=""
wait_focus "$dialog" || fail "the dialog did not get the focus"
above "$dialog" "$term" || fail "the dialog is not above the terminal"
# A window that asked for the front and was refused demands attention, which GNOME Shell announces
# in a notice of its own ("... is ready").
! xprop -id "$win" _NET_WM_STATE | grep -q DEMANDS_ATTENTION ||
    fail "the main window demands attention: the window manager refused it the front"
kill -0 "$pid" 2>/dev/null || fail "the keys typed into the terminal ended the program"
[ "$(managed_windows | wc -l)" = 2 ] || fail "a window besides the main window and the dialog: $(managed_windows)"
echo "$desktop: Enter started the countdown; the dialog came up above the terminal with the focus; the keys typed meanwhile did nothing"
import -display "$XQ_SCREEN" -window root "$artifacts/desktop-$desktop-alarm.png"
one_notice || fail "not one notification"
if has_server; then
    xdotool windowactivate --sync "$term"
    wait_focus "$term" || fail "the terminal did not get the focus back"
    # What the server sends with a click: Plasma on X11 a startup id with the click's time,
    # KWin on Wayland a token of its own, GNOME Shell none.
    case $desktop in
    kwin-x11) token=$(x11_startup_id) ;;
    kwin-wayland) token="kwin-$RANDOM" ;;
    *) token="" ;;
    esac
    notify_invoke "$(notice_id)" "$token"
    wait_focus "$dialog" || fail "the notification's action did not bring the dialog forward"
    echo "$desktop: one notification; its default action brought the dialog forward with the focus"
fi
first=$(outer_rect "$dialog")
# After its first second the dialog takes Enter.
wait_dialog_takes_keys
xdotool key Return
wait_for "the dialog to close with Enter" unmapped "$dialog" || fail "Enter did not close the dialog"
kill -0 "$pid" 2>/dev/null || fail "the program ended"

# 2. The next alarm of the run: where the first was closed; Escape closes it.
start_jikan "$win" 0 0 1
dialog=$(wait_window "秒のお知らせ") || fail "no second alarm dialog"
wait_focus "$dialog" || fail "the second dialog did not get the focus"
second=$(outer_rect "$dialog")
same_geometry "$second" "$first" || fail "the second dialog at $second, the first at $first"
wait_dialog_takes_keys
xdotool key Escape
wait_for "the dialog to close with Escape" unmapped "$dialog" || fail "Escape did not close the dialog"
echo "$desktop: the second alarm came where the first was closed ($second); Escape closed it"

# 3. The main window minimized: the dialog still comes up with the focus, with one notification.
start_jikan "$win" 0 0 2
[ -n "${watch:-}" ] && : >"$watch"
shown_main=$(outer_rect "$win")
xdotool windowminimize --sync "$win"
dialog=$(wait_window "秒のお知らせ") || fail "no alarm dialog with the main window minimized"
wait_focus "$dialog" || fail "the dialog over the minimized window did not get the focus"
one_notice || fail "not one notification with the main window minimized"
# Openbox shows the dialog alone; the others show a dialog only with its window, as the help says.
if xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; then
    [ "$desktop" = openbox ] || fail "the main window stayed minimized: the help says it comes back"
    echo "$desktop: the main window stayed minimized behind the dialog"
else
    [ "$desktop" != openbox ] || fail "the main window came back: the help says it stays minimized"
    echo "$desktop: the main window came back with the dialog"
fi
third=$(outer_rect "$dialog")
same_geometry "$third" "$second" || fail "the third dialog at $third, the second at $second"
wait_dialog_takes_keys
xdotool key alt+e
wait_exit "$pid" || fail "Alt+E did not end the program"
stored=$(stored_dialog)
same_geometry "$stored" "$second" || fail "stored $stored, shown at $second"
main=$(stored_main)
[ "$main" = "$shown_main" ] || fail "the main window stored as $main, shown at $shown_main"
echo "$desktop: with the main window minimized the dialog came up with the focus and one notification; stored $stored"

# 4. Two more starts: the dialog comes back exactly as stored.
for start in 2 3; do
    (cd "$root" && LANG=ja_JP.UTF-8 exec "$folder/XQTM" 2>>"$root/stderr") &
    pid=$!
    win=$(wait_window " 日 [(]")
    main=$(stored_main)
    _main_as_stored() { [ "$(outer_rect "$win")" = "$main" ]; }
    wait_for "the main window at $main" _main_as_stored ||
        fail "start $start: the main window at $(outer_rect "$win"), stored $main"
    start_jikan "$win" 0 0 1
    dialog=$(wait_window "秒のお知らせ") || fail "no alarm dialog at start $start"
    wait_focus "$dialog" || fail "the dialog did not get the focus at start $start"
    shown=$(outer_rect "$dialog")
    same_geometry "$shown" "$stored" || fail "start $start: the dialog at $shown, stored $stored"
    wait_dialog_takes_keys
    xdotool key alt+e
    wait_exit "$pid" || fail "Alt+E did not end the program at start $start"
    stored=$(stored_dialog)
done
echo "$desktop: the dialog ($stored) and the main window ($main) came back as stored at the second and third start"
# 5. A second start of the program of the user's own folder reaches the running one on the session
# bus (one of the test's own where the desktop has none), as a launcher starts it: KWin on X11
# hands over a startup id with the time of the click.
mine="$root/data/XQTimer"
mkdir -p "$mine"
cp "$program" "$mine/XQTM"
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || start_session_bus
(cd "$root" && XDG_DATA_HOME="$root/data" LANG=ja_JP.UTF-8 exec "$mine/XQTM" 2>>"$root/stderr") &
pid=$!
win=$(wait_window " 日 [(]")
xdotool windowactivate --sync "$term"
wait_focus "$term" || fail "the terminal did not get the focus before the second start"
case $desktop in
kwin-x11) id=$(x11_startup_id) ;;
*) id="" ;;
esac
status=0
(cd "$root" && XDG_DATA_HOME="$root/data" DESKTOP_STARTUP_ID="$id" exec "$mine/XQTM" \
    2>>"$root/stderr") || status=$?
[ "$status" = 0 ] || fail "the second start ended with $status: $(tail -n 1 "$root/stderr")"
wait_focus "$win" || fail "the second start did not bring the window forward with the focus"
[ "$(managed_windows | wc -l)" = 1 ] || fail "after the second start: windows $(managed_windows)"
XDG_DATA_HOME="$root/data" "$mine/XQTM" --quit || fail "--quit failed"
wait_exit "$pid" || fail "--quit did not end the program"
echo "$desktop: a second start brought the running window forward with the focus, and opened none"
if grep -q 'デスクトップが通知を表示しませんでした' "$root/stderr"; then
    echo "$desktop: the desktop refused a notification:"
    cat "$root/stderr"
    exit 1
fi
