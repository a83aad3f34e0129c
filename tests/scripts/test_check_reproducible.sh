#!/usr/bin/env bash
# scripts/check-reproducible.sh with stand-ins for the package build and faketime: the second
# build runs in another folder, time zone and umask, with the clock shifted, the first build's
# options and, as root, as nobody; packages that come out the same pass, and a package that takes
# the build's folder in fails, naming the file that differs, as does a package that the second
# build does not make.
set -euo pipefail
script=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The stand-ins, which read $tmp/mode and note what they see in $tmp/trace (the second build
# runs with a clean environment): dpkg-source -x makes the folder; dpkg-buildpackage makes
# xqtm_1_all.deb beside its tree with dpkg-deb, holding usr/share/xqtm/built, the build's folder
# in mode "folder" and a fixed text otherwise, and none in mode "none"; faketime notes its shift.
bin=$tmp/bin
mkdir "$bin"
cat >"$bin/dpkg-source" <<'STANDIN'
#!/bin/sh
mkdir "$3"
STANDIN
cat >"$bin/dpkg-buildpackage" <<STANDIN
#!/bin/sh
set -e
echo "pwd=\$(pwd) TZ=\$TZ umask=\$(umask) options=\$DEB_BUILD_OPTIONS profiles=\$DEB_BUILD_PROFILES user=\$(id -u)" >>"$tmp/trace"
mode=\$(cat "$tmp/mode")
[ "\$mode" != none ] || exit 0
mkdir -p ../pkg/DEBIAN ../pkg/usr/share/xqtm
printf 'Package: xqtm\nVersion: 1\nArchitecture: all\nMaintainer: A <a@example.org>\nDescription: test\n' >../pkg/DEBIAN/control
if [ "\$mode" = folder ]; then pwd; else echo same; fi >../pkg/usr/share/xqtm/built
chmod -R go-w ../pkg
SOURCE_DATE_EPOCH=0 dpkg-deb --root-owner-group -b ../pkg ../xqtm_1_all.deb >/dev/null
STANDIN
cat >"$bin/faketime" <<STANDIN
#!/bin/sh
echo "faketime \$2" >>"$tmp/trace"
shift 2
exec "\$@"
STANDIN
chmod 755 "$bin"/*
: >"$tmp/trace"
chmod 666 "$tmp/trace"

# The first build: a source package and the package as the stand-in makes it.
first=$tmp/first
mkdir -p "$first/src"
printf 'Format: 3.0 (native)\nSource: xqtm\nFiles:\n 0123 10 xqtm_1.tar.xz\n' >"$first/xqtm_1.dsc"
: >"$first/xqtm_1.tar.xz"
echo same >"$tmp/mode"
(cd "$first/src" && PATH="$bin:$PATH" dpkg-buildpackage)
chmod -R a+rX "$tmp"

# Case; the second build's mode; the exit code; a line it says (a pattern).
while IFS='|' read -r name mode expected says; do
    : >"$tmp/trace"
    echo "$mode" >"$tmp/mode"
    status=0
    PATH="$bin:/usr/bin:/bin" TZ=UTC DEB_BUILD_OPTIONS="nocheck parallel=2" DEB_BUILD_PROFILES=nocheck \
        "$script" "$first/xqtm_1.dsc" "$first/xqtm_1_all.deb" >"$tmp/out" 2>"$tmp/err" || status=$?
    [ "$status" = "$expected" ] || fail "$name: exit code $status, not $expected: $(cat "$tmp/err")"
    grep -qE "$says" "$tmp/err" || fail "$name: did not say '$says': $(cat "$tmp/err")"
    [ ! -s "$tmp/out" ] || fail "$name: standard output: $(cat "$tmp/out")"
    trace=$(grep '^pwd=' "$tmp/trace") || fail "$name: no second build: $(cat "$tmp/err")"
    case $trace in "pwd=$first/"*) fail "$name: built in the first build's folder: $trace" ;; esac
    grep -q 'TZ=Pacific/Kiritimati ' <<<"$trace" || fail "$name: not in another time zone: $trace"
    if [ "$(umask)" = 0002 ]; then other=0022; else other=0002; fi
    grep -q "umask=$other " <<<"$trace" || fail "$name: not with another umask than $(umask): $trace"
    grep -q 'options=nocheck parallel=2 profiles=nocheck ' <<<"$trace" ||
        fail "$name: not with the first build's options: $trace"
    if [ "$(id -u)" = 0 ]; then
        grep -q 'user=65534$' <<<"$trace" || fail "$name: not built as nobody: $trace"
    fi
    grep -qx 'faketime +31h' "$tmp/trace" || fail "$name: the clock was not shifted: $(cat "$tmp/trace")"
    echo "$name: $(grep -E "$says" "$tmp/err" | head -1)"
done <<'CASES'
the same package|same|0|xqtm_1_all.deb is the same from both builds: [0-9a-f]{64}$
the build's folder in the package|folder|1|^Files .*/usr/share/xqtm/built and .*/usr/share/xqtm/built differ$
no package from the second build|none|1|the second build made no xqtm_1_all.deb$
CASES
echo PASS
