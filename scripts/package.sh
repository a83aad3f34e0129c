#!/usr/bin/env bash
# Builds the Debian package xqtm_<version>_<arch>.deb from the committed tree (HEAD) with Debian's
# own tools, then checks it: lintian on the .changes, appstreamcli on the AppStream metadata and
# desktop-file-validate on the desktop entry, both as the package installs them.
#   scripts/package.sh [OUTPUT_FOLDER]    (default: build-package/ beside this script's folder)
# Installs what building and checking need first (with sudo when not root). Uncommitted changes
# are not in the package: it is built from a clean copy of HEAD made with git archive, and its
# version is the one of HEAD's debian/changelog. Everything the build and the checks say goes to
# standard error; standard output gets one line, the path of the .deb.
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

(cd "$source" && dpkg-buildpackage -us -uc -b)

mkdir -p "$out"
out=$(cd "$out" && pwd)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=$out/xqtm_${version}_$arch.deb
changes=$out/xqtm_${version}_$arch.changes
# The package, its debug symbols (xqtm-dbgsym), the .buildinfo and the .changes that lists them.
for f in "$work"/*.deb "$work"/*.ddeb "$work"/*.buildinfo "$work"/*.changes; do
    [ -e "$f" ] && mv -f "$f" "$out/"
done
[ -f "$deb" ] || { echo "$me: dpkg-buildpackage made no $deb" >&2; exit 1; }
echo "$me: built $deb" >&2

status=0
echo "== lintian" >&2
lintian --fail-on error,warning --display-info "$changes" || status=1

# The metadata and the entry as the package installs them.
root=$work/root
dpkg-deb -x "$deb" "$root"
echo "== appstreamcli validate" >&2
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.xqtimer.XQTimer.metainfo.xml" || status=1
echo "== desktop-file-validate" >&2
desktop-file-validate "$root/usr/share/applications/io.github.xqtimer.XQTimer.desktop" || status=1
[ "$status" -eq 0 ] && echo "$me: all checks passed; the package is in $out" >&2
echo "$deb" >&3
exit "$status"
