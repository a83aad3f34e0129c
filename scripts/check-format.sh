#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it with the repository's
# .clang-format, and names the files; `clang-format-19 -i FILE` fixes one. Anything else that
# clang-format says, such as an error in a .clang-format, is shown as clang-format wrote it.
# CLANG_FORMAT names another clang-format program.
set -euo pipefail
cd "$(dirname "$0")/.."
# The tree is formatted with clang-format 19, which Debian 12 and 13 both have; other versions lay
# out some code differently.
format=${CLANG_FORMAT:-clang-format-19}
if ! command -v "$format" >/dev/null; then
    echo "check-format.sh: $format is missing (scripts/deps.sh installs it)" >&2
    exit 1
fi
mapfile -d '' files < <(git ls-files -z -- '*.h' '*.cpp')
[ ${#files[@]} -gt 0 ] || exit 0

# The configuration first, once per folder (a .clang-format rules its folder and those below), so
# that an error in it shows once and not once for every file.
declare -A asked=()
problems=""
for file in "${files[@]}"; do
    folder=$(dirname "$file")
    [ -z "${asked[$folder]:-}" ] || continue
    asked[$folder]=1
    if ! said=$("$format" --dump-config "$file" 2>&1 >/dev/null); then
        [[ "$problems" == *"$said"* ]] || problems+="${said:-$format --dump-config $file failed}"$'\n'
    fi
done
if [ -n "$problems" ]; then
    echo "check-format.sh: $format cannot read its configuration:" >&2
    sed 's/^/  /' <<<"${problems%$'\n'}" >&2
    exit 1
fi

if report=$(printf '%s\0' "${files[@]}" | xargs -0 "$format" --dry-run -Werror 2>&1); then
    exit 0
fi
# clang-format shows each finding in three lines: where, the source line and a caret under it.
split() {
    awk -v want="$1" '
        skip > 0 { skip--; next }
        index($0, ": error: code should be clang-formatted [-Wclang-format-violations]") {
            skip = 2
            if (want == "files") { sub(/:[0-9]+:[0-9]+: error: .*$/, ""); print }
            next
        }
        want == "others" { print }'
}
unformatted=$(split files <<<"$report" | sort -u)
others=$(split others <<<"$report")
if [ -n "$others" ] || [ -z "$unformatted" ]; then
    echo "check-format.sh: $format failed:" >&2
    sed 's/^/  /' <<<"${others:-(without a message)}" >&2
fi
if [ -n "$unformatted" ]; then
    echo "check-format.sh: not formatted with $format:" >&2
    sed 's/^/  /' <<<"$unformatted" >&2
fi
exit 1
