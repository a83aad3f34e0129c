#!/usr/bin/env bash
# scripts/move-dist.sh OLD NEW MANIFEST, for an old program folder holding the program's files and
# the user's (settings, message, sounds, nested double-click files, a Latin-1 name, a name with a
# newline, one with a leading dash, a link, a named pipe, folders of their own modes) and a new
# folder that already has other settings:
# every file of the user's arrives with its content, mode and time, the new folder's own settings
# stay as they were, the program files named in the manifest are not copied, the old folder is
# left exactly as it was, and one line says so; a second run changes nothing and brings back no
# file the user removed since; a full disk or an unwritable folder stops it with a message and
# leaves no part of a file under its name, and a run after that completes the copy; bad arguments
# and unusual folder pairs are handled.
set -euo pipefail
script=$1
# A mode the umask would narrow shows whether the copies keep theirs.
umask 022
tmp=$(mktemp -d)
# An unprivileged user runs the script over these folders below.
chmod 755 "$tmp"
trap 'chattr -R -i "$tmp" 2>/dev/null || true; chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
q() { printf '%q' "$1"; }

old="$tmp/clone/dist/XQTimer"
program=(XQTM xqtm-chmread XQTM.chm XQTM_en.chm)
# The user's files: name | mode | content. Folders are made as the names need them.
mapfile -d '' -t users < <(printf '%s\0' XQTM.ini Data.rtf 'my alarm.wav' $'caf\xe9.mid' \
    $'two\nlines.txt' -rf ダブルクリック/first.txt 'ダブルクリック/sub folder/deep.pdf' \
    $'ダブルクリック/sub folder/\xff\xfe' 'private/notes.txt')
mkdir -p "$old/empty"
for name in "${program[@]}"; do echo "old build of $name" >"$old/$name"; done
for name in "${users[@]}"; do
    mkdir -p "$(dirname "$old/$name")"
    printf 'the file %s\n' "$name" >"$old/$name"
done
chmod 444 "$old/Data.rtf"
chmod 600 "$old/my alarm.wav"
chmod 755 "$old/-rf"
chmod 666 "$old/ダブルクリック/sub folder/deep.pdf"
# Large enough to fail under the file size limit below, where the small ones do not.
head -c 65536 /dev/urandom >"$old/big.wav"
ln -s ../Data.rtf "$old/ダブルクリック/link"
mkfifo "$old/pipe"
users+=(big.wav ダブルクリック/link pipe)
chmod 700 "$old/private"
chmod 555 "$old/empty"
find "$old" -exec touch -h -d @1000000000 {} +

# The new folder as the install leaves it: the program (the English help file missing, which
# shows whether program files are copied) and the settings a newer program wrote.
new="$tmp/data/XQTimer"
manifest="$tmp/install_manifest.txt"
# As the install writes it: each path under the prefix and its "." folder, the last line unended.
printf "$new/./%s\n" "${program[@]}" | head -c -1 >"$manifest"
make_new() {
    rm -rf "$new"
    mkdir -p "$new"
    for name in XQTM xqtm-chmread XQTM.chm; do echo "new build of $name" >"$new/$name"; done
    printf '[Set]\nJikoku=0\n' >"$new/XQTM.ini"
}

# Every entry of a folder: its type, mode, time, size, link target and name, then each file's
# digest; names are ended by NUL, so that no two folders give the same listing. A new folder made
# inside the old one below is not part of the old one's.
state() {
    (cd "$1" && find . -path ./inner -prune -o -printf '%y %m %T@ %s %l %p\0' | sort -z \
        && find . -path ./inner -prune -o -type f -exec md5sum -z {} + | sort -z)
}
save() { state "$1" >"$2"; }
same() { state "$1" | cmp -s - "$2"; }
# One entry of the old folder, arrived whole in the new one.
arrived() {
    local a=$old/$1 b=$new/$1
    [ -e "$b" ] || [ -L "$b" ] || fail "$(q "$1") was not copied"
    [ "$(stat -c '%F %a %Y' -- "$a")" = "$(stat -c '%F %a %Y' -- "$b")" ] \
        || fail "$(q "$1"): $(stat -c '%F %a %Y' -- "$b"), not $(stat -c '%F %a %Y' -- "$a")"
    if [ -L "$a" ]; then
        [ "$(readlink -- "$a")" = "$(readlink -- "$b")" ] || fail "$(q "$1") links elsewhere"
    elif [ -f "$a" ]; then
        cmp -s -- "$a" "$b" || fail "$(q "$1") differs"
    fi
}
# Nothing in the new folder but its own files and whole copies: no part of a file under a name.
only_whole() {
    local name
    while IFS= read -r -d '' name; do
        case $name in XQTM | xqtm-chmread | XQTM.chm | XQTM.ini) continue ;; esac
        cmp -s -- "$old/$name" "$new/$name" || fail "$1: $(q "$name") is not a whole copy"
    done < <(cd "$new" && find . -type f -printf '%P\0')
    [ -z "$(find "$new" -name '.copying.*')" ] || fail "$1: a temporary folder was left"
    [ ! -e "$new/.copied-from-dist" ] || fail "$1: marked as copied"
}
save "$old" "$tmp/old.state"

make_new
(cd "$tmp/clone" && "$script" dist/XQTimer "$new" "$manifest") >"$tmp/out"
for name in "${users[@]}" ダブルクリック 'ダブルクリック/sub folder' private empty; do
    [ "$name" = XQTM.ini ] || arrived "$name"
done
[ "$(cat "$new/XQTM.ini")" = $'[Set]\nJikoku=0' ] || fail "the new folder's settings were replaced"
[ "$(cat "$new/XQTM")" = "new build of XQTM" ] || fail "the new program was replaced"
[ ! -e "$new/XQTM_en.chm" ] || fail "a program file of the old folder was copied"
same "$old" "$tmp/old.state" || fail "the old folder changed"
[ "$(wc -l <"$tmp/out")" = 1 ] \
    && grep -q "^Copied $((${#users[@]} - 1)) files of yours from dist/XQTimer to " "$tmp/out" \
    && grep -q "(XQTM.ini)" "$tmp/out" && grep -q "dist/XQTimer is left in place" "$tmp/out" \
    || fail "said: $(cat "$tmp/out")"
[ -z "$(find "$new" -name '.copying.*')" ] || fail "a temporary folder was left"

# Once copied, the old folder is not copied again: nothing changes, nothing is said, and a file
# the user removed from the new folder stays removed.
rm "$new/Data.rtf"
save "$new" "$tmp/new.state"
(cd "$tmp/clone" && "$script" dist/XQTimer "$new" "$manifest") >"$tmp/out"
same "$new" "$tmp/new.state" || fail "a second run changed the new folder"
[ ! -s "$tmp/out" ] || fail "a second run said: $(cat "$tmp/out")"

# Runs the script with the new folder unwritable to it: an immutable folder where the file system
# allows it, else as an unprivileged user, else (not root) a folder without write permission.
unwritable() {
    if [ "$(id -u)" -ne 0 ]; then
        chmod a-w "$new"
        "$script" "$old" "$new" "$manifest" || return
    elif chattr +i "$new" 2>/dev/null; then
        "$script" "$old" "$new" "$manifest" || { local rc=$?; chattr -i "$new"; return $rc; }
        chattr -i "$new"
    elif setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$script" 2>/dev/null; then
        setpriv --reuid=65534 --regid=65534 --clear-groups "$script" "$old" "$new" "$manifest"
    else
        echo "SKIP: an unwritable folder: chattr +i fails here, and user 65534 cannot run" \
             "the script" >&2
        return 2
    fi
}
# The disk full after the small files: the big one cannot be written whole.
full() { (ulimit -f 16 && trap '' XFSZ && "$script" "$old" "$new" "$manifest"); }

# how it fails | what the message names
while IFS='|' read -r how reason; do
    make_new
    save "$new" "$tmp/new.state"
    rc=0
    $how 2>"$tmp/error" || rc=$?
    chmod u+w "$new"
    if [ "$rc" = 2 ] && grep -q '^SKIP' "$tmp/error"; then cat "$tmp/error" >&2; continue; fi
    [ "$rc" = 1 ] || fail "$how: exit code $rc"
    grep -q "^move-dist.sh: .*$reason" "$tmp/error" || fail "$how: said $(cat "$tmp/error")"
    [ "$(cat "$new/XQTM.ini")" = $'[Set]\nJikoku=0' ] || fail "$how: the settings were replaced"
    only_whole "$how"
    [ "$how" != unwritable ] || same "$new" "$tmp/new.state" || fail "$how: the new folder changed"
    # Run again when the cause has gone: the copy completes.
    "$script" "$old" "$new" "$manifest" >/dev/null
    for name in "${users[@]}"; do [ "$name" = XQTM.ini ] || arrived "$name"; done
done <<EOF
unwritable|cannot write in .*Operation not permitted\|cannot write in .*Permission denied
full|cannot copy .*big.wav.*File too large
EOF
same "$old" "$tmp/old.state" || fail "the old folder changed"

# Folder pairs: no old folder, the new folder being the old one by another path, the new folder
# inside the old one. In none is anything copied into itself.
ln -s clone/dist/XQTimer "$tmp/alias"
while IFS='|' read -r from to; do
    [ "$to" != "$old/inner" ] || mkdir "$to"
    save "$old" "$tmp/old.state"
    printf "$to/%s\n" "${program[@]}" >"$tmp/pair_manifest"
    "$script" "$from" "$to" "$tmp/pair_manifest" >"$tmp/out" 2>&1 \
        || fail "$from → $to: $(cat "$tmp/out")"
    if [ "$to" = "$old/inner" ]; then
        [ -f "$to/ダブルクリック/first.txt" ] || fail "$from → $to: nothing copied"
        [ ! -e "$to/inner" ] || fail "$from → $to: copied the new folder into itself"
    else
        [ ! -s "$tmp/out" ] || fail "$from → $to: said $(cat "$tmp/out")"
    fi
    same "$old" "$tmp/old.state" || fail "$from → $to: the old folder changed"
done <<EOF
$tmp/missing|$new
$tmp/alias|$old
$old|$old/inner
EOF

# Bad arguments: a usage line, or a message naming the fault; nothing written.
printf 'some/other/place/XQTM\n' >"$tmp/foreign_manifest"
make_new
save "$new" "$tmp/new.state"
while IFS='|' read -r args message; do
    eval "set -- $args"
    rc=0
    "$script" "$@" 2>"$tmp/error" >/dev/null || rc=$?
    [ "$rc" != 0 ] || fail "accepted $args"
    grep -q -- "$message" "$tmp/error" || fail "$args: said $(cat "$tmp/error")"
    same "$new" "$tmp/new.state" || fail "$args: the new folder changed"
done <<EOF
"$old" "$new"|usage: move-dist.sh OLD_FOLDER NEW_FOLDER MANIFEST
"$old" "$new" "$tmp/no_manifest"|cannot read the install manifest
"$old" "$new" "$tmp/foreign_manifest"|names no file in
EOF
echo PASS
