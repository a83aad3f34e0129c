#!/usr/bin/env bash
# scripts/move-dist.sh OLD NEW PROGRAM_FILES, for an old program folder holding the program's files
# and the user's (settings, message, sounds, nested double-click files, a Latin-1 name, a name with
# a newline, one with a leading dash, a link, a named pipe, folders of their own modes) and a new
# folder that already has other settings:
# every file of the user's arrives with its content, mode and time (ダブルクリック/ made private),
# the new folder's own settings stay as they were, the program files named in the list are not
# copied, the old folder is left exactly as it was, and one line says so; a second run changes
# nothing and brings back no file the user removed since; a full disk or an unwritable folder
# stops it with a message and leaves no part of a file under its name, and a run after that
# completes the copy; bad arguments and unusual folder pairs are handled.
# Files and folders that cannot be read are named and left behind while the rest is copied, and
# arrive once they can be read; a program still run from the old folder is waited for; settings it
# saves later replace the new copy only while that is unchanged; folder paths with any byte work.
set -euo pipefail
script=$1
# A mode the umask would narrow shows whether the copies keep theirs.
umask 022
tmp=$(mktemp -d)
# An unprivileged user runs the script over these folders below.
chmod 755 "$tmp"
# Stand-ins for a program run from an old folder, and runs of the script beside them, ended at
# the end.
standins=()
cleanup() {
    if [ ${#standins[@]} -gt 0 ]; then kill "${standins[@]}" 2>/dev/null || true; fi
    chattr -R -i "$tmp" 2>/dev/null || true
    chmod -R u+rwx "$tmp"
    rm -rf "$tmp"
}
trap cleanup EXIT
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
programs="$tmp/program-files"
# As start.sh lists them: by their names below the folder, each ended by NUL.
printf '%s\0' "${program[@]}" >"$programs"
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
# One entry of the old folder (or of the folder $2), arrived whole in the new one (or in $3).
arrived() {
    local a=${2:-$old}/$1 b=${3:-$new}/$1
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
(cd "$tmp/clone" && "$script" dist/XQTimer "$new" "$programs") >"$tmp/out"
for name in "${users[@]}" 'ダブルクリック/sub folder' private empty; do
    [ "$name" = XQTM.ini ] || arrived "$name"
done
# ダブルクリック/ is private, as the program makes it, and keeps its time.
[ "$(stat -c '%a %Y' "$new/ダブルクリック")" = "700 $(stat -c %Y "$old/ダブルクリック")" ] \
    || fail "ダブルクリック/ arrived as $(stat -c '%a %Y' "$new/ダブルクリック")"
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
(cd "$tmp/clone" && "$script" dist/XQTimer "$new" "$programs") >"$tmp/out"
same "$new" "$tmp/new.state" || fail "a second run changed the new folder"
[ ! -s "$tmp/out" ] || fail "a second run said: $(cat "$tmp/out")"

# Runs the script with the new folder unwritable to it: an immutable folder where the file system
# allows it, else as an unprivileged user, else (not root) a folder without write permission.
unwritable() {
    if [ "$(id -u)" -ne 0 ]; then
        chmod a-w "$new"
        "$script" "$old" "$new" "$programs" || return
    elif chattr +i "$new" 2>/dev/null; then
        "$script" "$old" "$new" "$programs" || { local rc=$?; chattr -i "$new"; return $rc; }
        chattr -i "$new"
    elif setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$script" 2>/dev/null; then
        setpriv --reuid=65534 --regid=65534 --clear-groups "$script" "$old" "$new" "$programs"
    else
        echo "SKIP: an unwritable folder: chattr +i fails here, and user 65534 cannot run" \
             "the script" >&2
        return 2
    fi
}
# The disk full after the small files: the big one cannot be written whole.
full() { (ulimit -f 16 && trap '' XFSZ && "$script" "$old" "$new" "$programs"); }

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
    "$script" "$old" "$new" "$programs" >/dev/null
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
    if [ "$to" = "$old/inner" ]; then mkdir "$to" && echo "new build" >"$to/XQTM"; fi
    save "$old" "$tmp/old.state"
    "$script" "$from" "$to" "$programs" >"$tmp/out" 2>&1 \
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
printf '%s\0' some/other/XQTM >"$tmp/foreign_list"
# What the install writes, in place of the list: the paths below the folder, a line each.
printf "$new/./%s\n" "${program[@]}" >"$tmp/install_manifest.txt"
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
"$old" "$new"|usage: move-dist.sh OLD_FOLDER NEW_FOLDER PROGRAM_FILES
"$old" "$new" "$tmp/no_list"|cannot read the list of the program's files
"$old" "$new" "$tmp"|cannot read the list of the program's files
"$old" "$new" "$tmp/foreign_list"|names no file in
"$old" "$new" "$tmp/install_manifest.txt"|names no file in
"$old" "$tmp/no_folder" "$programs"|cannot enter
EOF
# Entries that cannot be read: a file, a folder that cannot be listed, a file in a read-only folder;
# then the old folder itself. As root, which reads everything, the script runs as user 65534 and
# these are root's own with no permission for others; otherwise they have no permission at all.
if [ "$(id -u)" -eq 0 ]; then
    as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
    refuse() { chmod go= "$@"; }
else
    as_user() { "$@"; }
    refuse() { chmod a= "$@"; }
fi
uold="$tmp/unread/dist/XQTimer"
unew="$tmp/unread/XQTimer"
uprograms="$tmp/unread/programs"
mkdir -p "$uold/locked" "$uold/read-only" "$unew"
for name in XQTM XQTM.ini Data.rtf secret.txt locked/inside.txt read-only/hidden.wav; do
    echo "the file $name" >"$uold/$name"
done
echo "new build of XQTM" >"$unew/XQTM"
printf '%s\0' XQTM >"$uprograms"
find "$uold" -exec touch -d @1000000000 {} +
chmod 555 "$uold/read-only"
refused=(secret.txt locked read-only/hidden.wav)
if [ "$(id -u)" -eq 0 ]; then chown -R 65534:65534 "$unew"; fi
if ! as_user test -x "$script" 2>/dev/null || ! as_user test -r "$uprograms"; then
    echo "SKIP: unreadable files: user 65534 cannot run the script here" >&2
else
    (cd "$uold" && refuse "${refused[@]}")
    # run | the line it says (a grep pattern) | what is then in the new folder | what is not
    while IFS='|' read -r run said present absent; do
        [ "$run" != "once readable" ] || (cd "$uold" && chmod 644 secret.txt read-only/hidden.wav \
                                             && chmod 755 locked)
        save "$unew" "$tmp/unew.state"
        as_user "$script" "$uold" "$unew" "$uprograms" >"$tmp/out" 2>"$tmp/error" \
            || fail "$run: exit code $? ($(cat "$tmp/error"))"
        if [ -z "$said" ]; then
            [ ! -s "$tmp/out" ] || fail "$run: said $(cat "$tmp/out")"
        else
            [ "$(wc -l <"$tmp/out")" = 1 ] && grep -q -- "$said" "$tmp/out" \
                || fail "$run: said $(cat "$tmp/out")"
        fi
        [ ! -s "$tmp/error" ] || fail "$run: said $(cat "$tmp/error")"
        for name in $present; do arrived "$name" "$uold" "$unew"; done
        for name in $absent; do [ ! -e "$unew/$name" ] || fail "$run: copied $name"; done
        [ -z "$(find "$unew" -name '.copying.*')" ] || fail "$run: a temporary folder was left"
        [ -e "$unew/.copied-from-dist" ] || fail "$run: not marked as copied"
        if [ "$run" = again ] || [ "$run" = "once more" ]; then
            same "$unew" "$tmp/unew.state" || fail "$run: the new folder changed"
        fi
    done <<EOF
first|^Copied 2 files of yours from .*; cannot read locked/, read-only/hidden.wav, secret.txt: left in $uold, to be copied at a later start once it can be read; $uold is left in place\.\$|XQTM.ini Data.rtf read-only|secret.txt locked read-only/hidden.wav
again|^Still cannot read locked/, read-only/hidden.wav, secret.txt: left in $uold|XQTM.ini Data.rtf read-only|secret.txt locked read-only/hidden.wav
once readable|^Copied 3 files of yours from .* that could not be read before\.\$|secret.txt locked locked/inside.txt read-only read-only/hidden.wav|
once more||XQTM.ini Data.rtf secret.txt locked/inside.txt read-only/hidden.wav|
EOF
    # An old folder that cannot be read at all: nothing is copied, nothing marked, and the next
    # run copies it.
    chmod -R u+w "$unew"
    rm -rf "$unew"
    mkdir "$unew"
    echo "new build of XQTM" >"$unew/XQTM"
    if [ "$(id -u)" -eq 0 ]; then chown -R 65534:65534 "$unew"; fi
    refuse "$uold"
    as_user "$script" "$uold" "$unew" "$uprograms" >"$tmp/out" \
        || fail "an unreadable old folder: exit code $?"
    grep -q "^Cannot read $uold, so no file of yours was copied" "$tmp/out" \
        || fail "an unreadable old folder: said $(cat "$tmp/out")"
    [ "$(ls -A "$unew")" = XQTM ] || fail "an unreadable old folder: wrote $(ls -A "$unew")"
    chmod 755 "$uold"
    as_user "$script" "$uold" "$unew" "$uprograms" >/dev/null
    arrived XQTM.ini "$uold" "$unew"
fi

# A program still run from the old folder: a copy of sleep in its place, under a path with the
# characters that a pattern reserves. The script waits for it to end, saying so, and copies what
# it saved when it quit; once nothing is left to copy, it does not wait.
rfolder="$tmp/run [*?]\\ ; x"
rold="$rfolder/dist/XQTimer"
rnew="$rfolder/XQTimer"
mkdir -p "$rold" "$rnew"
cp /bin/sleep "$rold/XQTM"
echo "new build of XQTM" >"$rnew/XQTM"
printf '%s\0' XQTM >"$rfolder/programs"
printf '[Set]\nsaved=1\n' >"$rold/XQTM.ini"
start_old() {
    "$rold/XQTM" infinity &
    standin=$!
    standins+=("$standin")
    local program
    program="$(cd "$rold" && pwd -P)/XQTM"
    until [ "$(readlink "/proc/$standin/exe" || true)" = "$program" ]; do
        kill -0 "$standin" 2>/dev/null || fail "the stand-in for the old program did not start"
        sleep 0.1
    done
}
# Runs the script beside it in the background: true once it says that it waits, false when it
# ends first.
move_beside() {
    : >"$tmp/out"
    "$script" "$rold" "$rnew" "$rfolder/programs" >"$tmp/out" 2>&1 &
    mover=$!
    standins+=("$mover")
    until grep -q 'is still running' "$tmp/out"; do
        kill -0 "$mover" 2>/dev/null || return 1
        sleep 0.1
    done
}
# what the user did to the new copy of the settings | whether the script waits | the settings in
# the new folder once the old program has saved its own (saved=ROW+1) as it quit
row=0
while IFS='|' read -r edit waits expected; do
    row=$((row + 1))
    [ "$edit" != edit ] || printf '[Set]\nuser=1\n' >"$rnew/XQTM.ini"
    save "$rnew" "$tmp/rnew.state"
    start_old
    if move_beside; then
        [ "$waits" = yes ] || fail "row $row: waited with nothing left to copy"
        kill -0 "$mover" 2>/dev/null || fail "row $row: said it waits, and ended: $(cat "$tmp/out")"
        same "$rnew" "$tmp/rnew.state" || fail "row $row: copied while the old program runs"
        [ "$(wc -l <"$tmp/out")" = 1 ] \
            && grep -qF "is still running ($rold/XQTM, process $standin); waiting for it to end" \
                   "$tmp/out" && grep -q "quit it to go on" "$tmp/out" \
            || fail "row $row: said $(cat "$tmp/out")"
    else
        [ "$waits" = no ] || fail "row $row: did not wait for the old program: $(cat "$tmp/out")"
        [ ! -s "$tmp/out" ] || fail "row $row: said $(cat "$tmp/out")"
    fi
    printf '[Set]\nsaved=%s\n' "$((row + 1))" >"$rold/XQTM.ini"
    kill "$standin"
    wait "$standin" || true
    wait "$mover" || fail "row $row: exit code $?: $(cat "$tmp/out")"
    [ "$(sed -n 2p "$rnew/XQTM.ini")" = "$expected" ] \
        || fail "row $row: the new folder's settings are $(cat "$rnew/XQTM.ini")"
done <<EOF
|yes|saved=2
|yes|saved=3
edit|no|user=1
EOF

# The settings that the old program saves after the move replace the new folder's copy as long as
# that copy is unchanged, and never once the user has changed or removed it.
lold="$tmp/later/dist/XQTimer"
lnew="$tmp/later/XQTimer"
# what happens after the move, in order: the old program saves (saved=N), the user edits or
# removes the new copy, the script runs | the new copy then (-: none) | whether the last run
# says that it copied the settings again
while IFS='|' read -r steps expected said; do
    rm -rf "$tmp/later"
    mkdir -p "$lold" "$lnew"
    echo "old build of XQTM" >"$lold/XQTM"
    echo "new build of XQTM" >"$lnew/XQTM"
    printf '%s\0' XQTM >"$tmp/later/programs"
    printf '[Set]\nsaved=1\n' >"$lold/XQTM.ini"
    chmod 600 "$lold/XQTM.ini"
    touch -d @1000000000 "$lold/XQTM.ini"
    "$script" "$lold" "$lnew" "$tmp/later/programs" >/dev/null
    for step in $steps; do
        case $step in
        saved=*) printf '[Set]\n%s\n' "$step" >"$lold/XQTM.ini"
                 touch -d "@$((1000000000 + ${step#saved=}))" "$lold/XQTM.ini" ;;
        edit) printf '[Set]\nuser=1\n' >"$lnew/XQTM.ini" ;;
        remove) rm "$lnew/XQTM.ini" ;;
        run) "$script" "$lold" "$lnew" "$tmp/later/programs" >"$tmp/out" ;;
        esac
    done
    case $expected in
    -) [ ! -e "$lnew/XQTM.ini" ] || fail "$steps: the removed settings came back" ;;
    saved=*) arrived XQTM.ini "$lold" "$lnew" ;;
    *) [ "$(sed -n 2p "$lnew/XQTM.ini")" = "$expected" ] \
           || fail "$steps: the new folder's settings are $(cat "$lnew/XQTM.ini")" ;;
    esac
    if [ "$said" = yes ]; then
        [ "$(wc -l <"$tmp/out")" = 1 ] && grep -q "^Copied XQTM.ini again from $lold" "$tmp/out" \
            || fail "$steps: said $(cat "$tmp/out")"
    else
        [ ! -s "$tmp/out" ] || fail "$steps: said $(cat "$tmp/out")"
    fi
    # Once more: nothing changes.
    save "$lnew" "$tmp/lnew.state"
    "$script" "$lold" "$lnew" "$tmp/later/programs" >"$tmp/out"
    same "$lnew" "$tmp/lnew.state" && [ ! -s "$tmp/out" ] \
        || fail "$steps: a further run said $(cat "$tmp/out") or changed the new folder"
done <<EOF
saved=2 run|saved=2|yes
run|saved=1|no
edit saved=2 run|user=1|no
remove saved=2 run|-|no
saved=2 run saved=3 run|saved=3|yes
saved=2 run edit saved=3 run|user=1|no
EOF

# Folder paths with any byte: ";", at which CMake's lists split names, a newline, one at the end,
# a backslash, a leading dash. The new folder's own ダブルクリック/ keeps its mode; one made for the
# copy is private.
paths=('semi;colon' $'new\nline' $'end\n' 'back\slash' '-dash')
own_modes=(- 750 - 750 -)
for i in "${!paths[@]}"; do
    pold="$tmp/paths/${paths[i]}/dist/XQTimer"
    pnew="$tmp/paths/${paths[i]}/XQTimer"
    mkdir -p "$pold/ダブルクリック" "$pnew"
    echo "old build of XQTM" >"$pold/XQTM"
    echo "the settings" >"$pold/XQTM.ini"
    echo "a file" >"$pold/ダブルクリック/a;b.txt"
    echo "new build of XQTM" >"$pnew/XQTM"
    if [ "${own_modes[i]}" != - ]; then mkdir -m "${own_modes[i]}" "$pnew/ダブルクリック"; fi
    printf '%s\0' XQTM >"$tmp/paths/programs"
    "$script" "$pold" "$pnew" "$tmp/paths/programs" >"$tmp/out" 2>&1 \
        || fail "$(q "${paths[i]}"): $(cat "$tmp/out")"
    grep -q "^Copied 2 files of yours" "$tmp/out" || fail "$(q "${paths[i]}"): said $(cat "$tmp/out")"
    arrived XQTM.ini "$pold" "$pnew"
    arrived 'ダブルクリック/a;b.txt' "$pold" "$pnew"
    [ "$(cat "$pnew/XQTM")" = "new build of XQTM" ] || fail "$(q "${paths[i]}"): copied the program"
    mode=${own_modes[i]/-/700}
    [ "$(stat -c %a "$pnew/ダブルクリック")" = "$mode" ] \
        || fail "$(q "${paths[i]}"): ダブルクリック/ has mode $(stat -c %a "$pnew/ダブルクリック"), not $mode"
done
echo PASS
