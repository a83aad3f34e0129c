#!/usr/bin/env bash
# Brings the user's own files from the program folder that an older ./start.sh installed in the
# clone (dist/XQTimer) into the program folder that ./start.sh installs now:
#   scripts/move-dist.sh OLD_FOLDER NEW_FOLDER PROGRAM_FILES
# PROGRAM_FILES lists the files of the program just installed into NEW_FOLDER by their names
# relative to it, each ended by a NUL byte, as `find -printf '%P\0'` writes them; these are the
# program's own and are not copied. Every other file below OLD_FOLDER (the settings, the message,
# the sound, the files in ダブルクリック/ and its subfolders, anything else) is copied with its mode
# and times, unless NEW_FOLDER already has something under that name: that is never replaced,
# whatever it holds, and the file stays only in OLD_FOLDER. Names are carried as bytes.
#
# Each file is copied under a temporary name in NEW_FOLDER and renamed once complete, so a failure
# to write (no space left, no permission) leaves no part of a file under its final name; the script
# then stops with a message and exit code 1, and the next run copies what is still missing.
# A file that cannot be read, or a folder that cannot be listed, stays in OLD_FOLDER and is named in
# the line; everything else is copied. OLD_FOLDER is only read.
#
# NEW_FOLDER/.copied-from-dist records OLD_FOLDER's path once it is copied, with the names that
# could not be read and the checksum of the XQTM.ini copied. Later runs try only those names again,
# each until it is copied, so a file the user has since removed from NEW_FOLDER does not come
# back. They also bring a newer XQTM.ini, saved by a program still run from OLD_FOLDER, as long as
# NEW_FOLDER's copy is the one copied: once that copy has changed, it is never replaced.
# While a program from OLD_FOLDER runs, the script says so and waits for it to end: it saves its
# settings when it quits.
#
# A ダブルクリック/ made in NEW_FOLDER has mode 0700, as the program makes it; one NEW_FOLDER has
# keeps its mode. Prints one line saying what was copied; nothing when OLD_FOLDER does not exist or
# there is nothing left to copy.
set -euo pipefail
export LC_ALL=C

fail() { echo "move-dist.sh: $*" >&2; exit 1; }
[ $# -eq 3 ] || { echo "usage: move-dist.sh OLD_FOLDER NEW_FOLDER PROGRAM_FILES" >&2; exit 2; }
old_arg=$1
new_arg=$2
program_files=$3

# True when the text holds a control character: C0, DEL, or C1 written as UTF-8.
has_control() { [[ $1 == *[[:cntrl:]]* || $1 == *$'\xc2'[$'\x80'-$'\x9f']* ]]; }
# A name as a message shows it: as it is, or quoted when a control character would garble the line.
shown() {
    if has_control "$1"; then printf '%q' "$1"; else printf '%s' "$1"; fi
}
# The reason at the end of a tool's message ("cp: error writing 'x': No space left on device").
reason() { printf '%s' "${1##*: }"; }
# Sets the variable $1 to the path of the folder $2 as "pwd $3" gives it (-P: with its symbolic
# links resolved); the "." keeps the newlines that end a name, which $(...) would strip.
path_of() {
    local p
    p=$(cd -- "$2" 2>/dev/null && pwd "$3" && echo .) || return 1
    printf -v "$1" '%s' "${p%$'\n.'}"
}
files() { if [ "$1" -eq 1 ]; then echo "1 file"; else echo "$1 files"; fi; }

[ -d "$old_arg" ] || exit 0
{ [ -f "$program_files" ] && [ -r "$program_files" ]; } \
    || fail "cannot read the list of the program's files $(shown "$program_files")"
declare old new
path_of new "$new_arg" -P || fail "cannot enter $(shown "$new_arg")"
if ! path_of old "$old_arg" -P || [ ! -r "$old" ]; then
    echo "Cannot read $(shown "$old_arg"), so no file of yours was copied from it;" \
         "the next run tries again."
    exit 0
fi
[ "$old" != "$new" ] || exit 0

# What the marker holds about OLD_FOLDER: whether it was copied, the names left unread, the
# checksum of the XQTM.ini copied. It is a list of NUL-ended fields: each old folder's absolute
# path, followed by its "unread NAME" and "XQTM.ini CHECKSUM" fields.
marker=$new/.copied-from-dist
others=()
copied_before=false
unread=()
settings_sum=""
if [ -f "$marker" ]; then
    mine=false
    while IFS= read -r -d '' field || [ -n "$field" ]; do
        if [[ $field == /* ]]; then
            mine=false
            if [ "$field" = "$old" ]; then mine=true; copied_before=true; continue; fi
        fi
        if ! $mine; then
            others+=("$field")
        elif [[ $field == "unread "* ]]; then
            unread+=("${field#unread }")
        elif [[ $field == "XQTM.ini "* ]]; then
            settings_sum=${field#XQTM.ini }
        fi
    done <"$marker"
fi
sum() { local s; s=$({ sha256sum <"$1"; } 2>/dev/null) || return 1; printf '%s' "${s%% *}"; }
# A copy of XQTM.ini that has changed since it was copied, or gone, is the user's: it is left
# alone for good.
ini_old=$old/XQTM.ini
ini_new=$new/XQTM.ini
recorded=$settings_sum
if [ -n "$settings_sum" ] && { [ -L "$ini_new" ] || [ ! -f "$ini_new" ] \
                               || [ "$(sum "$ini_new")" != "$settings_sum" ]; }; then
    settings_sum=""
fi
if $copied_before && [ ${#unread[@]} -eq 0 ] && [ -z "$recorded" ]; then exit 0; fi

# The program's own files, by their names below NEW_FOLDER.
declare -A own=()
present=false
while IFS= read -r -d '' name || [ -n "$name" ]; do
    [ -n "$name" ] || continue
    own[$name]=1
    if [ -e "$new/$name" ] || [ -L "$new/$name" ]; then present=true; fi
done <"$program_files"
$present || fail "the list $(shown "$program_files") names no file in $(shown "$new_arg")"

# The list of what to copy and the marker's new text are kept apart; each file is copied into a
# folder of NEW_FOLDER, made once something is to be written, and renamed from there.
work=$(mktemp -d)
stage=""
staging() {
    [ -z "$stage" ] || return 0
    stage=$(mktemp -d -- "$new/.copying.XXXXXX" 2>&1) \
        || fail "cannot write in $(shown "$new_arg"): $(reason "$stage")"
}
# The folders below NEW_FOLDER that a later run writes in: those it opened for writing, with the
# modes they get back, and those that get back the times of OLD_FOLDER's.
declare -A entered=() opened=() retimed=()
restore() {
    local name
    for name in "${!opened[@]}"; do chmod -- "${opened[$name]}" "$new/$name" 2>/dev/null || true; done
    for name in "${!retimed[@]}"; do touch -r "$old/$name" -- "$new/$name" 2>/dev/null || true; done
    rm -rf -- "$work" ${stage:+"$stage"}
}
trap restore EXIT

# The processes that run a program from OLD_FOLDER, as "/proc/PID PROGRAM", NUL-ended. The path
# is a pattern for -lname, its pattern characters escaped.
running() {
    local p=$old
    p=${p//\\/\\\\}; p=${p//\*/\\*}; p=${p//\?/\\?}; p=${p//\[/\\[}
    find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$p/*" -printf '%h %l\0' 2>/dev/null || true
}
said=false
while ! $copied_before || [ ${#unread[@]} -gt 0 ] || [ -n "$settings_sum" ]; do
    mapfile -d '' programs < <(running)
    [ ${#programs[@]} -gt 0 ] || break
    if ! $said; then
        pid=${programs[0]%% *}
        program=${programs[0]#* }
        program=$old_arg/${program#"$old"/}
        echo "A program from $(shown "$old_arg") is still running ($(shown "${program% (deleted)}")," \
             "process ${pid#/proc/}); waiting for it to end before copying your files from there:" \
             "quit it to go on, or press Ctrl+C to stop."
        said=true
    fi
    sleep 1
done

# Everything to copy, listed before anything is written: each entry's type and name, each folder
# before what it holds. A folder that cannot be listed or entered is of type u, without what it
# holds. NEW_FOLDER itself is left out should it lie inside OLD_FOLDER. The first time, that is
# everything below OLD_FOLDER; later, the names that could not be read before.
if $copied_before; then
    starts=()
    for name in "${unread[@]}"; do
        if [ -e "$old/$name" ] || [ -L "$old/$name" ]; then starts+=("./$name"); fi
    done
else
    starts=(. -mindepth 1)
fi
: >"$work/list"
if [ ${#starts[@]} -gt 0 ]; then
    msg=$(cd -- "$old" && find "${starts[@]}" \( -samefile "$new" -prune \) \
              -o \( -type d ! \( -readable -executable \) -printf 'u %p\0' -prune \) \
              -o -printf '%y %p\0' 2>&1 >"$work/list") \
        || fail "cannot read $(shown "$old_arg"): $(reason "$msg")"
fi

# A later run writes in folders that an earlier one made, as OLD_FOLDER's: one whose mode forbids
# writing is opened for the file and gets its mode back, and one that still has the time of
# OLD_FOLDER's keeps it. The folder holding the name $1 is entered; NEW_FOLDER itself needs neither.
enter() {
    local name
    $copied_before && [[ $1 == */* ]] || return 0
    name=${1%/*}
    [ -z "${entered[$name]+x}" ] || return 0
    entered[$name]=1
    if [ "$(stat -c %y -- "$new/$name")" = "$(stat -c %y -- "$old/$name" 2>/dev/null)" ]; then
        retimed[$name]=1
    fi
    if [ ! -w "$new/$name" ] && [ -O "$new/$name" ]; then
        opened[$name]=$(stat -c %a -- "$new/$name")
        chmod u+w -- "$new/$name"
    fi
}
copied=0
kept=()
made=()
unread_now=()
while IFS= read -r -d '' entry; do
    type=${entry%% *}
    name=${entry#* ./}
    from=$old/$name
    to=$new/$name
    if [ "$type" = u ]; then
        unread_now+=("$name")
        continue
    fi
    if [ "$type" = d ]; then
        # A folder the new place already has takes the files in; one whose name is taken by a
        # file there cannot, and the files below it are kept back as taken names.
        if [ -d "$to" ] || [ -e "$to" ] || [ -L "$to" ] || [ ! -d "${to%/*}" ]; then continue; fi
        staging
        enter "$name"
        msg=$(mkdir -- "$to" 2>&1) || fail "cannot make $(shown "$new_arg/$name"): $(reason "$msg")"
        made+=("$name")
        continue
    fi
    [ -z "${own[$name]+x}" ] || continue
    if [ -e "$to" ] || [ -L "$to" ] || [ ! -d "${to%/*}" ]; then
        kept+=("$name")
        continue
    fi
    # A file that cannot be read is left where it is; so is one whose reading fails.
    if [ "$type" = f ] && [ ! -r "$from" ]; then
        unread_now+=("$name")
        continue
    fi
    # -R copies a link as a link and a named pipe as a pipe, without reading from it.
    staging
    if ! msg=$(cp -R -P -- "$from" "$stage/file" 2>&1); then
        rm -f -- "$stage/file"
        if [ "$type" = f ] && ! cat -- "$from" >/dev/null 2>&1; then
            unread_now+=("$name")
            continue
        fi
        fail "cannot copy $(shown "$old_arg/$name") to $(shown "$new_arg"): $(reason "$msg")"
    fi
    if [ "$type" != l ]; then chmod --reference="$from" -- "$stage/file" 2>/dev/null || true; fi
    touch -h -r "$from" -- "$stage/file" 2>/dev/null || true
    enter "$name"
    msg=$(mv -n -T -- "$stage/file" "$to" 2>&1) || true
    if [ -e "$stage/file" ] || [ -L "$stage/file" ]; then
        if [ -e "$to" ] || [ -L "$to" ]; then
            kept+=("$name")
            rm -f -- "$stage/file"
            continue
        fi
        fail "cannot copy $(shown "$old_arg/$name") to $(shown "$new_arg"): $(reason "$msg")"
    fi
    if [ "$name" = XQTM.ini ] && [ "$type" = f ]; then settings_sum=$(sum "$to") || settings_sum=""; fi
    copied=$((copied + 1))
done <"$work/list"

# The folders made here take their modes and times last, innermost first: adding their files
# changed the times, and a read-only folder had to stay writable until then. ダブルクリック/ is
# private, as the program makes it.
for ((i = ${#made[@]} - 1; i >= 0; i--)); do
    if [ "${made[i]}" = ダブルクリック ]; then
        chmod 0700 -- "$new/${made[i]}"
    else
        chmod --reference="$old/${made[i]}" -- "$new/${made[i]}" 2>/dev/null || true
    fi
    touch -r "$old/${made[i]}" -- "$new/${made[i]}" 2>/dev/null || true
done

# A later XQTM.ini from OLD_FOLDER replaces NEW_FOLDER's copy while that is the one copied,
# checked again now and once more just before.
resaved=false
if $copied_before && [ -n "$settings_sum" ]; then
    if [ -L "$ini_new" ] || [ ! -f "$ini_new" ] || [ "$(sum "$ini_new")" != "$settings_sum" ]; then
        settings_sum=""
    elif [ -f "$ini_old" ] && [ ! -L "$ini_old" ] && later=$(sum "$ini_old") \
        && [ "$later" != "$settings_sum" ]; then
        staging
        msg=$(cp -P -- "$ini_old" "$stage/settings" 2>&1) \
            || fail "cannot copy $(shown "$old_arg/XQTM.ini") to $(shown "$new_arg"): $(reason "$msg")"
        chmod --reference="$ini_old" -- "$stage/settings" 2>/dev/null || true
        touch -r "$ini_old" -- "$stage/settings" 2>/dev/null || true
        later=$(sum "$stage/settings")
        if [ "$(sum "$ini_new")" = "$settings_sum" ]; then
            msg=$(mv -f -T -- "$stage/settings" "$ini_new" 2>&1) \
                || fail "cannot replace $(shown "$new_arg/XQTM.ini"): $(reason "$msg")"
            settings_sum=$later
            resaved=true
        else
            settings_sum=""
        fi
    fi
fi

# The marker, rewritten only when what it says changes.
{
    if [ ${#others[@]} -gt 0 ]; then printf '%s\0' "${others[@]}"; fi
    printf '%s\0' "$old"
    if [ ${#unread_now[@]} -gt 0 ]; then printf 'unread %s\0' "${unread_now[@]}"; fi
    if [ -n "$settings_sum" ]; then printf 'XQTM.ini %s\0' "$settings_sum"; fi
} >"$work/marker"
if ! cmp -s -- "$work/marker" "$marker"; then
    staging
    msg=$(cp -- "$work/marker" "$stage/marker" 2>&1 && mv -f -T -- "$stage/marker" "$marker" 2>&1) \
        || fail "cannot write $(shown "$marker"): $(reason "$msg")"
fi

# The names given, in byte order, shown and separated by commas, a folder's ending in a slash.
names() {
    local n out="" sorted
    mapfile -d '' sorted < <(printf '%s\0' "$@" | sort -z)
    for n in "${sorted[@]}"; do
        out+=$(shown "$n")
        if [ -d "$old/$n" ] && [ ! -L "$old/$n" ]; then out+=/; fi
        out+=", "
    done
    printf '%s' "${out%, }"
}
pieces=()
if ! $copied_before; then
    if [ "$copied" -gt 0 ]; then
        pieces+=("Copied $(files "$copied") of yours from $(shown "$old_arg") to $(shown "$new_arg")")
    else
        pieces+=("Found no files of yours in $(shown "$old_arg") to copy to $(shown "$new_arg")")
    fi
    pieces[0]+=", where the program lives now"
elif [ "$copied" -gt 0 ]; then
    pieces+=("Copied $(files "$copied") of yours from $(shown "$old_arg") to $(shown "$new_arg")\
 that could not be read before")
fi
if [ ${#kept[@]} -gt 0 ]; then
    pieces+=("left out $(files ${#kept[@]}) whose name it already has ($(names "${kept[@]}"))")
fi
if [ ${#unread_now[@]} -gt 0 ]; then
    still=""
    if $copied_before; then still="still "; fi
    pieces+=("${still}cannot read $(names "${unread_now[@]}"): left in $(shown "$old_arg"), to be\
 copied at a later start once it can be read")
fi
if ! $copied_before && [ ${#unread_now[@]} -eq 0 ]; then
    pieces+=("$(shown "$old_arg") is left in place and no longer used")
elif ! $copied_before; then
    pieces+=("$(shown "$old_arg") is left in place")
fi
if [ ${#pieces[@]} -gt 0 ]; then
    line=${pieces[0]}
    for piece in "${pieces[@]:1}"; do line+="; $piece"; done
    # The line begins with a capital, whichever piece comes first.
    echo "${line^}."
fi
if $resaved; then
    echo "Copied XQTM.ini again from $(shown "$old_arg") to $(shown "$new_arg"): a program there" \
         "saved its settings after they were copied, and the copy was unchanged."
fi
