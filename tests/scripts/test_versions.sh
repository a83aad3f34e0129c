#!/usr/bin/env bash
# One version number: the one that project() declares in CMakeLists.txt. The Debian changelog's
# newest entry, the newest AppStream release and the manual pages' headers must name it, so that a
# new version cannot be released with one of them left behind.
set -euo pipefail
root=$1
cd "$root"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

version=$(sed -nE 's/^project\([A-Za-z]+ VERSION ([0-9][0-9.]*)[ )].*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "FAIL: no project(... VERSION ...) in CMakeLists.txt" >&2; exit 1; }

# The Debian version of a native package is the version itself; one with a Debian revision
# ("0.1-1") names it before the last hyphen.
debian=$(sed -nE '1s/^[a-z0-9.+-]+ \(([^)]*)\).*/\1/p' debian/changelog)
debian=${debian#*:}
[[ $debian == *-* ]] && debian=${debian%-*}

# AppStream keeps any order of releases; the newest is the highest version.
appstream=$(grep -oE '<release [^>]*version="[^"]*"' package/io.github.xqtimer.XQTimer.metainfo.xml |
    sed -E 's/.*version="([^"]*)"/\1/' | sort -V | tail -n 1)

# Each line: where, then the version found there.
while read -r where found; do
    [ "$found" = "$version" ] || fail "$where names version '${found}', CMakeLists.txt $version"
done <<EOF2
debian/changelog $debian
AppStream-newest-release $appstream
package/man/xqtm.1 $(sed -nE 's/^\.TH .*"XQ Timer ([^"]*)".*/\1/p' package/man/xqtm.1)
package/man/ja/xqtm.1 $(sed -nE 's/^\.TH .*"XQ Timer ([^"]*)".*/\1/p' package/man/ja/xqtm.1)
EOF2

[ "$failures" -eq 0 ] || exit 1
echo PASS
