# Sourced by the end-to-end tests after xsession.sh (whose wait_for it uses): a real desktop in a
# private X server, for the tests of how the program behaves under each one. start_desktop NAME
# starts it; stop_desktop, in the test's EXIT trap, ends everything it started and removes its
# folder. One desktop at a time in a shell.
#
#   openbox       Openbox alone, no notification server.
#   xfwm4         Xfce's window manager, with Xfce's settings daemon on the bus, no notification
#                 server.
#   kwin-x11      KWin on X11 and Plasma's shell (its panel, whose system tray holds the
#                 notification server).
#   gnome-x11     GNOME Shell on X11, the notification server its own.
#   kwin-wayland  KWin as a Wayland compositor, drawn in the X server, with Plasma's shell as a
#                 Wayland client; the programs that a test starts are X clients of KWin's XWayland.
#
# Each desktop has its own X server (Xvfb at a free display, 1280x1024x24), its own session bus
# and system bus (dbus-daemon with configurations written here: only the services that the desktop
# needs can be started on them, and nothing of the machine's or the user's desktop is reached), and
# its own home and XDG folders, all in one temporary folder. Programs that a test starts afterwards
# see what they would in that desktop's real session:
#   DISPLAY, WAYLAND_DISPLAY (kwin-wayland only), XAUTHORITY (only when XWayland asks for one),
#   DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS, HOME, XDG_RUNTIME_DIR, XDG_CONFIG_HOME,
#   XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME, XDG_CONFIG_DIRS, XDG_DATA_DIRS,
#   XDG_SESSION_TYPE (x11, or wayland for kwin-wayland), XDG_CURRENT_DESKTOP (XFCE, KDE, GNOME;
#   unset for openbox, as its session leaves it), XDG_SESSION_DESKTOP and DESKTOP_SESSION (as the
#   display manager sets them from the session's file), XDG_MENU_PREFIX (Xfce, GNOME),
#   KDE_FULL_SESSION, KDE_SESSION_VERSION and KDE_SESSION_UID (KDE), GDMSESSION (GNOME);
# and for the tests themselves XQ_DESKTOP (the NAME), XQ_DESKTOP_DIR (the temporary folder) and
# XQ_SCREEN (the Xvfb display, where a screenshot shows the whole desktop: under kwin-wayland it
# differs from DISPLAY). Under kwin-wayland, keys and clicks sent to DISPLAY (XTest in XWayland)
# reach X clients only; those for Wayland clients, such as Plasma's notifications, go to XQ_SCREEN,
# whose input KWin takes as its own.
#
# The programs that a test starts in the desktop are the test's to end before stop_desktop.
#
# start_desktop returns 77 when the desktop cannot run here, as one of its programs is not
# installed; a test can then skip:
#   start_desktop kwin-wayland || exit $?
# A program of the desktop (the window manager, the shell) that ends while it starts is a failure
# (1), with its last messages on standard error.
#
# For the notification tests: notify_watch FILE records the calls to the notification server,
# notices_shown FILE counts the notices shown, notify_invoke ID TOKEN sends what the server sends
# at a click; x11_startup_id makes a startup id with the X server's time, x_server_time reads that
# time, desktop_wm_name names the window manager, managed_window finds a window that the window
# manager manages by its name. Each is described where it is defined.

XQ_DESKTOPS="openbox xfwm4 kwin-x11 gnome-x11 kwin-wayland"

_desktop_dir=""
# The processes that start_desktop watches while the desktop starts, and the children of this shell
# that stop_desktop waits for.
_desktop_watched=()
_desktop_children=()
_desktop_ended=""
_desktop_watches=0

# The programs and files that a desktop needs, one a line, those missing printed.
_desktop_missing() {
    local plasma needs=(Xvfb dbus-daemon dbus-send xprop xwininfo) need
    case $1 in
    openbox) needs+=(openbox) ;;
    xfwm4) needs+=(xfwm4 /usr/share/dbus-1/services/org.xfce.Xfconf.service) ;;
    gnome-x11)
        needs+=(gnome-shell gsettings
                /usr/share/dbus-1/services/org.gnome.Shell.Notifications.service
                /usr/share/dbus-1/services/ca.desrt.dconf.service) ;;
    kwin-x11 | kwin-wayland)
        # Plasma's shell loads its layout from the desktop's shell package, and will not start
        # without the activity manager.
        needs+=(plasmashell /usr/share/plasma/shells/org.kde.plasma.desktop
                /usr/share/dbus-1/services/org.kde.ActivityManager.service)
        if [ "$1" = kwin-x11 ]; then
            needs+=(kwin_x11)
        else
            # The shell as a Wayland client needs its Qt's Wayland platform.
            plasma=$(_desktop_plasma_version)
            needs+=(kwin_wayland Xwayland
                    "/usr/lib/*/qt$plasma/plugins/platforms/libqwayland-generic.so")
        fi ;;
    esac
    for need in "${needs[@]}"; do
        case $need in
        /*) compgen -G "$need" >/dev/null || echo "$need" ;;
        *) command -v "$need" >/dev/null || echo "$need" ;;
        esac
    done
}

# Plasma's major version, from its package, without a display.
_desktop_plasma_version() {
    local version
    version=$(dpkg-query -W -f='${Version}' plasma-workspace 2>/dev/null) || version=5
    version=${version#*:}
    echo "${version%%.*}"
}

# _desktop_run NAME COMMAND [ARGS...]: starts a program of the desktop in the background, its output
# in the log NAME.log. Every process of the desktop carries XQ_DESKTOP_ID, whoever started it (a
# bus's services, KWin's XWayland), which is how stop_desktop finds them all. They stay in the
# test's session and process group: a session of their own would put them in a scheduling group of
# their own, which a busy machine whose processors are restricted starves for seconds, and they
# would outlive the test when its runner kills its process group.
_desktop_run() {
    local name=$1
    shift
    env XQ_DESKTOP_ID="$_desktop_dir" LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1 "$@" \
        </dev/null >>"$_desktop_dir/log/$name.log" 2>&1 &
    _desktop_pid=$!
    _desktop_children+=("$_desktop_pid")
}

# _desktop_watch PID WHAT [desktop]: the waits of start_desktop give up at once when this process
# ends; with "desktop", it is a program of the desktop's own, whose last messages it shows.
_desktop_watch() { _desktop_watched+=("$1:${3:-}:$2"); }

# Whether a process runs (a zombie does not).
_desktop_running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat:0:1}" != Z ]
}

# Fails with 99, naming the program and showing its last messages, when a watched one has ended.
_desktop_alive() {
    local entry pid own what
    for entry in "${_desktop_watched[@]}"; do
        IFS=: read -r pid own what <<<"$entry"
        _desktop_running "$pid" && continue
        [ -n "$own" ] && _desktop_ended=$what
        echo "$XQ_DESKTOP: $what ended while the desktop started; its last messages:" >&2
        tail -n 20 "$_desktop_dir/log/$what.log" | sed 's/^/    /' >&2
        return 99
    done
}

# The processes of the desktop: those carrying its XQ_DESKTOP_ID.
_desktop_marked() {
    local file
    [ -n "$_desktop_dir" ] || return 0
    for file in $(grep -l -s -z -x -F "XQ_DESKTOP_ID=$_desktop_dir" /proc/[0-9]*/environ); do
        file=${file#/proc/}
        echo "${file%/environ}"
    done
}

# Whether none of the desktop's processes is left.
_desktop_gone() { [ -z "$(_desktop_marked)" ]; }

# Sends a signal to every process of the desktop.
_desktop_signal() {
    local pid
    for pid in $(_desktop_marked); do
        kill "-$1" "$pid" 2>/dev/null || true
    done
}

# Whether a name has an owner on the session bus.
_desktop_owned() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

# Whether a window manager named NAME manages the screen of DISPLAY: the root names its check
# window, which names itself and the window manager (_NET_SUPPORTING_WM_CHECK, _NET_WM_NAME), and a
# client has selected SubstructureRedirect on the root, which only the window manager can. (The
# owner of the WM_S0 selection would say the same, but no tool of x11-utils or xdotool reads it.)
_desktop_wm_is() {
    local check self name
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    check=${check##* }
    [[ $check == 0x* ]] || return 1
    self=$(xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    [ "${self##* }" = "$check" ] || return 1
    name=$(xprop -id "$check" _NET_WM_NAME 2>/dev/null) || return 1
    [ "$name" = "_NET_WM_NAME(UTF8_STRING) = \"$1\"" ] || return 1
    xwininfo -root -events 2>/dev/null | grep -q -w SubstructureRedirect
}

# The name of the window manager that manages the screen of DISPLAY.
desktop_wm_name() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    xprop -id "${check##* }" _NET_WM_NAME 2>/dev/null |
        sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# _desktop_bus KIND: a bus of its own (session or system) that anyone of this user may use and
# watch, which starts only the services whose files are in the desktop's services folder (none on
# the system bus); its address in _desktop_address.
_desktop_bus() {
    local kind=$1 root=$_desktop_dir services=""
    [ "$kind" = session ] && services="<servicedir>$root/services</servicedir>"
    cat >"$root/$kind.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$kind</type>
  <listen>unix:path=$root/$kind-bus</listen>
  <auth>EXTERNAL</auth>
  $services
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    env XQ_DESKTOP_ID="$root" dbus-daemon --nofork --config-file="$root/$kind.conf" \
        --print-address=3 3>"$root/$kind.address" </dev/null >"$root/log/$kind-bus.log" 2>&1 &
    _desktop_children+=($!)
    _desktop_watch $! "$kind-bus"
    _bus_listens() { _desktop_alive || return $?; grep -q '^unix:' "$root/$kind.address"; }
    wait_for "the $kind bus (dbus-daemon) to take connections" _bus_listens || return 1
    _desktop_address=$(head -n 1 "$root/$kind.address")
}

# The last messages of each program of the desktop.
_desktop_logs() {
    local log
    for log in "$_desktop_dir"/log/*.log; do
        [ -s "$log" ] || continue
        echo "$XQ_DESKTOP: the last messages of ${log##*/}:"
        tail -n 10 "$log" | sed 's/^/    /'
    done
}

# start_desktop NAME: see the top of this file.
start_desktop() {
    local name=${1:-} missing status=0
    case " $XQ_DESKTOPS " in
    *" $name "*) ;;
    *) echo "start_desktop: no desktop named '$name'; they are: $XQ_DESKTOPS" >&2; return 2 ;;
    esac
    if [ -n "$_desktop_dir" ]; then
        echo "start_desktop $name: $XQ_DESKTOP still runs; stop_desktop first" >&2
        return 2
    fi
    missing=$(_desktop_missing "$name")
    if [ -n "$missing" ]; then
        echo "start_desktop $name: not installed here:" $missing >&2
        return 77
    fi
    _desktop_dir=$(mktemp -d "${TMPDIR:-/tmp}/xqd.XXXXXX")
    _desktop_watched=()
    _desktop_children=()
    _desktop_ended=""
    export XQ_DESKTOP=$name XQ_DESKTOP_DIR=$_desktop_dir
    _desktop_start "$name" || status=$?
    if [ "$status" != 0 ]; then
        # A program of the desktop that ended has shown its last messages already.
        [ -n "$_desktop_ended" ] || _desktop_logs >&2
        status=1
        stop_desktop
    fi
    return "$status"
}

# The work of start_desktop, in a context where errors do not end the shell: each step checked.
_desktop_start() {
    local name=$1 root=$_desktop_dir service plasma
    mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/state" "$root/run" \
        "$root/services" "$root/log" || return 1
    chmod 700 "$root/run"

    # The session's variables, before anything starts, so that every program of the desktop and
    # every service that its buses start sees them.
    unset WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN \
        XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION XDG_MENU_PREFIX GDMSESSION \
        KDE_FULL_SESSION KDE_SESSION_VERSION KDE_SESSION_UID XDG_SEAT XDG_SESSION_ID XDG_VTNR
    export HOME=$root/home XDG_RUNTIME_DIR=$root/run XDG_CONFIG_HOME=$root/config \
        XDG_DATA_HOME=$root/data XDG_CACHE_HOME=$root/cache XDG_STATE_HOME=$root/state \
        XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_CONFIG_DIRS=/etc/xdg XDG_SESSION_TYPE=x11
    case $name in
    # Openbox's session file names no desktop, so the display manager sets none.
    openbox) export XDG_SESSION_DESKTOP=openbox DESKTOP_SESSION=openbox ;;
    xfwm4) export XDG_CURRENT_DESKTOP=XFCE XDG_SESSION_DESKTOP=xfce DESKTOP_SESSION=xfce \
               XDG_MENU_PREFIX=xfce- ;;
    gnome-x11) export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome-xorg \
                   DESKTOP_SESSION=gnome-xorg GDMSESSION=gnome-xorg XDG_MENU_PREFIX=gnome- ;;
    kwin-x11 | kwin-wayland)
        plasma=$(_desktop_plasma_version)
        export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_DESKTOP=KDE KDE_FULL_SESSION=true \
            KDE_SESSION_VERSION=$plasma KDE_SESSION_UID=$(id -u) DESKTOP_SESSION=plasma
        # Plasma 5 named its Wayland session apart.
        [ "$name" = kwin-wayland ] && [ "$plasma" = 5 ] && export DESKTOP_SESSION=plasmawayland ;;
    esac

    # The X server picks a free display itself and reports it once it takes connections.
    env XQ_DESKTOP_ID="$root" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
        3>"$root/display" </dev/null >"$root/log/Xvfb.log" 2>&1 &
    _desktop_children+=($!)
    _desktop_watch $! "Xvfb"
    # It names its display once it listens; a client of it answered shows that it serves.
    _xvfb_ready() {
        _desktop_alive || return $?
        grep -q '^[0-9][0-9]*$' "$root/display" &&
            DISPLAY=":$(cat "$root/display")" xprop -root _NET_SUPPORTED >/dev/null 2>&1
    }
    wait_for "the X server (Xvfb) to take connections" _xvfb_ready || return 1
    export DISPLAY=":$(cat "$root/display")"
    export XQ_SCREEN=$DISPLAY

    # The services that the desktop's buses may start: those its real session has and it needs.
    case $name in
    xfwm4) service="org.xfce.Xfconf" ;;
    gnome-x11) service="org.gnome.Shell.Notifications ca.desrt.dconf" ;;
    kwin-x11 | kwin-wayland) service="org.kde.ActivityManager" ;;
    *) service="" ;;
    esac
    for service in $service; do
        cp "/usr/share/dbus-1/services/$service.service" "$root/services/" || return 1
    done
    _desktop_bus session || return 1
    export DBUS_SESSION_BUS_ADDRESS=$_desktop_address
    _desktop_bus system || return 1
    export DBUS_SYSTEM_BUS_ADDRESS=$_desktop_address

    case $name in
    openbox) _desktop_openbox ;;
    xfwm4) _desktop_wm xfwm4 Xfwm4 xfwm4 ;;
    kwin-x11) _desktop_wm kwin_x11 KWin env KDE_DEBUG=1 kwin_x11 && _desktop_plasma ;;
    gnome-x11) _desktop_gnome ;;
    kwin-wayland) _desktop_kwin_wayland && _desktop_plasma ;;
    esac
}

# _desktop_wm LOG NAME COMMAND...: starts the window manager and waits until it manages the screen.
_desktop_wm() {
    local log=$1 wm=$2
    shift 2
    _desktop_run "$log" "$@"
    _desktop_watch "$_desktop_pid" "$log" desktop
    _wm_ready() { _desktop_alive || return $?; _desktop_wm_is "$wm"; }
    wait_for "the window manager ($wm) to manage the screen of $DISPLAY" _wm_ready
}

# Openbox announces what it supports before it has loaded its theme and manages windows; the
# command it runs once started says that it is ready.
_desktop_openbox() {
    local started=$_desktop_dir/openbox-started
    _desktop_wm openbox Openbox openbox --startup "touch $started" || return 1
    _openbox_started() { _desktop_alive || return $?; [ -e "$started" ]; }
    wait_for "the window manager (Openbox) to run its start-up command" _openbox_started
}

# GNOME Shell. The shell has the bus start its notification service (org.gnome.Shell.Notifications)
# once it runs, which then takes the freedesktop name. It starts into the overview, whose grab
# takes the focus from any window once its start-up animation ends: as when the user has left the
# overview, start_desktop waits for the end of the start (the message that the shell logs then)
# and hides it. What the shell shows a new user once is marked as shown: the welcome dialog (when
# GNOME's tour is installed) and the notice that the screen cannot be locked (without GNOME's
# display manager), which would come before the program's notices.
_desktop_gnome() {
    local log=$_desktop_dir/log/gnome-shell.log version
    version=$(dpkg-query -W -f='${Version}' gnome-shell 2>/dev/null) || version=99
    env XQ_DESKTOP_ID="$_desktop_dir" gsettings set org.gnome.shell \
        welcome-dialog-last-shown-version "${version%%-*}" || return 1
    mkdir -p "$XDG_DATA_HOME/gnome-shell" && touch "$XDG_DATA_HOME/gnome-shell/lock-warning-shown" ||
        return 1
    _desktop_wm gnome-shell "GNOME Shell" gnome-shell --x11 --replace || return 1
    _gnome_started() { _desktop_alive || return $?; grep -q 'GNOME Shell started at' "$log"; }
    wait_for "GNOME Shell to log that it started" _gnome_started || return 1
    _gnome_notifications() {
        _desktop_alive || return $?
        _desktop_owned org.freedesktop.Notifications
    }
    wait_for "GNOME Shell's notification server to own org.freedesktop.Notifications" \
        _gnome_notifications || return 1
    dbus-send --session --print-reply --dest=org.gnome.Shell /org/gnome/Shell \
        org.freedesktop.DBus.Properties.Set string:org.gnome.Shell string:OverviewActive \
        variant:boolean:false >/dev/null || return 1
    _gnome_overview_hidden() {
        _desktop_alive || return $?
        dbus-send --session --print-reply=literal --dest=org.gnome.Shell /org/gnome/Shell \
            org.freedesktop.DBus.Properties.Get string:org.gnome.Shell string:OverviewActive |
            grep -q 'boolean false'
    }
    wait_for "GNOME Shell to hide its overview" _gnome_overview_hidden
}

# Plasma's shell: its panel's system tray holds the notifications applet, whose model registers the
# notification server. It renders with Qt Quick's software renderer, and is not restarted when it
# crashes (--no-respawn; KDE_DEBUG leaves out the crash handler).
_desktop_plasma() {
    local platform=xcb
    [ "$XDG_SESSION_TYPE" = wayland ] && platform=wayland
    _desktop_run plasmashell env QT_QPA_PLATFORM=$platform QT_QUICK_BACKEND=software KDE_DEBUG=1 \
        plasmashell --no-respawn
    _desktop_watch "$_desktop_pid" plasmashell desktop
    _plasma_notifications() {
        _desktop_alive || return $?
        _desktop_owned org.freedesktop.Notifications
    }
    wait_for "Plasma's shell to own org.freedesktop.Notifications" _plasma_notifications
}

# KWin as a Wayland compositor whose output is a window of the X server, with XWayland. The
# installed binary carries the file capability cap_sys_resource, which a process without it in its
# bounding set may not exec ("Operation not permitted", as for root in a container); a copy has no
# capability. KWin starts the command given once XWayland runs, with DISPLAY (and XAUTHORITY when
# XWayland checks one) set to XWayland's: that command writes them down. The screen locker is left
# out: KWin would lock the screen after five minutes without input through Wayland, which XTest's
# keys to XWayland are not.
_desktop_kwin_wayland() {
    local root=$_desktop_dir xwayland
    cp /usr/bin/kwin_wayland "$root/kwin_wayland" || return 1
    cat >"$root/xwayland-started" <<EOF
#!/bin/sh
printf '%s\n%s\n' "\$DISPLAY" "\${XAUTHORITY:-}" >"$root/xwayland.tmp"
mv "$root/xwayland.tmp" "$root/xwayland"
EOF
    chmod +x "$root/xwayland-started"
    _desktop_run kwin_wayland env KDE_DEBUG=1 "$root/kwin_wayland" --x11-display "$DISPLAY" \
        --width 1280 --height 1024 --socket wayland-0 --xwayland --no-lockscreen \
        "$root/xwayland-started"
    _desktop_watch "$_desktop_pid" kwin_wayland desktop
    _xwayland_started() { _desktop_alive || return $?; [ -s "$root/xwayland" ]; }
    wait_for "KWin to start XWayland and run the command given" _xwayland_started || return 1
    xwayland=$(sed -n 1p "$root/xwayland")
    [ -n "$xwayland" ] || { echo "kwin-wayland: KWin gave no DISPLAY for XWayland" >&2; return 1; }
    export DISPLAY=$xwayland WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland
    [ -n "$(sed -n 2p "$root/xwayland")" ] && export XAUTHORITY=$(sed -n 2p "$root/xwayland")
    _kwin_manages() { _desktop_alive || return $?; _desktop_wm_is KWin; }
    wait_for "XWayland ($DISPLAY) to take X clients, managed by KWin" _kwin_manages || return 1
    # The services that the bus starts from now on belong to the Wayland session too.
    local variables="DISPLAY,$DISPLAY,WAYLAND_DISPLAY,$WAYLAND_DISPLAY,XDG_SESSION_TYPE,wayland"
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.UpdateActivationEnvironment \
        "dict:string:string:$variables${XAUTHORITY:+,XAUTHORITY,$XAUTHORITY}" >/dev/null
}

# stop_desktop: ends every process of the desktop, those that its programs and buses started among
# them, and removes its folder. Does nothing when no desktop runs, so that a test's EXIT trap may
# call it after the test did.
stop_desktop() {
    local pid
    [ -n "$_desktop_dir" ] || return 0
    _desktop_signal TERM
    # Those that do not end on their own are killed.
    _desktop_ended_soon() {
        local deadline=$((SECONDS + 10))
        until _desktop_gone; do
            [ "$SECONDS" -lt "$deadline" ] || return 1
            sleep 0.05
        done
    }
    if ! _desktop_ended_soon; then
        _killed() { _desktop_signal KILL; _desktop_gone; }
        wait_for "the processes of the desktop $XQ_DESKTOP to end" _killed || true
    fi
    # The shell's own children are reaped (but for one that would not end, to wait for which would
    # never end).
    for pid in "${_desktop_children[@]}"; do
        _desktop_running "$pid" || wait "$pid" 2>/dev/null || true
    done
    rm -rf "$_desktop_dir"
    _desktop_dir=""
    _desktop_watched=()
    _desktop_children=()
}

# notify_watch FILE: records into FILE, one line for each, the calls to the notification server
# (org.freedesktop.Notifications) on the session bus as they happen, until stop_desktop; not those
# that the server makes itself to another process (GNOME Shell's notification service hands each
# notification on to the shell):
#   notify SERIAL           a Notify call, by the serial of its message
#   reply SERIAL ID         the server's answer to that call: the notification's id
#   error SERIAL NAME       an error in answer to it (org.freedesktop.DBus.Error.ServiceUnknown when
#                           no server runs)
#   close ID                a CloseNotification call
# Returns once the watch sees the bus. (dbus-monitor --profile would give one line a message, but
# without the arguments; the default output, a header line and a line for each argument, is read
# here.)
notify_watch() {
    local file=$1 fifo ready
    [ -n "$_desktop_dir" ] || { echo "notify_watch: no desktop runs" >&2; return 1; }
    _desktop_watches=$((_desktop_watches + 1))
    fifo=$_desktop_dir/watch-$_desktop_watches
    ready=$fifo.ready
    mkfifo "$fifo"
    : >"$file"
    env XQ_DESKTOP_ID="$_desktop_dir" dbus-monitor --address "$DBUS_SESSION_BUS_ADDRESS" \
        "type='method_call',destination='org.freedesktop.Notifications',member='Notify'" \
        "type='method_call',destination='org.freedesktop.Notifications',member='CloseNotification'" \
        "type='method_return'" "type='error'" \
        "type='signal',path='/io/github/xqtimer/Watch',interface='io.github.xqtimer.Watch'" \
        >"$fifo" 2>/dev/null &
    _desktop_children+=($!)
    # The reader ends with dbus-monitor.
    _notify_parse "$ready" <"$fifo" >>"$file" &
    _desktop_children+=($!)
    # The watch has begun once it sees a signal sent after it started.
    _watching() {
        dbus-send --session --type=signal /io/github/xqtimer/Watch io.github.xqtimer.Watch.Ready
        [ -e "$ready" ]
    }
    wait_for "dbus-monitor to watch the session bus" _watching
}

# Turns dbus-monitor's output into notify_watch's lines; touches READY at the watch's own signal.
_notify_parse() {
    local ready=$1 line pending="" sender serial
    local -A calls=()
    local re_sender=' sender=([^ ]+)' re_dest=' destination=([^ ]+)' re_serial=' serial=([0-9]+)'
    local re_reply=' reply_serial=([0-9]+)' re_error=' error_name=([^ ]+)' re_uint='^ +uint32 ([0-9]+)$'
    while IFS= read -r line; do
        case $line in
        'method call '*'; member=Notify')
            pending=""
            [[ $line =~ $re_sender ]] && sender=${BASH_REMATCH[1]}
            [[ $line =~ $re_serial ]] && serial=${BASH_REMATCH[1]}
            calls["$sender $serial"]=1
            echo "notify $serial" ;;
        'method call '*'; member=CloseNotification') pending=close ;;
        'method return '*)
            pending=""
            [[ $line =~ $re_dest ]] && sender=${BASH_REMATCH[1]}
            [[ $line =~ $re_reply ]] && serial=${BASH_REMATCH[1]}
            if [ -n "${calls["$sender $serial"]:-}" ]; then
                unset 'calls["$sender $serial"]'
                pending="reply $serial"
            fi ;;
        'error '*)
            pending=""
            [[ $line =~ $re_dest ]] && sender=${BASH_REMATCH[1]}
            [[ $line =~ $re_reply ]] && serial=${BASH_REMATCH[1]}
            if [ -n "${calls["$sender $serial"]:-}" ]; then
                unset 'calls["$sender $serial"]'
                [[ $line =~ $re_error ]] && echo "error $serial ${BASH_REMATCH[1]}"
            fi ;;
        'signal '*'interface=io.github.xqtimer.Watch; member=Ready') : >"$ready"; pending="" ;;
        ' '*)
            # The first argument of the message that pending waits for.
            if [ -n "$pending" ] && [[ $line =~ $re_uint ]]; then
                echo "$pending ${BASH_REMATCH[1]}"
            fi
            pending="" ;;
        *) pending="" ;;
        esac
    done
}

# notices_shown FILE: the number of Notify calls in notify_watch's FILE that the server answered
# with an id.
notices_shown() {
    grep -c '^reply ' "$1" || true
}

# notify_invoke ID TOKEN [ACTION]: what the notification server sends when the user clicks the
# notification: ActivationToken (the token under which the program may take the focus), then
# ActionInvoked with the action (default unless given), both as signals that anyone may receive.
# An empty TOKEN sends no ActivationToken, as GNOME Shell sends none.
notify_invoke() {
    [ -z "$2" ] || dbus-send --session --type=signal /org/freedesktop/Notifications \
        org.freedesktop.Notifications.ActivationToken "uint32:$1" "string:$2" || return 1
    dbus-send --session --type=signal /org/freedesktop/Notifications \
        org.freedesktop.Notifications.ActionInvoked "uint32:$1" "string:${3:-default}"
}

# x_server_time: the X server's current time (milliseconds, as in X events) on DISPLAY. A property
# changed on the root window is reported by xev with the server's time of the change; xev has
# begun watching once it reports one, so the property is set until it does.
x_server_time() {
    local out pid time
    out=$(mktemp)
    xev -root -event property >"$out" 2>&1 &
    pid=$!
    _property_seen() {
        kill -0 "$pid" 2>/dev/null || { echo "xev ended:" "$(cat "$out")" >&2; return 99; }
        xprop -root -f XQ_SERVER_TIME 8s -set XQ_SERVER_TIME x
        grep -q '(XQ_SERVER_TIME), time [0-9]' "$out"
    }
    wait_for "xev to report a property change on the root window of $DISPLAY" _property_seen ||
        { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -f "$out"; return 1; }
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
    time=$(sed -n 's/.*(XQ_SERVER_TIME), time \([0-9][0-9]*\),.*/\1/p' "$out" | head -n 1)
    rm -f "$out"
    xprop -root -remove XQ_SERVER_TIME
    echo "$time"
}

# x11_startup_id: a startup notification id such as Plasma sends in ActivationToken when the user
# clicks a notification on X11 (host;seconds;random;pid_TIMEtime): its _TIME part, the X server's
# time now, is the time of the user's action that the window manager's focus stealing prevention
# compares with.
x11_startup_id() {
    local time
    time=$(x_server_time) || return 1
    echo "$(uname -n);$(date +%s);$RANDOM;$$_TIME$time"
}

# managed_window REGEX: the id of a mapped window that the window manager manages (one of
# _NET_CLIENT_LIST) whose WM_NAME matches; fails while there is none. A program such as xterm
# names inner windows of its own too, which no window manager activates.
managed_window() {
    local id ids clients
    ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) || return 1
    clients=$(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*# //p' | tr ',' '\n' | tr -d ' ')
    for id in $ids; do
        if grep -q -x "$(printf '0x%x' "$id")" <<<"$clients"; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
