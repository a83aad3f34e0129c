#!/usr/bin/env bash
# scripts/deps.sh while another package tool holds apt's locks, with stand-ins for apt-get,
# dpkg-query and sudo, and apt's configuration (APT_CONFIG) placing dpkg's and the package lists'
# locks in a folder of the test's: with the lists' lock held, it says so in one line and runs
# apt-get update only once the lock is free (apt-get update fails at once on a held lock); with
# dpkg's lock held, it says so and apt-get install waits for it with apt's own lock timeout, then
# installs. With no lock held it says nothing of locks; with everything installed it runs no
# apt-get.
set -euo pipefail
script=$1
tmp=$(mktemp -d)
deps=""
# A holder that is still waiting is let go (a FIFO opened for reading and writing does not wait
# for a reader), which frees its lock and so ends a deps.sh that waits for it.
# shellcheck disable=SC2317 # called by the trap
finish() {
    local fifo
    for fifo in "$tmp"/release-*; do [ ! -p "$fifo" ] || echo 1<>"$fifo"; done
    [ -z "$deps" ] || kill "$deps" 2>/dev/null || true
    wait
    rm -rf "$tmp"
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# until_true WHAT COMMAND...: waits until COMMAND succeeds; fails once deps.sh has ended without
# it, or after a minute, which only a stuck script takes.
until_true() {
    local what=$1 i
    shift
    for ((i = 0; i < 1200; i++)); do
        "$@" && return 0
        [ -z "$deps" ] || kill -0 "$deps" 2>/dev/null || "$@" ||
            fail "deps.sh ended before $what; said: $(cat "$tmp/out" "$tmp/err")"
        sleep 0.05
    done
    fail "gave up waiting for $what; said: $(cat "$tmp/out" "$tmp/err" 2>/dev/null)"
}

mkdir -p "$tmp/bin" "$tmp/dpkg" "$tmp/lists"
export FRONTEND_LOCK=$tmp/dpkg/lock-frontend LISTS_LOCK=$tmp/lists/lock TRACE=$tmp/trace
: >"$FRONTEND_LOCK"
: >"$LISTS_LOCK"
cat >"$tmp/apt.conf" <<EOF
Dir::State::status "$tmp/dpkg/status";
Dir::State::lists "$tmp/lists/";
EOF
export APT_CONFIG=$tmp/apt.conf

# apt-get as apt 2.6 and 3.0 lock: update takes the lists' lock at once or fails; install takes
# dpkg's lock, waiting for it as long as DPkg::Lock::Timeout says. The test holds the locks with
# flock, which the stand-in takes in turn.
cat >"$tmp/bin/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get $*" >>"$TRACE"
timeout=0
for arg; do
    case $arg in DPkg::Lock::Timeout=*) timeout=${arg#*=} ;; esac
done
case " $* " in
*" update "*) lock=$LISTS_LOCK timeout=0 ;;
*" install "*) lock=$FRONTEND_LOCK ;;
*) exit 0 ;;
esac
if ! flock -w "$timeout" "$lock" true; then
    echo "E: Could not get lock $lock" >&2
    exit 100
fi
echo "apt-get: got $lock" >>"$TRACE"
EOF
# Every package is installed but the one that MISSING names.
cat >"$tmp/bin/dpkg-query" <<'EOF'
#!/bin/sh
for last; do :; done
if [ "$last" = "${MISSING:-}" ]; then
    echo "dpkg-query: no packages found matching $last" >&2
    exit 1
fi
printf 'install ok installed'
EOF
printf '#!/bin/sh\nexec "$@"\n' >"$tmp/bin/sudo"
chmod +x "$tmp/bin"/*
export PATH="$tmp/bin:$PATH"

# hold NAME FILE: a process (flock, which holder[NAME] names) holds a lock on FILE until
# release NAME.
declare -A holder=()
hold() {
    mkfifo "$tmp/release-$1"
    # shellcheck disable=SC2016 # expanded by sh
    flock "$2" sh -c ': >"$1"; read -r _ <"$2"' sh "$tmp/held-$1" "$tmp/release-$1" &
    holder[$1]=$!
    until_true "the lock on $2" test -e "$tmp/held-$1"
}
release() { echo >"$tmp/release-$1"; }
said() { grep -qxF -- "$1" "$tmp/out"; }
traced() { grep -qxF -- "$1" "$tmp/trace" 2>/dev/null; }

# Both locks held, as by a tool that installs updates.
export MISSING=cmake
hold lists "$LISTS_LOCK"
hold frontend "$FRONTEND_LOCK"
"$script" >"$tmp/out" 2>"$tmp/err" &
deps=$!
lists_line="Waiting up to 10 minutes for flock (process ${holder[lists]}) to release $LISTS_LOCK"
until_true "the line on the lists' lock" said "$lists_line"
! grep -q ' update' "$tmp/trace" 2>/dev/null || fail "ran apt-get update while the lists' lock was held"
release lists
frontend_line="Waiting up to 10 minutes for flock (process ${holder[frontend]}) to release $FRONTEND_LOCK"
until_true "apt-get install" traced "apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends cmake"
said "$frontend_line" || fail "did not say '$frontend_line': $(cat "$tmp/out")"
! traced "apt-get: got $FRONTEND_LOCK" || fail "apt-get install did not wait for dpkg's lock"
release frontend
wait "$deps" || fail "deps.sh failed with $?: $(cat "$tmp/out" "$tmp/err")"
[ "$(cat "$tmp/trace")" = "apt-get -o DPkg::Lock::Timeout=600 update -qq
apt-get: got $LISTS_LOCK
apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends cmake
apt-get: got $FRONTEND_LOCK" ] || fail "ran: $(cat "$tmp/trace")"
[ "$(cat "$tmp/out")" = "$lists_line
Installing: cmake
$frontend_line" ] || fail "said: $(cat "$tmp/out")"
[ ! -s "$tmp/err" ] || fail "said on standard error: $(cat "$tmp/err")"

# Without a lock held, and with nothing to install. case | what is missing | what apt-get runs
while IFS='|' read -r name missing runs; do
    rm -f "$tmp/trace"
    MISSING=$missing "$script" >"$tmp/out" 2>"$tmp/err" || fail "$name: deps.sh failed with $?: $(cat "$tmp/err")"
    ! grep -q Waiting "$tmp/out" || fail "$name: said: $(cat "$tmp/out")"
    [ "$(grep -h '^apt-get -o' "$tmp/trace" 2>/dev/null | tr '\n' ';')" = "$runs" ] ||
        fail "$name: ran: $(cat "$tmp/trace" 2>/dev/null)"
done <<'CASES'
free|cmake|apt-get -o DPkg::Lock::Timeout=600 update -qq;apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends cmake;
installed||
CASES
echo PASS
