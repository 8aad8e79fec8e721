#!/usr/bin/env bash
# Puts the Lucide icon font of the pinned lucide-static release into a folder of the build
# (the storage page draws its glyphs by code point, and code points move between releases).
# Usage: fetch-lucide-font.sh DEST_DIR. Quiet when the font is already there.
set -euo pipefail

version=1.94.0
dest=${1:?destination folder}
stamp="$dest/lucide-static.version"

if [ -f "$dest/lucide.ttf" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$version" ]; then
    exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
    echo "fetch-lucide-font: npm is needed to fetch lucide-static@$version" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "lucide-static@$version" >/dev/null)
tar -xzf "$work/lucide-static-$version.tgz" -C "$work" package/font/lucide.ttf package/LICENSE
mkdir -p "$dest"
cp "$work/package/font/lucide.ttf" "$dest/lucide.ttf"
cp "$work/package/LICENSE" "$dest/LICENSE"
echo "$version" >"$stamp"
