#!/usr/bin/env bash
# Fails when a .h or .cpp of app/, host/, tests/, gallery/ or bench/ is not as clang-format
# (with the repository's .clang-format) would write it. The .inc text tables are hand-aligned
# and the fixtures of the checks' own tests are planted faults, so both stay out.
# Prints `path:line: not clang-formatted` once per file, then the count.
set -euo pipefail

root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
cd "$root"

folders=()
for folder in app host tests gallery bench; do
    [ -d "$folder" ] && folders+=("$folder")
done
[ ${#folders[@]} -eq 0 ] && exit 0

mapfile -d '' files < <(find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) \
    -not -path 'tests/checks/fixtures/*' -print0 | sort -z)
[ ${#files[@]} -eq 0 ] && exit 0

# clang-format names each line it would change; keep the first one of each file.
status=0
output=$(printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run -Werror 2>&1 >/dev/null) ||
    status=$?
[ $status -eq 0 ] && exit 0
report=$(sed -n 's/^\([^:]*\):\([0-9]*\):[0-9]*: error: code should be clang-formatted.*/\1:\2/p' \
    <<<"$output" | sort -t: -k1,1 -u -s)
if [ -z "$report" ]; then
    echo "$output" >&2
    echo "check_format: clang-format failed (status $status)" >&2
    exit 1
fi

sed 's/$/: not clang-formatted/' <<<"$report"
echo "$(wc -l <<<"$report") files need clang-format -i"
exit 1
