#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it with the repository's
# .clang-format, and names the files; `clang-format -i FILE` fixes one.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format.sh: clang-format is missing" >&2; exit 1; }
if ! report=$(git ls-files -z -- '*.h' '*.cpp' | xargs -0 clang-format --dry-run -Werror 2>&1); then
    echo "check-format.sh: not formatted with clang-format:" >&2
    grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
    exit 1
fi
