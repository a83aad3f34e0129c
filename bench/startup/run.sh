#!/usr/bin/env bash
# The start-up benchmark in one run: the built program (XQTM) beside its floor, a bare Qt Widgets
# window with one label (bench_bare_window), and `xclock -update 1`, each under Japanese and
# under English, in one private X server with openbox, a session bus of the run's own and the
# accessibility bus on it. Prints one table at the end:
#
#   - the first frame (fork and exec to the first drawing into a top-level window of the
#     program, as the X Damage extension reports it) and the CPU time of all the program's
#     threads until then: median and range of the starts, the three programs taking turns;
#   - the wake-ups per second (context switches of all threads) over the first stretch after
#     the frame, with and without its first second (in which the program's start-up ends: the
#     rest of the first paint, the window icon, the session bus), and over a later one, the idle CPU in the later one, and the resident memory
#     some seconds after the frame, for one run of each program, the three running side by side;
#   - the longest time between two drawings of the window in the first seconds after the frame
#     (the clocks draw their seconds once a second);
#   - then XQTM with a large Data.rtf (16 MiB): its first frame and the longest time between two
#     drawings of its window in the first seconds after the frame.
#
#     bench/startup/run.sh [--quick] [BUILD_DIR]   (default: build; configured and built when needed)
#
# --quick takes fewer starts and shorter stretches, for trying it out (about two minutes; the
# full run takes about five). The figures it prints are rougher, not different.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

quick=0
build=
for argument in "$@"; do
    case $argument in
    --quick) quick=1 ;;
    -*) echo "usage: $0 [--quick] [BUILD_DIR]" >&2; exit 2 ;;
    *) build=$argument ;;
    esac
done
build=${build:-$root/build}
if [ "$quick" = 1 ]; then
    starts=3 rss_at=10 first_end=15 later_start=20 later_end=30 tick_seconds=5 rtf_starts=1
else
    starts=15 rss_at=10 first_end=45 later_start=60 later_end=90 tick_seconds=10 rtf_starts=3
fi
# Each may be set in the environment instead; XQ_BENCH_PROGRAM names another build of the
# program (an older one, say) to time against the same floor.
starts=${XQ_BENCH_STARTS:-$starts}
rtf_starts=${XQ_BENCH_RTF_STARTS:-$rtf_starts}
rtf_bytes=$((16 * 1024 * 1024))

"$root/scripts/deps.sh" --test
if [ -f "$build/CMakeCache.txt" ]; then
    cmake "$build" >/dev/null
else
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target XQTM bench_bare_window bench_startup_probe bench_rtf >/dev/null
probe=$build/bench/startup/bench_startup_probe
bare=$build/bench/startup/bench_bare_window

. "$root/tests/e2e/xsession.sh"
work=$(mktemp -d)
log=$work/programs.log
a11y_pid=
# kill_tree PID: ends a process and all processes below it, children first.
kill_tree() {
    local child
    for child in $(pgrep -P "$1" || true); do kill_tree "$child"; done
    kill "$1" 2>/dev/null || true
}
# Ends what this run started: the probes end their programs themselves, the bus launcher for
# the accessibility bus is ended by its id, with the bus it started; then the X server, the
# window manager and the session bus.
cleanup() {
    local p
    for p in $(jobs -p); do kill "$p" 2>/dev/null || true; done
    [ -z "$a11y_pid" ] || kill_tree "$a11y_pid"
    stop_xsession
    rm -rf "$work"
}
trap cleanup EXIT

# The program runs from a folder of its own, in which it keeps the user's files; each start gets
# a fresh folder with a link to one copy, so that no start finds another's settings or lock.
cp "${XQ_BENCH_PROGRAM:-$build/app/XQTM}" "$work/XQTM"
"$build/bench/rtf/bench_rtf" --write "$work/Data.rtf" "$rtf_bytes"
rtf_size=$(stat -c %s "$work/Data.rtf")

unset LC_ALL LC_MESSAGES LC_CTYPE LC_TIME LANGUAGE QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A session bus as a desktop has one, there before the window manager: with nothing on it to
# start but the accessibility bus, which is started once, with the display, before the first
# program, as a desktop session starts it at login. Without at-spi2-core it is left out.
mkdir "$work/bus" "$work/bus/services"
a11y_service=/usr/share/dbus-1/services/org.a11y.Bus.service
[ -f "$a11y_service" ] && cp "$a11y_service" "$work/bus/services/"
cat >"$work/bus/bus.conf" <<BUSCONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=$work/bus</listen><auth>EXTERNAL</auth>
<servicedir>$work/bus/services</servicedir>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
BUSCONF
dbus-daemon --config-file="$work/bus/bus.conf" --nofork --print-address=3 \
    3>"$work/bus/address" 2>>"$log" &
_bus_ready() { [ -s "$work/bus/address" ]; }
wait_for "the session bus (dbus-daemon) to start" _bus_ready
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus/address")
export DBUS_SESSION_BUS_ADDRESS

start_xsession 24

bus_call() { dbus-send --session --print-reply=literal --dest="$1" "${@:2}" 2>>"$log"; }
bus_call org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.UpdateActivationEnvironment "dict:string:string:DISPLAY,$DISPLAY" \
    >/dev/null
a11y="left out (at-spi2-core is not installed)"
if [ -f "$a11y_service" ]; then
    if address=$(bus_call org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress) \
        && [ -n "$address" ]; then
        a11y_pid=$(bus_call org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.Bus |
            awk '{print $NF}')
        a11y="on (at-spi-bus-launcher, started before the first program; no screen reader)"
    else
        a11y="left out (the accessibility bus did not start; see $log)"
    fi
fi

languages=(ja_JP.UTF-8 en_US.UTF-8)
programs=(xq bare xclock)
declare -A short=([ja_JP.UTF-8]=ja [en_US.UTF-8]=en)

# set_command PROGRAM LANG FOLDER: sets cmd to the probe's name for the window and the command
# to start.
set_command() {
    case $1 in
    xq) cmd=(xqtm env LANG="$2" "$3/XQTM" -platform xcb) ;;
    # The same two start-up switches as the program turns on for itself: Qt's plain event loop
    # in place of glib's, and X images without shared memory.
    bare) cmd=(bare_window env LANG="$2" QT_NO_GLIB=1 QT_XCB_NO_MITSHM=1 "$bare" -platform xcb) ;;
    xclock) cmd=(xclock env LANG="$2" xclock -update 1) ;;
    esac
}
# fresh_folder: a new program folder with the program in it; prints its path.
fresh_folder() {
    local folder
    folder=$(mktemp -d -p "$work" run.XXXXXX)
    ln "$work/XQTM" "$folder/XQTM"
    echo "$folder"
}
# value FILE KEY [FIELD]: a field of the probe's line that starts with KEY (the first value
# unless told).
value() { awk -v k="$2" -v f="${3:-2}" '$1 == k { print $f; exit }' "$1"; }
# at_value FILE SECONDS KEY: the value after KEY on the probe's line for that second.
at_value() {
    awk -v s="$2" -v k="$3" '$1 == "at" && $2 == s {
        for (i = 3; i < NF; i++) if ($i == k) { print $(i + 1); exit } }' "$1"
}
at_switches() {
    awk -v s="$2" '$1 == "at" && $2 == s { print $4 + $5; exit }' "$1"
}

# The first frames: every round starts each program once per language, in an order that
# turns from round to round, each start alone on the machine and ended right after its frame.
# One round before them is not counted: it fills the caches as earlier starts on a desktop do.
echo "first frames: $starts rounds of ${#programs[@]} programs in ${#languages[@]} languages" >&2
for round in $(seq 0 "$starts"); do
    for l in 0 1; do
        lang=${languages[$(((round + l) % 2))]}
        for p in 0 1 2; do
            program=${programs[$(((round + p) % 3))]}
            folder=$(fresh_folder)
            out=$work/frame.$program.$lang.$round
            set_command "$program" "$lang" "$folder"
            "$probe" "${cmd[@]}" >"$out" 2>>"$log"
            rm -rf "$folder"
            [ "$round" = 0 ] && rm -f "$out"
            sleep 0.2
        done
    done
done

# The stretches: per language the three programs side by side, so that whatever else the
# machine does falls on all of them alike; each probe reads its program at the times after its
# own frame and ends it after the last.
echo "idle stretches: ${later_end} s per language" >&2
for lang in "${languages[@]}"; do
    pids=()
    for program in "${programs[@]}"; do
        folder=$(fresh_folder)
        set_command "$program" "$lang" "$folder"
        "$probe" --at "1,$rss_at,$first_end,$later_start,$later_end" --ticks "$tick_seconds" \
            "${cmd[@]}" >"$work/idle.$program.$lang" 2>>"$log" &
        pids+=($!)
    done
    wait "${pids[@]}"
done

# The large message file: each start in a fresh folder with a link to the one file, alone on
# the machine, the languages taking turns.
echo "large Data.rtf: $rtf_starts starts per language" >&2
for round in $(seq 1 "$rtf_starts"); do
    for lang in "${languages[@]}"; do
        folder=$(fresh_folder)
        ln "$work/Data.rtf" "$folder/Data.rtf"
        set_command xq "$lang" "$folder"
        "$probe" --at "$tick_seconds" --ticks "$tick_seconds" "${cmd[@]}" \
            >"$work/rtf.$lang.$round" 2>>"$log"
        rm -rf "$folder"
        sleep 0.2
    done
done

# The median of the numbers on standard input, then the least and the greatest; "-" for none.
spread() {
    grep -E '^-?[0-9.]+$' | sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "- - -"; exit }
        print (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2, v[1], v[NR] }'
}
# "median (min-max)" of the numbers on standard input, with the given decimals.
mmm() { spread | awk -v d="${1:-0}" '$1 == "-" { print "-"; exit }
    { printf "%." d "f (%." d "f-%." d "f)", $1, $2, $3 }'; }
med() { spread | awk '{ print $1 }'; }
# The frames' figures of all starts of a program in a language.
frames() {
    local f
    for f in "$work"/frame."$1"."$2".*; do
        [ -e "$f" ] && value "$f" "$3"
    done
    return 0
}
# ratio A B: A / B with two decimals, or "-".
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN {
        if (a == "-" || b == "-" || a == "" || b == "" || b + 0 == 0) print "-"
        else printf "%.2f", a / b }'
}
# The wake-ups per second and the CPU per minute between two readings of an idle run.
per_second() {
    local a=0 b
    [ "$2" = 0 ] || a=$(at_switches "$1" "$2")
    b=$(at_switches "$1" "$3")
    awk -v a="$a" -v b="$b" -v s="$(($3 - $2))" 'BEGIN {
        if (a == "" || b == "") print "-"; else printf "%.2f", (b - a) / s }'
}
cpu_per_minute() {
    local a b
    a=$(at_value "$1" "$2" cpu_ms)
    b=$(at_value "$1" "$3" cpu_ms)
    awk -v a="$a" -v b="$b" -v s="$(($3 - $2))" 'BEGIN {
        if (a == "" || b == "") print "-"; else printf "%.1f", (b - a) / s * 60 }'
}
rss_mb() {
    local kb
    kb=$(at_value "$1" "$2" rss_kb)
    awk -v k="$kb" 'BEGIN { if (k == "") print "-"; else printf "%.1f", k / 1024 }'
}
gap() {
    local g
    g=$(value "$1" ticks 4)
    echo "${g:--}"
}

row() { printf '| %-52s | %-4s | %-19s | %-19s | %-19s | %-9s |\n' "$@"; }
rule() {
    printf '|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..54})" "------" \
        "$(printf -- '-%.0s' {1..21})" "$(printf -- '-%.0s' {1..21})" \
        "$(printf -- '-%.0s' {1..21})" "-----------"
}

qt_version=$("$bare" --qt-version 2>/dev/null || echo "?")
echo
echo "## Start-up: XQTM beside a bare Qt window and xclock"
echo
echo "Debian $(cat /etc/debian_version), Qt $qt_version, $(nproc) cores; Xvfb and openbox;" \
    "a session bus of the run's own; accessibility bus: $a11y."
echo "First frames: $starts starts of each program in each language, taking turns, each alone;" \
    "idle figures: one run of each, the three side by side, seconds counted from its frame."
echo "Wake-ups are the context switches of all threads (voluntary and not), from" \
    "/proc/PID/task/*/status."
echo
row "measure" "lang" "XQTM" "bare window" "xclock -update 1" "XQTM/bare"
rule
for lang in "${languages[@]}"; do
    s=${short[$lang]}
    xq_med=$(frames xq "$lang" frame_ms | med)
    bare_med=$(frames bare "$lang" frame_ms | med)
    row "first frame, ms: median (min-max)" "$s" "$(frames xq "$lang" frame_ms | mmm)" \
        "$(frames bare "$lang" frame_ms | mmm)" "$(frames xclock "$lang" frame_ms | mmm)" \
        "$(ratio "$xq_med" "$bare_med")"
    xq_med=$(frames xq "$lang" frame_cpu_ms | med)
    bare_med=$(frames bare "$lang" frame_cpu_ms | med)
    row "CPU to the first frame, ms: median (min-max)" "$s" \
        "$(frames xq "$lang" frame_cpu_ms | mmm)" "$(frames bare "$lang" frame_cpu_ms | mmm)" \
        "$(frames xclock "$lang" frame_cpu_ms | mmm)" "$(ratio "$xq_med" "$bare_med")"
done
for lang in "${languages[@]}"; do
    s=${short[$lang]}
    declare -A w1=() w1b=() w2=() cpu=() rss=() gaps=()
    for program in "${programs[@]}"; do
        f=$work/idle.$program.$lang
        w1[$program]=$(per_second "$f" 0 "$first_end")
        w1b[$program]=$(per_second "$f" 1 "$first_end")
        w2[$program]=$(per_second "$f" "$later_start" "$later_end")
        cpu[$program]=$(cpu_per_minute "$f" "$later_start" "$later_end")
        rss[$program]=$(rss_mb "$f" "$rss_at")
        gaps[$program]=$(gap "$f")
    done
    row "wake-ups per second, s 0-$first_end after the frame" "$s" "${w1[xq]}" "${w1[bare]}" \
        "${w1[xclock]}" "$(ratio "${w1[xq]}" "${w1[bare]}")"
    row "wake-ups per second, s 1-$first_end after the frame" "$s" "${w1b[xq]}" "${w1b[bare]}" \
        "${w1b[xclock]}" "$(ratio "${w1b[xq]}" "${w1b[bare]}")"
    row "wake-ups per second, s $later_start-$later_end" "$s" "${w2[xq]}" "${w2[bare]}" \
        "${w2[xclock]}" "$(ratio "${w2[xq]}" "${w2[bare]}")"
    row "idle CPU, ms per minute, s $later_start-$later_end" "$s" "${cpu[xq]}" "${cpu[bare]}" \
        "${cpu[xclock]}" "$(ratio "${cpu[xq]}" "${cpu[bare]}")"
    row "resident memory at $rss_at s, MB" "$s" "${rss[xq]}" "${rss[bare]}" "${rss[xclock]}" \
        "$(ratio "${rss[xq]}" "${rss[bare]}")"
    row "longest time between drawings, s 0-$tick_seconds, ms" "$s" "${gaps[xq]}" "-" \
        "${gaps[xclock]}" "-"
done

echo
# by_thread FILE A B: the wake-ups per second of each thread name between two readings.
by_thread() {
    awk -v a="$2" -v b="$3" '$1 == "by_thread" && ($2 == a || $2 == b) {
        for (i = 3; i <= NF; i++) {
            split($i, kv, "="); n[kv[1]] += ($2 == b ? kv[2] : -kv[2])
        } }
        END { for (t in n) if (n[t] > 0) printf " %s=%.2f", t, n[t] / (b - a) }' "$1"
}
# The start-up's tail: what each thread did in the first second after the first drawing.
for lang in "${languages[@]}"; do
    echo "XQTM's wake-ups in the first second after the frame by thread, ${short[$lang]}:$(
        by_thread "$work/idle.xq.$lang" 0 1)"
done
for lang in "${languages[@]}"; do
    echo "XQTM's wake-ups per second by thread, s $later_start-$later_end, ${short[$lang]}:$(
        by_thread "$work/idle.xq.$lang" "$later_start" "$later_end")"
done
echo
echo "## XQTM with a Data.rtf of $(awk -v b="$rtf_size" 'BEGIN { printf "%.1f MiB", b / 1048576 }')" \
    "($rtf_starts starts per language)"
echo
rtf_values() {
    local f
    for f in "$work"/rtf."$1".*; do
        case $2 in
        gap) gap "$f" ;;
        drawings) value "$f" ticks 2 ;;
        rss) rss_mb "$f" "$tick_seconds" ;;
        *) value "$f" "$2" ;;
        esac
    done
}
rrow() { printf '| %-62s | %-19s | %-19s |\n' "$@"; }
rrow "measure: median (min-max)" "ja" "en"
printf '|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..64})" "$(printf -- '-%.0s' {1..21})" \
    "$(printf -- '-%.0s' {1..21})"
rrow "first frame, ms" "$(rtf_values ja_JP.UTF-8 frame_ms | mmm)" \
    "$(rtf_values en_US.UTF-8 frame_ms | mmm)"
rrow "CPU to the first frame, ms" "$(rtf_values ja_JP.UTF-8 frame_cpu_ms | mmm)" \
    "$(rtf_values en_US.UTF-8 frame_cpu_ms | mmm)"
rrow "longest time between drawings, s 0-$tick_seconds after the frame, ms" \
    "$(rtf_values ja_JP.UTF-8 gap | mmm)" "$(rtf_values en_US.UTF-8 gap | mmm)"
rrow "drawings of the window, s 0-$tick_seconds after the frame" \
    "$(rtf_values ja_JP.UTF-8 drawings | mmm)" "$(rtf_values en_US.UTF-8 drawings | mmm)"
rrow "resident memory at $tick_seconds s, MB" "$(rtf_values ja_JP.UTF-8 rss | mmm 1)" \
    "$(rtf_values en_US.UTF-8 rss | mmm 1)"

# A start that showed no frame, or ended otherwise than by the probe's SIGTERM, is named.
# (grep finds none in a good run, which is no failure of the run.)
bad=$({ grep -l -E '^frame_ms -1|^exit (1|[2-9]|[1-9][0-9]+)$|^exit signal 9$' \
    "$work"/frame.* "$work"/idle.* "$work"/rtf.* 2>/dev/null || true; } | xargs -r -n1 basename | tr '\n' ' ')
if [ -n "$bad" ]; then
    echo
    echo "Starts without a frame or with a bad end: $bad"
    echo "The programs' messages:"
    sort "$log" | uniq -c | sort -rn | head -n 20
fi
