# Sourced by the end-to-end tests: a private X server with a window manager.
# Sets DISPLAY; call stop_xsession on exit.
#
# Every wait here is for a condition, with one generous deadline (XQ_WAIT seconds, 60 unless set):
# on a new machine the first start of each X program builds the font caches, and on a busy one
# everything is slow. A wait that gives up names what it waited for.

XQ_WAIT=${XQ_WAIT:-60}

# wait_for WHAT COMMAND [ARGS...]: runs the command until it succeeds; after XQ_WAIT seconds, or
# at once when the command returns 99 (what it waits for can no longer come), says what it waited
# for and fails.
wait_for() {
    local what=$1 deadline=$((SECONDS + XQ_WAIT)) status
    shift
    while :; do
        status=0
        "$@" || status=$?
        [ "$status" = 0 ] && return 0
        if [ "$status" = 99 ] || [ "$SECONDS" -ge "$deadline" ]; then
            echo "gave up after $((SECONDS - deadline + XQ_WAIT)) s waiting for $what" >&2
            return 1
        fi
        sleep 0.05
    done
}

# start_xsession [DEPTH [--no-wm]]: the screen's colour depth (24 unless given), and whether to
# leave out the window manager. The X server picks a free display number itself and reports it
# once it takes connections, so that several sessions may start at once.
start_xsession() {
    local depth=${1:-24} numberfile
    numberfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "1280x1024x$depth" -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
    XVFB_PID=$!
    _xserver_ready() {
        kill -0 "$XVFB_PID" 2>/dev/null || { echo "the X server (Xvfb) ended" >&2; return 99; }
        grep -q '^[0-9][0-9]*$' "$numberfile"
    }
    wait_for "the X server (Xvfb) to take connections" _xserver_ready || { rm -f "$numberfile"; return 1; }
    export DISPLAY=":$(cat "$numberfile")"
    rm -f "$numberfile"
    [ "${2:-}" = "--no-wm" ] && return 0
    # Openbox announces what it supports before it has loaded its theme and manages windows; the
    # command it runs once started says that it is ready.
    # A name in a folder of its own, which no other process can take.
    local ready_dir
    ready_dir=$(mktemp -d)
    WM_READY="$ready_dir/ready"
    openbox --startup "touch $WM_READY" >/dev/null 2>&1 &
    WM_PID=$!
    _wm_ready() {
        kill -0 "$WM_PID" 2>/dev/null || { echo "the window manager (openbox) ended" >&2; return 99; }
        [ -e "$WM_READY" ] && xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW
    }
    wait_for "the window manager (openbox) to start and announce _NET_ACTIVE_WINDOW on $DISPLAY" _wm_ready
    rm -rf "$ready_dir"
}

stop_xsession() {
    local pids
    pids=$(jobs -p)
    [ -n "$pids" ] && kill $pids 2>/dev/null
    wait 2>/dev/null || true
    [ -z "${SESSION_BUS_DIR:-}" ] || rm -rf "$SESSION_BUS_DIR"
}

# start_session_bus: a session bus of the test's own, with nothing on it to start; sets and
# exports DBUS_SESSION_BUS_ADDRESS. stop_xsession ends it with the other jobs.
start_session_bus() {
    SESSION_BUS_DIR=$(mktemp -d)
    cat >"$SESSION_BUS_DIR/bus.conf" <<BUSCONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=$SESSION_BUS_DIR</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
BUSCONF
    dbus-daemon --config-file="$SESSION_BUS_DIR/bus.conf" --nofork --print-address=3 \
        3>"$SESSION_BUS_DIR/address" 2>/dev/null &
    _bus_ready() { [ -s "$SESSION_BUS_DIR/address" ]; }
    wait_for "the session bus (dbus-daemon) to start" _bus_ready || return 1
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$SESSION_BUS_DIR/address")
    export DBUS_SESSION_BUS_ADDRESS
}

# wait_window REGEX [PID]: waits until a window of the program (of that process, when given) whose
# title matches the regular expression is mapped; prints its id.
wait_window() {
    local name=$1 pid=${2:-}
    _find_window() {
        local id ids clients
        if [ -n "$pid" ]; then
            ids=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)
        else
            ids=$(xdotool search --onlyvisible --class XQTM 2>/dev/null)
        fi
        # Only the windows that the window manager manages, when one runs: Qt gives the native
        # windows inside the program's windows the class as well.
        clients=$(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*# //p' | tr ',' '\n' | tr -d ' ')
        # xdotool matches only the Latin-1 title; read the UTF-8 one with xprop.
        for id in $ids; do
            if [ -n "$clients" ] && ! grep -qix "$(printf '0x%x' "$id")" <<<"$clients"; then
                continue
            fi
            if xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -q -E "$name"; then
                echo "$id"
                return 0
            fi
        done
        return 1
    }
    wait_for "a window titled /$name/${pid:+ of process $pid}" _find_window
}

# The real time in seconds, with nanoseconds.
now() { date +%s.%N; }
# Seconds from a to b, as a decimal.
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# The value of one key of the settings file.
ini_value() {
    tr -d '\r' <"$1" | sed -n "s/^$2=//p" | head -n 1
}

# Waits for a process to end and gives its exit code; fails when it keeps running.
wait_exit() {
    local pid=$1
    _ended() { ! kill -0 "$pid" 2>/dev/null; }
    wait_for "the program (pid $pid) to end" _ended || return 1
    wait "$pid"
}

# Waits until the window has the input focus, so that keys sent next reach it.
wait_focus() {
    local win=$1
    _focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$win" ]; }
    wait_for "window $win to have the input focus" _focused
}

# start_jikan WIN H M S [KEY]: in the main window, selects the Jikan mode by its access key (KEY,
# the Japanese b unless given), types the hours, minutes and seconds, and starts. Entering a field
# selects nothing, so each field's text is selected before it is replaced. The X server queues the
# keys in order for the focused window, so none needs a pause.
start_jikan() {
    local win=$1
    xdotool windowactivate --sync "$win"
    wait_focus "$win"
    xdotool key "alt+${5:-b}"
    xdotool key Tab ctrl+a type "$2"
    xdotool key Tab ctrl+a type "$3"
    xdotool key Tab ctrl+a type "$4"
    xdotool key Return
}

# The alarm dialog takes the user's keys once it has been on the screen for a second; a dialog
# that wait_window found has been mapped at least since then, so this wait is at least that long.
wait_dialog_takes_keys() { sleep 1.1; }
