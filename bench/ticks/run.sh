#!/usr/bin/env bash
# The tick benchmark in one run: how late the digits and the alarm are for the program's tick
# timer beside free-running one-second timers (in one process), then the built program beside
# `xclock -update 1` under a private X server: idle CPU, wake-ups, first frame and memory.
#
#     bench/ticks/run.sh [BUILD_DIR]        (default: build; configured and built when needed)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
countdowns=${XQ_BENCH_COUNTDOWNS:-20}
idle=${XQ_BENCH_IDLE_SECONDS:-60}
launches=${XQ_BENCH_LAUNCHES:-5}

"$root/scripts/deps.sh" --test
if [ -f "$build/CMakeCache.txt" ]; then
    cmake "$build" >/dev/null
else
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target XQTM bench_ticks bench_first_frame >/dev/null

echo "## Ticks"
echo
"$build/bench/ticks/bench_ticks" "$countdowns" 60
echo

. "$root/tests/e2e/xsession.sh"
folder=$(mktemp -d)
programs=()
# Ends the programs this script started, then the X server.
cleanup() {
    local p
    for p in "${programs[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${programs[@]}"; do
        for _ in $(seq 1 40); do
            [ -e "/proc/$p" ] || break
            sleep 0.05
        done
    done
    stop_xsession
    rm -rf "$folder"
}
trap cleanup EXIT
cp "$build/app/XQTM" "$folder/XQTM"
export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset LC_ALL
start_xsession

# Starts a program through the first-frame timer; sets pid and ms, the milliseconds to its first
# frame. The programs' messages go to a log.
launch() {
    local out
    out=$(mktemp -p "$folder")
    "$build/bench/ticks/bench_first_frame" "$@" >"$out" 2>>"$folder/programs.log" &
    for _ in $(seq 1 800); do
        [ -s "$out" ] && break
        sleep 0.05
    done
    read -r pid ms <"$out"
    programs+=("$pid")
}
xq() { launch xqtm env LANG=ja_JP.UTF-8 "$folder/XQTM"; }
xc() { launch xclock xclock -update 1; }
# Ends a program started by launch and waits for it.
end() {
    kill "$1"
    for _ in $(seq 1 40); do
        [ -e "/proc/$1" ] || break
        sleep 0.05
    done
}

# Per thread: id, name, voluntary context switches, nanoseconds on a CPU.
sample() {
    local t
    for t in /proc/"$1"/task/*; do
        printf '%s %s %s %s\n' "${t##*/}" "$(tr ' ' _ <"$t/comm")" \
            "$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status")" \
            "$(awk '{print $1}' "$t/schedstat")"
    done 2>/dev/null
}
# Reads two samples: "wake-ups per second, CPU percent, CPU ms per minute, per-thread wake-ups".
compare() {
    awk -v s="$idle" 'NR == FNR { w[$1] = $3; c[$1] = $4; next }
        { dw = $3 - ($1 in w ? w[$1] : 0); dc = $4 - ($1 in c ? c[$1] : 0)
          W += dw; C += dc; if (dw > 0) who = who " " $2 "=" dw }
        END { printf "%.2f %.3f %.0f%s\n", W / s, C / (s * 1e7), C / s * 60 / 1e6, who }' "$1" "$2"
}
median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{v[NR] = $1} END {
    printf "%.0f (%.0f-%.0f)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }

xq_frames=""
xc_frames=""
for _ in $(seq 1 "$launches"); do
    xq; xq_frames+=" $ms"; sleep 1; end "$pid"
    xc; xc_frames+=" $ms"; sleep 1; end "$pid"
done

xq; xq_pid=$pid
xc; xc_pid=$pid
sleep 5
sample "$xq_pid" >"$folder/xq.0"
sample "$xc_pid" >"$folder/xc.0"
sleep "$idle"
sample "$xq_pid" >"$folder/xq.1"
sample "$xc_pid" >"$folder/xc.1"
read -r xq_wake xq_cpu xq_ms xq_who < <(compare "$folder/xq.0" "$folder/xq.1")
read -r xc_wake xc_cpu xc_ms _ < <(compare "$folder/xc.0" "$folder/xc.1")
rss() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' /proc/"$1"/status; }
xq_rss=$(rss "$xq_pid")
xc_rss=$(rss "$xc_pid")

row() { printf '| %-42s | %-16s | %-16s | %-8s |\n' "$@"; }
echo "## The program under Xvfb, idle ${idle} s"
echo
row "measure" "XQTM" "xclock -update 1" "goal"
printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..44})" "$(printf -- '-%.0s' {1..18})" \
    "$(printf -- '-%.0s' {1..18})" "$(printf -- '-%.0s' {1..10})"
row "idle CPU, % of one core" "$xq_cpu" "$xc_cpu" "<= 0.05"
row "idle CPU, ms per minute" "$xq_ms" "$xc_ms" "<= 30"
row "wake-ups per second, all threads" "$xq_wake" "$xc_wake" "<= 2"
row "first frame, ms: median (min-max) of $launches" "$(median <<<"$xq_frames")" \
    "$(median <<<"$xc_frames")" "<= 150"
row "resident memory when idle, MB" "$xq_rss" "$xc_rss" "<= 40"
echo
echo "XQTM wake-ups by thread in ${idle} s:${xq_who:- none}"
