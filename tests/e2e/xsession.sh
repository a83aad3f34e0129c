# Sourced by the end-to-end tests: a private X server with a window manager.
# Sets DISPLAY; call stop_xsession on exit.

# start_xsession [DEPTH [--no-wm]]: the screen's colour depth (24 unless given), and whether to
# leave out the window manager.
start_xsession() {
    local n depth=${1:-24}
    for n in $(seq 90 120); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    export DISPLAY=":$n"
    Xvfb "$DISPLAY" -screen 0 "1280x1024x$depth" -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.05
    done
    [ "${2:-}" = "--no-wm" ] && return 0
    openbox >/dev/null 2>&1 &
    WM_PID=$!
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW && break
        sleep 0.05
    done
}

stop_xsession() {
    local pids
    pids=$(jobs -p)
    [ -n "$pids" ] && kill $pids 2>/dev/null
    wait 2>/dev/null || true
}

# Waits until a window whose title matches the regular expression is mapped; prints its id.
wait_window() {
    local name=$1 id
    for _ in $(seq 1 200); do
        # xdotool matches only the Latin-1 title; read the UTF-8 one with xprop.
        for id in $(xdotool search --onlyvisible --class XQTM 2>/dev/null); do
            if xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -q -E "$name"; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.05
    done
    return 1
}

# The value of one key of the settings file.
ini_value() {
    tr -d '\r' <"$1" | sed -n "s/^$2=//p" | head -n 1
}

# Waits up to ten seconds for a process to end; fails when it is still running.
wait_exit() {
    local pid=$1
    for _ in $(seq 1 200); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid"; return $?; }
        sleep 0.05
    done
    echo "the program did not end"
    return 1
}

# In the main window: selects the Jikan mode, types the hours, minutes and seconds, and starts.
# Entering a field selects nothing, so each field's text is selected before it is replaced.
start_jikan() {
    local win=$1
    xdotool windowactivate --sync "$win"
    sleep 0.5
    xdotool key alt+b
    sleep 0.3
    xdotool key Tab ctrl+a type "$2"
    xdotool key Tab ctrl+a type "$3"
    xdotool key Tab ctrl+a type "$4"
    xdotool key Return
}
