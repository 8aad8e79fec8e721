#!/usr/bin/env bash
# Installs the development room's npm packages, as package-lock.json beside this script pins
# them (versions and integrity), into DIR/node_modules (never committed). Quiet when present;
# without the registry it says so and succeeds, and the room is simply not there.
#   install.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:?folder}
if [ -f "$dir/package-lock.json" ] && [ -d "$dir/node_modules/werift" ] &&
    cmp -s "$here/package-lock.json" "$dir/package-lock.json"; then
    exit 0
fi
mkdir -p "$dir"
cp "$here/package.json" "$here/package-lock.json" "$dir/"
if ! npm ci --prefix "$dir" --ignore-scripts --no-audit --no-fund --silent; then
    rm -f "$dir/package-lock.json"
    echo "voice room: the npm registry is not reachable; the live voice room tests skip" >&2
    exit 0
fi
