#!/usr/bin/env bash
# The Debian packages as they are installed, end to end: unpacked into a throwaway root (or, with
# --installed, as the system has them installed, as Debian's CI runs it: debian/tests), the
# command usr/bin/xqtm is run by an unprivileged user (nobody when this runs as root, else the
# caller) and then by root, each with a fresh home folder, in a private X session
# (installed_session.sh). The program keeps the user's files in the user's own folder and never
# writes under the root (with --installed, under /usr and /etc): its files, sizes, modes, owners
# and times are the same afterwards.
#   tests/package/test_installed.sh PACKAGE.deb...   (xqtm and xqtm-help)
#   tests/package/test_installed.sh --installed
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
me=test_installed.sh
fail() { echo "$me: FAIL: $*" >&2; exit 1; }
[ $# -gt 0 ] || { echo "usage: $me PACKAGE.deb... | --installed" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
if [ "$1" = --installed ]; then
    root=""
    watched=(/usr /etc)
else
    root="$tmp/root"
    for deb in "$@"; do
        dpkg-deb -x "$deb" "$root"
    done
    watched=("$root")
fi
# Everything the user's session reads, where every user can read it.
kit="$tmp/kit"
mkdir "$kit"
cp "$here/installed_session.sh" "$here/../e2e/xsession.sh" "$here/../e2e/fixtures/chime.wav" "$kit/"
chmod -R a+rX "$kit"

listing() {
    find "${watched[@]}" -xdev -printf '%p %y %s %m %U:%G %T@ %l\n' | LC_ALL=C sort
}
listing >"$tmp/before"

# run_session USER: the session as USER (a user id, or "" for the caller) with a home folder of
# its own and an environment of nothing but what a desktop session gives.
run_session() {
    local uid=$1 home as=()
    home=$(mktemp -d "$tmp/home.XXXXXX")
    if [ -n "$uid" ]; then
        chown "$uid:$uid" "$home"
        as=(setpriv "--reuid=$uid" "--regid=$uid" --clear-groups)
    fi
    "${as[@]}" env -i HOME="$home" TMPDIR="$home" PATH=/usr/local/bin:/usr/bin:/bin \
        XQ_WAIT="${XQ_WAIT:-60}" bash "$kit/installed_session.sh" "$root" "$kit"
}

if [ "$(id -u)" = 0 ]; then
    echo "== as nobody"
    run_session 65534
    echo "== as root"
    run_session ""
else
    echo "== as $(id -un)"
    run_session ""
fi

listing >"$tmp/after"
diff -u "$tmp/before" "$tmp/after" >&2 || fail "the program changed files under ${watched[*]}"
echo "$me: nothing under ${watched[*]} was written"
