#!/usr/bin/env bash
# The menu entry, login entry and icons that scripts/register.sh adds for a program folder whose
# path needs quoting, under data and config folders whose names hold blanks, a tab and a newline:
# both entries pass desktop-file-validate, their Exec lines start exactly that program, each action
# of the menu entry starts it with that action's own arguments, a folder that no launcher can start
# from or a source entry with an Exec line that does not start XQTM is refused with a message and
# adds nothing, a second run changes nothing, starting at login is turned on and off on request,
# the files of the older name xqtm go (an old login entry keeps login start on), and --unregister
# removes exactly what was added, under either name, and nothing the user had.
# Without a folder it registers the XQ Timer folder of the data home, ignoring relative XDG paths.
set -euo pipefail
script=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

folder="$tmp/my \"XQ\" \$HOME \\ \`x\`"
mkdir -p "$folder"
# A stand-in program that records how it was started: its path, argument count and arguments.
printf '#!/bin/sh\nprintf "%%s\\n" "$0" "$#" "$@" >"%s/started"\n' "$tmp" >"$folder/XQTM"
chmod +x "$folder/XQTM"

# What the desktop entry starts when a desktop launches it: the stand-in's $0 and arguments.
launched() {
    rm -f "$tmp/started"
    gio launch "$1" </dev/null
    for _ in $(seq 600); do [ -s "$tmp/started" ] && break; sleep 0.1; done
    cat "$tmp/started"
}

export XDG_DATA_HOME="$tmp/ my data"$'\t'"home"$'\n'"x "
export XDG_CONFIG_HOME="$tmp/my config"$'\n'" home "
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_DATA_HOME/icons/hicolor/48x48/apps" \
         "$XDG_CONFIG_HOME/autostart"
touch "$XDG_DATA_HOME/applications/other.desktop" "$XDG_DATA_HOME/icons/hicolor/48x48/apps/other.png" \
      "$XDG_CONFIG_HOME/autostart/other.desktop"
snapshot() { (cd "$XDG_DATA_HOME" && find . | sort; cd "$XDG_CONFIG_HOME" && find . | sort); }
before=$(snapshot)

# A folder whose path the menu cannot start from is refused and adds nothing.
mkdir "$tmp/100%"
cp "$folder/XQTM" "$tmp/100%/XQTM"
if "$script" "$tmp/100%" 2>/dev/null; then fail "a folder with % was registered"; fi
[ "$(snapshot)" = "$before" ] || fail "the refused folder added files"

# So is one with a control character, with a message that names the reason. "end" is where a
# trailing newline, once cut off, would lead.
mkdir "$tmp/end"
cp "$folder/XQTM" "$tmp/end/XQTM"
for name in $'new\nline' $'end\n' $'tab\tbed' $'bell\a' $'del\x7f' $'next\xc2\x85line'; do
    mkdir "$tmp/$name"
    cp "$folder/XQTM" "$tmp/$name/XQTM"
    if "$script" "$tmp/$name" 2>"$tmp/error"; then
        fail "registered $(printf '%q' "$name")"
    fi
    grep -q "control character" "$tmp/error" || fail "$(printf '%q' "$name"): $(cat "$tmp/error")"
    [ "$(snapshot)" = "$before" ] || fail "the refused folder $(printf '%q' "$name") added files"
done

# A source entry with an Exec line that does not start XQTM is refused and adds nothing: the
# script, copied beside such an entry, has no program path to put in its place.
id=io.github.xqtimer.XQTimer
tree="$tmp/tree"
mkdir -p "$tree/scripts" "$tree/resources"
cp "$script" "$(dirname "$script")/home.sh" "$tree/scripts/"
for line in 'Exec=xqtm --open-folder' 'Exec=XQTMS --open-folder' 'Exec=/opt/XQTM --open-folder'; do
    sed "s|^Exec=XQTM --open-folder\$|$line|" "${script%/*}/../resources/$id.desktop" \
        >"$tree/resources/$id.desktop"
    grep -qxF "$line" "$tree/resources/$id.desktop" || fail "no line $line in the copied entry"
    if "$tree/scripts/register.sh" "$folder" 2>"$tmp/error"; then fail "registered with $line"; fi
    grep -qF "$line" "$tmp/error" || fail "$line: $(cat "$tmp/error")"
    [ "$(snapshot)" = "$before" ] || fail "the entry with $line added files"
done

# The files an older version wrote under the name xqtm, which registering replaces.
old_files=("$XDG_DATA_HOME/applications/xqtm.desktop"
           "$XDG_DATA_HOME/icons/hicolor/scalable/apps/xqtm.svg")
for size in 16x16 24x24 32x32 48x48 256x256; do
    old_files+=("$XDG_DATA_HOME/icons/hicolor/$size/apps/xqtm.png")
done
make_old() {
    for f in "${old_files[@]}" "$@"; do mkdir -p "$(dirname "$f")"; echo old >"$f"; done
}
no_old() {
    for f in "${old_files[@]}" "$XDG_CONFIG_HOME/autostart/xqtm.desktop"; do
        [ ! -e "$f" ] || fail "$1 left $f"
    done
}
make_old

"$script" "$folder"
entry="$XDG_DATA_HOME/applications/$id.desktop"
autostart="$XDG_CONFIG_HOME/autostart/$id.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
[ ! -e "$autostart" ] || fail "starts at login without --autostart"
no_old "registering"
first=$(cd "$XDG_DATA_HOME" && find . -type f -exec md5sum {} + | sort)

for key in 'Name=XQ Timer' 'Name\[ja\]=ＸＱタイマー' "Icon=$id" 'Categories=Utility;Clock;' \
           'StartupWMClass=XQTM'; do
    grep -qx "$key" "$entry" || fail "no line $key"
done
for size in 16x16 24x24 32x32 48x48 256x256; do
    [ -s "$XDG_DATA_HOME/icons/hicolor/$size/apps/$id.png" ] || fail "no $size icon"
done
[ -s "$XDG_DATA_HOME/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"

# The main Exec line, launched as a desktop would launch it.
[ "$(launched "$entry")" = "$folder/XQTM"$'\n'0 ] || fail "started as: $(cat "$tmp/started")"

# The actions: each one's names, and its Exec line launched in an entry of its own, which must
# start the same program with that action's own arguments. The entry lists exactly these actions.
# id | Name | Name[ja] | the arguments, split at blanks
actions='open-folder|Open the XQ Timer folder|ＸＱタイマーのフォルダーを開く|--open-folder
countdown-3-minutes|Start a 3-minute countdown|３分のカウントダウンを始める|--after 3:00
reset|Reset|やり直し|--reset'
listed=$(sed -n 's/^Actions=//p' "$entry" | tr ';' '\n' | sed '/^$/d' | sort)
[ "$listed" = "$(cut -d'|' -f1 <<<"$actions" | sort)" ] \
    || fail "the entry lists the actions $listed"
while IFS='|' read -r action name name_ja args; do
    section=$(awk -v head="[Desktop Action $action]" '/^\[/ { on = ($0 == head); next } on' \
        "$entry")
    for key in "Name=$name" "Name[ja]=$name_ja"; do
        grep -qxF "$key" <<<"$section" || fail "action $action: no line $key"
    done
    exec_line=$(sed -n 's/^Exec=//p' <<<"$section")
    printf '[Desktop Entry]\nType=Application\nName=action\nExec=%s\n' "$exec_line" \
        >"$tmp/action.desktop"
    read -ra words <<<"$args"
    expected=$(printf '%s\n' "$folder/XQTM" "${#words[@]}" "${words[@]}")
    [ "$(launched "$tmp/action.desktop")" = "$expected" ] \
        || fail "action $action started: $(cat "$tmp/started")"
done <<<"$actions"

"$script" "$folder"
second=$(cd "$XDG_DATA_HOME" && find . -type f -exec md5sum {} + | sort)
[ "$first" = "$second" ] || fail "a second run changed the files: $second"
[ "$(cd "$XDG_DATA_HOME" && grep -rl '^StartupWMClass=XQTM' . | wc -l)" = 1 ] || fail "more than one entry"

# Starting at login: an entry of its own that starts exactly the same program, and only that.
"$script" --autostart "$folder"
desktop-file-validate "$autostart" || fail "desktop-file-validate of the login entry"
[ "$(launched "$autostart")" = "$folder/XQTM"$'\n'0 ] || fail "at login started as: $(cat "$tmp/started")"
! grep -q -e '^Actions=' -e '^\[Desktop Action' "$autostart" || fail "the login entry has actions"
[ "$(cd "$XDG_DATA_HOME" && find . -type f -exec md5sum {} + | sort)" = "$first" ] \
    || fail "--autostart changed the menu entry"
at_login=$(md5sum <"$autostart")
"$script" "$folder"
[ -f "$autostart" ] && [ "$(md5sum <"$autostart")" = "$at_login" ] \
    || fail "registering again turned starting at login off or changed it"
"$script" --no-autostart
[ ! -e "$autostart" ] || fail "--no-autostart left the login entry"
[ -f "$entry" ] && [ -f "$XDG_CONFIG_HOME/autostart/other.desktop" ] \
    || fail "--no-autostart removed more than the login entry"
# A login entry of an older version keeps starting at login on, under the new name.
make_old "$XDG_CONFIG_HOME/autostart/xqtm.desktop"
"$script" "$folder"
no_old "registering over an old login entry"
[ "$(launched "$autostart")" = "$folder/XQTM"$'\n'0 ] \
    || fail "the old login entry became: $(cat "$tmp/started")"

make_old "$XDG_CONFIG_HOME/autostart/xqtm.desktop"
"$script" --unregister
no_old "--unregister"
after=$(cd "$XDG_DATA_HOME" && find . -type f | sort; cd "$XDG_CONFIG_HOME" && find . -type f | sort)
[ "$after" = "$(printf '%s\n' "$before" | grep -x '\./.*\.\(desktop\|png\)')" ] \
    || fail "left after --unregister: $after"
[ -f "$XDG_DATA_HOME/applications/other.desktop" ] || fail "removed the user's entry"

# --autostart alone registers the XQ Timer folder of the data home. XDG_DATA_HOME and
# XDG_CONFIG_HOME count only when absolute: relative ones are ignored, though the working folder
# holds a program under them.
home="$tmp/home"
work="$tmp/work"
mkdir -p "$work/rel-data/XQTimer" "$home/.local/share/XQTimer" "$tmp/abs-data/XQTimer"
for f in "$work/rel-data/XQTimer" "$home/.local/share/XQTimer" "$tmp/abs-data/XQTimer"; do
    cp "$folder/XQTM" "$f/XQTM"
done
# data home | config home | the folder registered | the folder of the login entry
while IFS='|' read -r data config expected login; do
    rm -rf "$home/.config" "$tmp/abs-config"
    (cd "$work" && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME ${data:+XDG_DATA_HOME=$data} \
        ${config:+XDG_CONFIG_HOME=$config} HOME="$home" "$script" --autostart)
    [ "$(launched "$login/autostart/$id.desktop")" = "$expected/XQTM"$'\n'0 ] \
        || fail "data home '$data', config home '$config': started $(cat "$tmp/started")"
    [ ! -e "$work/rel-data/applications" ] && [ ! -e "$work/rel-config" ] \
        || fail "data home '$data', config home '$config': wrote under the working folder"
done <<EOF
||$home/.local/share/XQTimer|$home/.config
rel-data|rel-config|$home/.local/share/XQTimer|$home/.config
$tmp/abs-data|$tmp/abs-config|$tmp/abs-data/XQTimer|$tmp/abs-config
EOF

# The data and config homes, when missing, are made private (mode 0700) with each missing folder
# above them, while a folder that exists keeps its mode and those below the homes get the usual
# modes. Without HOME, or with an empty one, the home is the account's in the password database,
# here a stand-in that knows only the current user.
account="$tmp/account home"
other_home="$tmp/other home"
mkdir -p "$tmp/bin" "$account" "$other_home" "$tmp/x"
printf '#!/bin/sh\n[ "$1 $2" = "passwd %s" ] || exit 2\necho "user:x:%s:%s::%s:/bin/sh"\n' \
    "$(id -u)" "$(id -u)" "$(id -g)" "$account" >"$tmp/bin/getent"
chmod +x "$tmp/bin/getent"
chmod 751 "$account" "$other_home"
chmod 750 "$tmp/x"
# HOME (unset: -) | XDG_DATA_HOME | XDG_CONFIG_HOME | data home | config home | the folders that
# exist above them
while IFS='|' read -r home_var data config data_home config_home data_above config_above; do
    rm -rf "$account/.local" "$account/.config" "$other_home/.config" "$tmp/x/deep"
    if [ "$home_var" = - ]; then unset_home=(-u HOME); else unset_home=(HOME="$home_var"); fi
    case="HOME '$home_var', data home '$data'"
    (umask 022 && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME "${unset_home[@]}" PATH="$tmp/bin:$PATH" \
        ${data:+XDG_DATA_HOME=$data} ${config:+XDG_CONFIG_HOME=$config} \
        "$script" --autostart "$folder") || fail "$case: exit code $?"
    [ -f "$data_home/applications/$id.desktop" ] && [ -f "$config_home/autostart/$id.desktop" ] \
        || fail "$case: the entries are not in $data_home and $config_home"
    for pair in "$data_home|$data_above" "$config_home|$config_above"; do
        made=${pair%|*}
        above=${pair#*|}
        while [ "$made" != "$above" ]; do
            [ "$(stat -c %a "$made")" = 700 ] || fail "$case: $made has mode $(stat -c %a "$made")"
            made=${made%/*}
        done
    done
    [ "$(stat -c %a "$account" "$other_home" "$tmp/x")" = $'751\n751\n750' ] \
        || fail "$case: a folder that existed changed its mode"
    for sub in "$data_home/applications" "$data_home/icons/hicolor/48x48/apps" \
               "$config_home/autostart"; do
        [ "$(stat -c %a "$sub")" = 755 ] || fail "$case: $sub has mode $(stat -c %a "$sub")"
    done
done <<EOF
-|||$account/.local/share|$account/.config|$account|$account
|$tmp/x/deep/data||$tmp/x/deep/data|$account/.config|$tmp/x|$account
$other_home||$tmp/x/deep/config|$other_home/.local/share|$tmp/x/deep/config|$other_home|$tmp/x
EOF

if "$script" --autostart --unregister 2>/dev/null; then
    fail "accepted --unregister with --autostart"
fi
echo PASS
