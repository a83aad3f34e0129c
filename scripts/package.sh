#!/usr/bin/env bash
# Builds the Debian source package and the binary packages xqtm_<version>_<arch>.deb (the program)
# and xqtm-help_<version>_all.deb (its help files) from the committed tree (HEAD) with Debian's own
# tools, then checks them: lintian on the whole upload (the .changes with the source and both
# packages), appstreamcli on the AppStream metadata and desktop-file-validate on the desktop entry,
# both as the package installs them.
#   scripts/package.sh [OUTPUT_FOLDER]    (default: build-package/ beside this script's folder)
# Installs what building and checking need first (with sudo when not root). Uncommitted changes
# are not in the package: it is built from a clean copy of HEAD made with git archive, and its
# version is the one of HEAD's debian/changelog. Everything the build and the checks say goes to
# standard error; standard output gets paths, one a line: the source package's .dsc, then each
# .deb, the program's first.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/build-package}
me=package.sh
exec 3>&1 >&2

"$here/scripts/deps.sh" --package

cd "$here"
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
    echo "$me: the tree has uncommitted changes; the package is built from HEAD without them" >&2
# The version and the tree of one commit, even if HEAD moves meanwhile.
head=$(git rev-parse --verify "HEAD^{commit}")
version=$(git show "$head:debian/changelog" | dpkg-parsechangelog -l- -SVersion)
[ -n "$version" ] || { echo "$me: no version in HEAD's debian/changelog" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source=$work/xqtm-$version
mkdir "$source"
git archive "$head" | tar -x -C "$source"

(cd "$source" && dpkg-buildpackage -us -uc -F)

mkdir -p "$out"
out=$(cd "$out" && pwd)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
dsc=$out/xqtm_${version}.dsc
debs=("$out/xqtm_${version}_$arch.deb" "$out/xqtm-help_${version}_all.deb")
changes=$out/xqtm_${version}_$arch.changes
# The packages, the debug symbols (xqtm-dbgsym), the source package, the .buildinfo and the
# .changes that lists them; what an earlier build left there goes first.
rm -f "$out"/xqtm*_"$version"[._]*
for f in "$work"/*.deb "$work"/*.ddeb "$work"/*.dsc "$work"/*.tar.* "$work"/*.buildinfo "$work"/*.changes; do
    [ -e "$f" ] && mv -f "$f" "$out/"
done
for f in "$dsc" "${debs[@]}"; do
    [ -f "$f" ] || { echo "$me: dpkg-buildpackage made no $f" >&2; exit 1; }
    echo "$me: built $f" >&2
done

status=0
echo "== lintian" >&2
# The Standards-Version is that of Debian 13; Debian 12's lintian, which knows only the versions
# before it, would call it too new.
lintian_options=(--fail-on "error,warning" --display-info)
standards=$(git show "$head:debian/control" 2>/dev/null | sed -n 's/^Standards-Version: *//p') || standards=""
known=/usr/share/lintian/data/debian-policy/releases.json
if [ -n "$standards" ] && [ -f "$known" ] && ! grep -q "\"version\" *: *\"$standards\(\.0\)\?\"" "$known"; then
    echo "$me: this lintian does not know Standards-Version $standards; newer-standards-version is not reported" >&2
    lintian_options+=(--suppress-tags newer-standards-version)
fi
lintian "${lintian_options[@]}" "$changes" || status=1

# The metadata and the entry as the package installs them.
root=$work/root
dpkg-deb -x "${debs[0]}" "$root"
echo "== appstreamcli validate" >&2
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.xqtimer.XQTimer.metainfo.xml" || status=1
echo "== desktop-file-validate" >&2
desktop-file-validate "$root/usr/share/applications/io.github.xqtimer.XQTimer.desktop" || status=1
[ "$status" -eq 0 ] && echo "$me: all checks passed; the packages are in $out" >&2
printf '%s\n' "$dsc" "${debs[@]}" >&3
exit "$status"
