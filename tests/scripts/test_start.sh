#!/usr/bin/env bash
# ./start.sh, without building: a clone whose build and install are stood in for (the install puts
# a program into the prefix, makes missing folders with the usual modes and writes its manifest as
# CMake does, splitting names at ";"), with a dist/XQTimer of an older version. For an XQ Timer
# folder whose path holds ";", for one found through the password database without HOME, and for
# one with a file in dist/XQTimer that cannot be read: the program is installed there, the user's
# files arrive, the menu entry starts that program, the program is started, and the folders made
# are private (mode 0700) while those that existed keep their modes. A folder whose path holds a
# newline is refused before anything is made or copied.
set -euo pipefail
repo=$1
umask 022
tmp=$(mktemp -d)
# An unprivileged user runs start.sh in one case below.
chmod 755 "$tmp"
trap 'chmod -R u+rwx "$tmp"; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
q() { printf '%q' "$1"; }

# The clone, with the scripts and resources that start.sh uses.
clone="$tmp/my;clone"
mkdir -p "$clone/scripts" "$clone/resources/icons" "$clone/resources/src"
cp "$repo/start.sh" "$clone/"
cp "$repo/scripts/move-dist.sh" "$repo/scripts/register.sh" "$repo/scripts/home.sh" "$clone/scripts/"
cp "$repo/resources/io.github.xqtimer.XQTimer.desktop" "$clone/resources/"
cp "$repo"/resources/icons/xqtm-*.png "$clone/resources/icons/"
cp "$repo/resources/src/xqtm.svg" "$clone/resources/src/"
printf '#!/bin/sh\nexit 0\n' >"$clone/scripts/deps.sh"
chmod 755 "$clone/scripts/deps.sh"

# The stand-ins: CMake, the program it installs (which records where it was started from) and the
# password database, which knows only the current user, whose home is $tmp/account.
mkdir -p "$tmp/bin" "$tmp/account" "$tmp/log" "$tmp/unprivileged"
chmod 751 "$tmp/account"
chmod 777 "$tmp/log"
cat >"$tmp/bin/cmake" <<'EOF'
#!/bin/sh
set -e
case $1 in
-S) mkdir -p build-program ;;
--install)
    mkdir -p "$4"
    cp "$(dirname "$0")/../program" "$4/XQTM"
    echo "the help reader" >"$4/xqtm-chmread"
    echo "the help" >"$4/XQTM.chm"
    for name in XQTM xqtm-chmread XQTM.chm; do printf '%s/./%s\n' "$4" "$name"; done \
        | tr ';' '\n' >build-program/install_manifest.txt ;;
esac
EOF
printf '#!/bin/sh\nprintf "%%s\\n" "$0" >"%s/started"\n' "$tmp/log" >"$tmp/program"
printf '#!/bin/sh\n[ "$1 $2" = "passwd %s" ] || exit 2\necho "user:x:%s:%s::%s:/bin/sh"\n' \
    "$(id -u)" "$(id -u)" "$(id -g)" "$tmp/account" >"$tmp/bin/getent"
chmod 755 "$tmp/bin/cmake" "$tmp/bin/getent" "$tmp/program"

# The folder an older ./start.sh installed into.
old="$clone/dist/XQTimer"
users=(XQTM.ini Data.rtf 'ダブルクリック/first;file.txt')
make_old() {
    rm -rf "$clone/dist" "$clone/build-program"
    mkdir -p "$old/ダブルクリック"
    for name in XQTM XQTM.chm "${users[@]}"; do echo "the old $name" >"$old/$name"; done
}
state() {
    (cd "$old" && find . -printf '%y %m %T@ %p\n' | sort \
        && find . -type f -readable -exec md5sum {} + | sort)
}

# An unprivileged user for the case of a file in dist/XQTimer that cannot be read: as root, which
# reads everything, user 65534 runs start.sh and the file is root's own, with no permission for
# others; otherwise the file has no permission at all.
if [ "$(id -u)" -eq 0 ]; then
    other() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
    refuse() { chmod go= "$@"; }
else
    other() { "$@"; }
    refuse() { chmod a= "$@"; }
fi

# who runs it (me, other) | XDG_DATA_HOME (-: unset) | HOME (-: unset) | the XQ Timer folder
# installed (-: refused) | the folder above it that exists already
while IFS='|' read -r who data home folder above; do
    rm -rf "$tmp/account/.local" "$tmp/semi;colon data" "$tmp/unprivileged/data"
    make_old
    runner=()
    if [ "$who" = other ]; then
        if [ "$(id -u)" -eq 0 ]; then
            chown -R 65534:65534 "$clone" "$above"
            chown 0:0 "$old/Data.rtf"
        fi
        refuse "$old/Data.rtf"
        if ! other test -x "$clone/start.sh" 2>/dev/null; then
            echo "SKIP: an unreadable file: user 65534 cannot run start.sh here" >&2
            continue
        fi
        runner=(other)
    fi
    data=${data//\\n/$'\n'}
    folder=${folder//\\n/$'\n'}
    case="XDG_DATA_HOME $(q "$data"), HOME $(q "$home")"
    before=$(state)
    modes=$(stat -c %a "$above")
    vars=(-u XDG_DATA_HOME -u HOME)
    [ "$data" = - ] || vars+=("XDG_DATA_HOME=$data")
    [ "$home" = - ] || vars+=("HOME=$home")
    rm -f "$tmp/log/started"
    rc=0
    (cd "$tmp" && "${runner[@]}" env "${vars[@]}" PATH="$tmp/bin:$PATH" "$clone/start.sh") \
        >"$tmp/out" 2>"$tmp/error" || rc=$?
    [ "$(state)" = "$before" ] || fail "$case: dist/XQTimer changed"
    [ "$(stat -c %a "$above")" = "$modes" ] || fail "$case: $above changed its mode"
    if [ "$folder" = - ]; then
        [ "$rc" = 1 ] || fail "$case: exit code $rc"
        grep -q "^start.sh: cannot install into .*control character" "$tmp/error" \
            || fail "$case: said $(cat "$tmp/error")"
        [ ! -e "$data" ] || fail "$case: made the folder"
        [ ! -e "$tmp/log/started" ] || fail "$case: started the program"
        continue
    fi
    [ "$rc" = 0 ] || fail "$case: exit code $rc: $(cat "$tmp/error")"
    [ "$(cat "$tmp/log/started")" = "$folder/XQTM" ] || fail "$case: started $(cat "$tmp/log/started")"
    for name in "${users[@]}"; do
        if [ "$who" = other ] && [ "$name" = Data.rtf ]; then
            [ ! -e "$folder/$name" ] || fail "$case: copied the file it cannot read"
        else
            cmp -s "$old/$name" "$folder/$name" || fail "$case: $name did not arrive"
        fi
    done
    [ "$(cat "$folder/XQTM.chm")" = "the help" ] || fail "$case: the old help file was copied"
    if [ "$who" = other ]; then
        grep -q "^Copied 2 files of yours from dist/XQTimer to .*; cannot read Data.rtf" "$tmp/out" \
            || fail "$case: said $(cat "$tmp/out")"
    else
        grep -q "^Copied 3 files of yours from dist/XQTimer to " "$tmp/out" \
            && ! grep -q "left out" "$tmp/out" || fail "$case: said $(cat "$tmp/out")"
    fi
    grep -qxF "TryExec=$folder/XQTM" "${folder%/*}/applications/io.github.xqtimer.XQTimer.desktop" \
        || fail "$case: no menu entry for the program"
    made=$folder
    while [ "$made" != "$above" ]; do
        [ "$(stat -c %a "$made")" = 700 ] || fail "$case: $made has mode $(stat -c %a "$made")"
        made=${made%/*}
    done
    [ "$(stat -c %a "$folder/ダブルクリック")" = 700 ] || fail "$case: ダブルクリック/ is not private"
done <<EOF
me|$tmp/semi;colon data/share|$tmp/account|$tmp/semi;colon data/share/XQTimer|$tmp
me|$tmp/new\nline|$tmp/account|-|$tmp
me|-|-|$tmp/account/.local/share/XQTimer|$tmp/account
me|relative||$tmp/account/.local/share/XQTimer|$tmp/account
other|$tmp/unprivileged/data|$tmp/account|$tmp/unprivileged/data/XQTimer|$tmp/unprivileged
EOF
echo PASS
