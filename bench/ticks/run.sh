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
    for p in "${programs[@]}"; do kill -CONT "$p" 2>/dev/null && kill "$p" 2>/dev/null || true; done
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
# The change between two samples, per thread: id, name, wake-ups, nanoseconds.
delta() {
    awk 'NR == FNR { w[$1] = $3; c[$1] = $4; next }
        { print $1, $2, $3 - ($1 in w ? w[$1] : 0), $4 - ($1 in c ? c[$1] : 0) }' "$1" "$2"
}
# Sums changes over $1 seconds: "wake-ups per second, CPU percent, CPU ms per minute,
# wake-ups by thread name".
summary() {
    awk -v s="$1" '{ W += $3; C += $4; byName[$2] += $3 }
        END { for (t in byName) if (byName[t] > 0) who = who " " t "=" byName[t]
              printf "%.2f %.3f %.0f%s\n", W / s, C / (s * 1e7), C / s * 60 / 1e6, who }'
}
# The median of numbers separated by blanks or lines, then the least and the greatest.
spread() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{v[NR] = $1} END {
    print (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2, v[1], v[NR] }'; }
median() { spread | awk '{printf "%.0f (%.0f-%.0f)", $1, $2, $3}'; }

xq_frames=""
xc_frames=""
for _ in $(seq 1 "$launches"); do
    xq; xq_frames+=" $ms"; sleep 1; end "$pid"
    xc; xc_frames+=" $ms"; sleep 1; end "$pid"
done

# The first minute, in which each digit the clock shows is drawn for the first time, with both
# programs running. Then the state for the rest of a run, with the programs taking turns in
# windows of ${window} s while the other is stopped, so that neither measures the other's load on
# the caches, and both see the same drift of the machine. The median of the turns is the
# program's own cost: a turn in which the shared machine was busy costs both programs more.
turns=${XQ_BENCH_TURNS:-10}
window=${XQ_BENCH_TURN_SECONDS:-10}
xq; xq_pid=$pid
xc; xc_pid=$pid
sleep 5
sample "$xq_pid" >"$folder/xq.0"
sample "$xc_pid" >"$folder/xc.0"
sleep "$idle"
sample "$xq_pid" >"$folder/xq.1"
sample "$xc_pid" >"$folder/xc.1"
read -r _ _ xq_first_ms _ < <(delta "$folder/xq.0" "$folder/xq.1" | summary "$idle")
read -r _ _ xc_first_ms _ < <(delta "$folder/xc.0" "$folder/xc.1" | summary "$idle")
kill -STOP "$xq_pid" "$xc_pid"
for _ in $(seq 1 "$turns"); do
    for p in "$xq_pid" "$xc_pid"; do
        kill -CONT "$p"
        # The tick that was due while stopped comes first; it is not idle work.
        sleep 1.5
        sample "$p" >"$folder/a"
        sleep "$window"
        sample "$p" >"$folder/b"
        kill -STOP "$p"
        delta "$folder/a" "$folder/b" >"$folder/turn"
        cat "$folder/turn" >>"$folder/turns.$p"
        awk -v s="$window" '{C += $4} END {printf "%.2f\n", C / s * 60 / 1e6}' "$folder/turn" \
            >>"$folder/ms.$p"
    done
done
kill -CONT "$xq_pid" "$xc_pid"
read -r xq_wake _ xq_ms xq_who < <(summary $((turns * window)) <"$folder/turns.$xq_pid")
read -r xc_wake _ xc_ms _ < <(summary $((turns * window)) <"$folder/turns.$xc_pid")
xq_turns=$(median <"$folder/ms.$xq_pid")
xc_turns=$(median <"$folder/ms.$xc_pid")
# The median turn's share of one core: ms per minute / 60 000 ms * 100.
share() { spread <"$1" | awk '{printf "%.3f", $1 / 600}'; }
rss() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' /proc/"$1"/status; }
xq_rss=$(rss "$xq_pid")
xc_rss=$(rss "$xc_pid")

row() { printf '| %-50s | %-16s | %-16s | %-8s |\n' "$@"; }
echo "## The program under Xvfb, idle: the first ${idle} s, then ${turns} turns of ${window} s each"
echo
row "measure" "XQTM" "xclock -update 1" "goal"
printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..52})" "$(printf -- '-%.0s' {1..18})" \
    "$(printf -- '-%.0s' {1..18})" "$(printf -- '-%.0s' {1..10})"
row "idle CPU, ms per minute, first minute" "$xq_first_ms" "$xc_first_ms" "-"
row "idle CPU, ms per minute, turns: median (min-max)" "$xq_turns" "$xc_turns" "<= 30"
row "idle CPU, % of one core, median of turns" "$(share "$folder/ms.$xq_pid")" \
    "$(share "$folder/ms.$xc_pid")" "<= 0.05"
row "idle CPU, ms per minute, mean of turns" "$xq_ms" "$xc_ms" "-"
row "wake-ups per second, all threads, in turns" "$xq_wake" "$xc_wake" "<= 2"
row "first frame, ms: median (min-max) of $launches" "$(median <<<"$xq_frames")" \
    "$(median <<<"$xc_frames")" "<= 150"
row "resident memory when idle, MB" "$xq_rss" "$xc_rss" "<= 40"
echo
echo "XQTM wake-ups by thread in the turns:${xq_who:- none}"
