#!/usr/bin/env bash
# Brings the user's own files from the program folder that an older ./start.sh installed in the
# clone (dist/XQTimer) into the program folder that ./start.sh installs now:
#   scripts/move-dist.sh OLD_FOLDER NEW_FOLDER MANIFEST
# MANIFEST is the install_manifest.txt of the install just made into NEW_FOLDER; the files it
# names are the program's own and are not copied. Every other file below OLD_FOLDER (the settings,
# the message, the sound, the files in ダブルクリック/ and its subfolders, anything else) is copied
# with its mode and times, unless NEW_FOLDER already has something under that name: that is never
# replaced, whatever it holds, and the file stays only in OLD_FOLDER. Names are carried as bytes.
#
# Each file is copied under a temporary name in NEW_FOLDER and renamed once complete, so a failure
# (no space left, no permission) leaves no part of a file under its final name; the script then
# stops with a message and exit code 1, and the next run copies what is still missing.
# OLD_FOLDER is only read. Once everything is copied, NEW_FOLDER/.copied-from-dist records
# OLD_FOLDER's path: later runs leave NEW_FOLDER alone, so a file the user has since removed from it
# does not come back. Prints one line saying what was copied; nothing when OLD_FOLDER does not exist
# or was copied before.
set -euo pipefail
export LC_ALL=C

fail() { echo "move-dist.sh: $*" >&2; exit 1; }
[ $# -eq 3 ] || { echo "usage: move-dist.sh OLD_FOLDER NEW_FOLDER MANIFEST" >&2; exit 2; }
old_arg=$1
new_arg=$2
manifest=$3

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
    p=$(cd -- "$2" && pwd "$3" && echo .) || return 1
    printf -v "$1" '%s' "${p%$'\n.'}"
}

[ -d "$old_arg" ] || exit 0
[ -r "$manifest" ] || fail "cannot read the install manifest $(shown "$manifest")"
msg=$(mkdir -p -- "$new_arg" 2>&1) || fail "cannot make $(shown "$new_arg"): $(reason "$msg")"
declare old new logical
path_of old "$old_arg" -P || fail "cannot enter $(shown "$old_arg")"
path_of new "$new_arg" -P || fail "cannot enter $(shown "$new_arg")"
[ "$old" != "$new" ] || exit 0

marker=$new/.copied-from-dist
if [ -f "$marker" ]; then
    while IFS= read -r -d '' done_folder; do
        [ "$done_folder" != "$old" ] || exit 0
    done <"$marker"
fi

# A relative name without the "." and empty steps that an install path can hold ("./XQTM").
tidy() {
    local n=/$1/
    while [[ $n == *//* || $n == */./* ]]; do n=${n//\/\//\/}; n=${n//\/.\//\/}; done
    n=${n#/}
    printf '%s' "${n%/}"
}
# The program's own files, by their names below the install prefix. The manifest names them under
# the prefix as it was given, which may differ from the resolved path.
path_of logical "$new_arg" -L
declare -A own=()
while IFS= read -r line || [ -n "$line" ]; do
    for prefix in "${new_arg%/}/" "$logical/" "$new/"; do
        if [[ $line == "$prefix"* ]]; then
            name=$(tidy "${line#"$prefix"}")
            [ -z "$name" ] || own[$name]=1
            break
        fi
    done
done <"$manifest"
[ ${#own[@]} -gt 0 ] \
    || fail "the install manifest $(shown "$manifest") names no file in $(shown "$new_arg")"

tmp=$(mktemp -d -- "$new/.copying.XXXXXX" 2>&1) \
    || fail "cannot write in $(shown "$new_arg"): $(reason "$tmp")"
trap 'rm -rf -- "$tmp"' EXIT

# Everything below OLD_FOLDER, each folder before what it holds, listed before anything is written.
# NEW_FOLDER itself is left out should it lie inside OLD_FOLDER.
msg=$(find "$old" -mindepth 1 \( -samefile "$new" -prune \) -o -printf '%y %P\0' \
           2>&1 >"$tmp/list") \
    || fail "cannot read $(shown "$old_arg"): $(reason "$msg")"

copied=0
kept=()
made=()
while IFS= read -r -d '' entry; do
    type=${entry%% *}
    name=${entry#* }
    from=$old/$name
    to=$new/$name
    if [ "$type" = d ]; then
        # A folder the new place already has takes the files in; one whose name is taken by a
        # file there cannot, and the files below it are kept back as taken names.
        if [ -d "$to" ] || [ -e "$to" ] || [ -L "$to" ] || [ ! -d "${to%/*}" ]; then continue; fi
        msg=$(mkdir -- "$to" 2>&1) || fail "cannot make $(shown "$new_arg/$name"): $(reason "$msg")"
        made+=("$name")
        continue
    fi
    [ -z "${own[$name]+x}" ] || continue
    if [ -e "$to" ] || [ -L "$to" ] || [ ! -d "${to%/*}" ]; then
        kept+=("$name")
        continue
    fi
    # -R copies a link as a link and a named pipe as a pipe, without reading from it.
    msg=$(cp -R -P -- "$from" "$tmp/file" 2>&1) \
        || fail "cannot copy $(shown "$old_arg/$name") to $(shown "$new_arg"): $(reason "$msg")"
    if [ "$type" != l ]; then chmod --reference="$from" -- "$tmp/file" 2>/dev/null || true; fi
    touch -h -r "$from" -- "$tmp/file" 2>/dev/null || true
    msg=$(mv -n -T -- "$tmp/file" "$to" 2>&1) || true
    if [ -e "$tmp/file" ] || [ -L "$tmp/file" ]; then
        if [ -e "$to" ] || [ -L "$to" ]; then
            kept+=("$name")
            rm -f -- "$tmp/file"
            continue
        fi
        fail "cannot copy $(shown "$old_arg/$name") to $(shown "$new_arg"): $(reason "$msg")"
    fi
    copied=$((copied + 1))
done <"$tmp/list"

# The folders made here take their modes and times last, innermost first: adding their files
# changed the times, and a read-only folder had to stay writable until then.
for ((i = ${#made[@]} - 1; i >= 0; i--)); do
    chmod --reference="$old/${made[i]}" -- "$new/${made[i]}" 2>/dev/null || true
    touch -r "$old/${made[i]}" -- "$new/${made[i]}" 2>/dev/null || true
done

msg=$({ if [ -f "$marker" ]; then cat -- "$marker"; fi; printf '%s\0' "$old"; } \
          2>&1 >"$tmp/marker" \
      && mv -f -T -- "$tmp/marker" "$marker" 2>&1) \
    || fail "cannot write $(shown "$marker"): $(reason "$msg")"

files() { if [ "$1" -eq 1 ]; then echo "1 file"; else echo "$1 files"; fi; }
if [ "$copied" -gt 0 ]; then
    line="Copied $(files "$copied") of yours from $(shown "$old_arg") to $(shown "$new_arg")"
else
    line="Found no files of yours in $(shown "$old_arg") to copy to $(shown "$new_arg")"
fi
line+=", where the program lives now"
if [ ${#kept[@]} -gt 0 ]; then
    names=$(for k in "${kept[@]}"; do shown "$k"; printf ', '; done)
    line+="; left out $(files ${#kept[@]}) whose name it already has (${names%, })"
fi
echo "$line; $(shown "$old_arg") is left in place and no longer used."
