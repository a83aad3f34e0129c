#!/usr/bin/env bash
# The README and the pages it links stay linked: every relative link in a tracked Markdown file
# names a file or folder of the tree, so that moving or renaming a page cannot strand its readers.
set -euo pipefail
root=$1
cd "$root"
failures=0
while IFS= read -r page; do
    folder=$(dirname "$page")
    while IFS= read -r target; do
        case $target in *://* | mailto:* | '#'*) continue ;; esac
        target=${target%%#*}
        [ -e "$folder/$target" ] || {
            echo "FAIL: $page links to $target, which does not exist" >&2
            failures=$((failures + 1))
        }
    done < <(grep -o '\]([^)]*)' "$page" | sed 's/^](\(.*\))$/\1/')
done < <(git ls-files '*.md')
[ "$failures" -eq 0 ] || exit 1
echo PASS
