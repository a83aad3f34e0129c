#!/usr/bin/env bash
# Builds the binary packages a second time from the source package that scripts/package.sh made
# and checks that every .deb comes out byte for byte the same as the first build's. The second
# build runs in a build folder of another name and length, 31 hours later by its clock
# (faketime), in another time zone, with another umask and, when this runs as root, as
# another user (nobody); the options of the first build (DEB_BUILD_OPTIONS, DEB_BUILD_PROFILES)
# and PATH are taken over from the environment. Says which files in which package differ, if any.
#   scripts/check-reproducible.sh SOURCE.dsc PACKAGE.deb...
set -euo pipefail
me=check-reproducible.sh
[ $# -ge 2 ] || { echo "usage: $me SOURCE.dsc PACKAGE.deb..." >&2; exit 2; }
dsc=$(realpath "$1")
shift
first=()
for deb in "$@"; do first+=("$(realpath "$deb")"); done
command -v faketime >/dev/null || { echo "$me: faketime is missing (scripts/deps.sh --test installs it)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
# The source package where the second build's user can read it.
mkdir "$tmp/source"
cp "$dsc" "$tmp/source/"
while read -r f; do
    cp "$(dirname "$dsc")/$f" "$tmp/source/"
done < <(awk '/^Files:/ { files = 1; next } /^[^ ]/ { files = 0 } files { print $3 }' "$dsc")
dsc=$tmp/source/$(basename "$dsc")
chmod -R a+rX "$tmp/source"
# Another folder, with a name of another length than package.sh's $TMPDIR/tmp.XXXXXXXXXX.
folder=$tmp/second-build-in-another-folder
mkdir "$folder"
as=()
if [ "$(id -u)" = 0 ]; then
    chown 65534:65534 "$folder"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    echo "$me: the second build runs as nobody" >&2
else
    echo "$me: the second build runs as $(id -un) again: only root can build as another user" >&2
fi
umask_now=$(umask)
case $umask_now in 0002 | 002) other_umask=0022 ;; *) other_umask=0002 ;; esac

# shellcheck disable=SC2016 # expanded by the inner shell
"${as[@]}" env -i PATH="$PATH" HOME="$folder" TMPDIR="$folder" LANG=C.UTF-8 \
    TZ=Pacific/Kiritimati DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-}" \
    DEB_BUILD_PROFILES="${DEB_BUILD_PROFILES:-}" \
    faketime -f +31h bash -c 'set -e; umask "$1"; cd "$2"
        dpkg-source -x "$3" source >/dev/null
        cd source && dpkg-buildpackage -us -uc -b' \
    second-build "$other_umask" "$folder" "$dsc" >&2

status=0
for deb in "${first[@]}"; do
    name=$(basename "$deb")
    again=$folder/$name
    if [ ! -f "$again" ]; then
        echo "$me: the second build made no $name" >&2
        status=1
    elif cmp -s "$deb" "$again"; then
        echo "$me: $name is the same from both builds: $(sha256sum "$deb" | cut -d' ' -f1)" >&2
    else
        echo "$me: $name differs between the builds:" >&2
        mkdir "$tmp/a" "$tmp/b"
        dpkg-deb -R "$deb" "$tmp/a"
        dpkg-deb -R "$again" "$tmp/b"
        diff -rq "$tmp/a" "$tmp/b" >&2 || true
        rm -rf "$tmp/a" "$tmp/b"
        status=1
    fi
done
exit "$status"
