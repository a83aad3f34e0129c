#!/usr/bin/env bash
# Builds the Debian package xqtm_<version>_<arch>.deb from the committed tree (HEAD) with Debian's
# own tools, then checks it: lintian on the .changes, appstreamcli on the AppStream metadata and
# desktop-file-validate on the desktop entry, both as the package installs them.
#   scripts/package.sh [OUTPUT_FOLDER]    (default: build-package/ beside this script's folder)
# Installs what building and checking need first (with sudo when not root). Uncommitted changes
# are not in the package: it is built from a clean copy made with git archive.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/build-package}
me=package.sh

"$here/scripts/deps.sh" --package

cd "$here"
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
    echo "$me: the tree has uncommitted changes; the package is built from HEAD without them" >&2
version=$(dpkg-parsechangelog -l debian/changelog -SVersion)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source=$work/xqtm-$version
mkdir "$source"
git archive HEAD | tar -x -C "$source"

(cd "$source" && dpkg-buildpackage -us -uc -b)

mkdir -p "$out"
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
changes=$out/xqtm_${version}_$arch.changes
# The package, its debug symbols (xqtm-dbgsym), the .buildinfo and the .changes that lists them.
for f in "$work"/*.deb "$work"/*.ddeb "$work"/*.buildinfo "$work"/*.changes; do
    [ -e "$f" ] && mv -f "$f" "$out/"
done
echo "$me: built $(ls "$out"/xqtm_"$version"_*.deb)" >&2

status=0
echo "== lintian" >&2
lintian --fail-on error,warning --display-info "$changes" || status=1

# The metadata and the entry as the package installs them.
root=$work/root
dpkg-deb -x "$out/xqtm_${version}_$arch.deb" "$root"
echo "== appstreamcli validate" >&2
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.xqtimer.XQTimer.metainfo.xml" || status=1
echo "== desktop-file-validate" >&2
desktop-file-validate "$root/usr/share/applications/io.github.xqtimer.XQTimer.desktop" || status=1
[ "$status" -eq 0 ] && echo "$me: all checks passed; the package is in $out" >&2
exit "$status"
