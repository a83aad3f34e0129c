#!/usr/bin/env bash
# The desktops of desktop.sh, each in turn (or those named as arguments): it starts and is ready as
# start_desktop says (the window manager named on the screen, the notification server answering
# where the desktop has one), a terminal's window takes the input focus through the window manager,
# a notification is answered with an id (or, without a server, with the bus's error), and the
# watch records both; the helpers for a click on a notification send what they should; and
# stop_desktop leaves no process and no folder. Says how long each start took, and the whole run.
# Exits 1 when a desktop failed, 77 when every one was skipped (not installed).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xsession.sh"
. "$here/desktop.sh"
export LANG=C.UTF-8
unset LC_ALL

# The window manager that each desktop has, and whether a notification server comes with it.
expected_wm() {
    case $1 in
    openbox) echo Openbox ;;
    xfwm4) echo Xfwm4 ;;
    kwin-x11 | kwin-wayland) echo KWin ;;
    gnome-x11) echo "GNOME Shell" ;;
    esac
}
has_server() { [ "$1" != openbox ] && [ "$1" != xfwm4 ]; }

# The processes whose environment names the desktop's runtime folder: every one started in it (but
# the grep that looks, run without it).
session_processes() {
    local file
    for file in $(env -u XDG_RUNTIME_DIR \
        grep -l -s -z -x -F "XDG_RUNTIME_DIR=$1" /proc/[0-9]*/environ); do
        file=${file#/proc/}
        echo "${file%/environ}"
    done
}

# The signals of the notification interface in dbus-monitor's output, one a line: the member and
# the arguments.
notification_signals() {
    local line signal=""
    while IFS= read -r line; do
        case $line in
        'signal '*'; interface=org.freedesktop.Notifications; member='*)
            [ -z "$signal" ] || echo "$signal"
            signal=${line##*member=} ;;
        'signal '* | 'method '* | 'error '*)
            [ -z "$signal" ] || echo "$signal"
            signal="" ;;
        ' '*) [ -z "$signal" ] || signal="$signal ${line#"${line%%[! ]*}"}" ;;
        esac
    done <"$1"
    [ -z "$signal" ] || echo "$signal"
}

notify() {
    gdbus call --session --dest org.freedesktop.Notifications \
        --object-path /org/freedesktop/Notifications --method "org.freedesktop.Notifications.$1" \
        -- "${@:2}"
}

check_desktop() {
    local name=$1 started wm id serial time1 time2 monitor expected pid win root runtime before left
    started=$(now)
    start_desktop "$name" || exit $?
    echo "$name: started in $(seconds "$started" "$(now)") s (DISPLAY $DISPLAY, screen $XQ_SCREEN)"
    root=$XQ_DESKTOP_DIR
    runtime=$XDG_RUNTIME_DIR

    wm=$(desktop_wm_name)
    echo "$name: window manager: $wm"
    [ "$wm" = "$(expected_wm "$name")" ] || { echo "$name: not $(expected_wm "$name")"; return 1; }
    if has_server "$name"; then
        echo "$name: notification server: $(notify GetServerInformation)"
    elif dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications | grep -q true; then
        echo "$name: a notification server runs, where the desktop has none"
        return 1
    else
        echo "$name: no notification server"
    fi

    # A window mapped by the window manager takes the focus when asked through it.
    xterm -T "xq-desktop-check $name" &
    pid=$!
    # xterm names its window in WM_NAME only, which wait_window does not read.
    terminal_mapped() { win=$(managed_window "^xq-desktop-check $name\$"); }
    wait_for "the terminal's window to be managed" terminal_mapped
    timeout "$XQ_WAIT" xdotool windowactivate --sync "$win"
    wait_focus "$win"
    echo "$name: the terminal's window $win has the input focus"

    # A notification: the watch records the call and the answer.
    notify_watch "$root/notices"
    id=$(notify Notify xq-desktops 0 '' "Desktop check" "$name" '["default", "Open"]' '{}' -1 2>&1) ||
        true
    answered() { grep -q -E '^(reply|error) ' "$root/notices"; }
    wait_for "the watch to record the answer to Notify" answered
    serial=$(sed -n 's/^notify \([0-9][0-9]*\)$/\1/p' "$root/notices")
    [ -n "$serial" ] || { echo "$name: no Notify call recorded:"; cat "$root/notices"; return 1; }
    if has_server "$name"; then
        [[ $id =~ ^\(uint32\ ([0-9]+),\)$ ]] || { echo "$name: Notify answered $id"; return 1; }
        id=${BASH_REMATCH[1]}
        grep -q -x "reply $serial $id" "$root/notices" || {
            echo "$name: the watch did not record id $id for call $serial:"
            cat "$root/notices"
            return 1
        }
        [ "$(notices_shown "$root/notices")" = 1 ] || { echo "$name: not one notice shown"; return 1; }
        notify CloseNotification "$id" >/dev/null
        closed() { grep -q -x "close $id" "$root/notices"; }
        wait_for "the watch to record CloseNotification $id" closed
        echo "$name: notification $id shown and closed, as the watch recorded"
    else
        grep -q -x "error $serial org.freedesktop.DBus.Error.ServiceUnknown" "$root/notices" || {
            echo "$name: the watch did not record the bus's error for call $serial:"
            cat "$root/notices"
            return 1
        }
        [ "$(notices_shown "$root/notices")" = 0 ] || { echo "$name: a notice counted as shown"; return 1; }
        echo "$name: Notify answered by the bus's error, as the watch recorded"
    fi

    # The X server's time in two startup ids in turn: a number, and not going back.
    local startup_id='^[^;]+;[0-9]+;[0-9]+;[0-9]+_TIME([0-9]+)$'
    time1=$(x11_startup_id)
    time2=$(x11_startup_id)
    [[ $time1 =~ $startup_id ]] || { echo "$name: startup id $time1"; return 1; }
    time1=${BASH_REMATCH[1]}
    [[ $time2 =~ $startup_id ]] || { echo "$name: startup id $time2"; return 1; }
    time2=${BASH_REMATCH[1]}
    [ "$time1" -gt 0 ] && [ "$time2" -ge "$time1" ] || {
        echo "$name: X server times $time1 then $time2"
        return 1
    }

    # A click on a notification, as the server reports it: the token, then the action, to anyone.
    : >"$root/signals"
    dbus-monitor --address "$DBUS_SESSION_BUS_ADDRESS" \
        "type='signal',interface='org.freedesktop.Notifications'" >>"$root/signals" 2>&1 &
    monitor=$!
    # A monitor sees its own name lost once it monitors.
    monitoring() { grep -q 'member=NameLost' "$root/signals"; }
    wait_for "dbus-monitor to monitor the session bus" monitoring
    notify_invoke 7 "xq-token_TIME$time1"
    invoked() { grep -q 'member=ActionInvoked' "$root/signals"; }
    wait_for "the ActionInvoked signal" invoked
    kill "$monitor"
    expected="ActivationToken uint32 7 string \"xq-token_TIME$time1\""
    expected+=$'\n'"ActionInvoked uint32 7 string \"default\""
    [ "$(notification_signals "$root/signals")" = "$expected" ] || {
        echo "$name: notify_invoke sent:"
        notification_signals "$root/signals"
        return 1
    }
    echo "$name: X server time $time1; a click's signals sent"

    kill "$pid"
    wait "$pid" || true
    before=$(session_processes "$runtime" | wc -l)
    stop_desktop
    left=$(session_processes "$runtime")
    [ -z "$left" ] || { echo "$name: left running:"; ps -o pid,args -p "${left//$'\n'/,}"; return 1; }
    [ ! -e "$root" ] || { echo "$name: left its folder $root"; return 1; }
    echo "$name: stopped: none of its $before processes left, nor its folder"
}

run_started=$(now)
passed=() skipped=() failed=()
for name in ${*:-$XQ_DESKTOPS}; do
    # Each desktop in a shell of its own that stops at its first error, and stops the desktop.
    set +e
    (
        set -e
        trap stop_desktop EXIT
        check_desktop "$name"
    )
    status=$?
    set -e
    case $status in
    0) passed+=("$name") ;;
    77) skipped+=("$name"); echo "$name: skipped" ;;
    *) failed+=("$name"); echo "$name: FAILED" ;;
    esac
done
echo "desktops passed: ${passed[*]:-none}; skipped: ${skipped[*]:-none}; failed: ${failed[*]:-none};" \
    "the whole run took $(seconds "$run_started" "$(now)") s"
[ ${#failed[@]} = 0 ] || exit 1
[ ${#passed[@]} != 0 ] || exit 77
