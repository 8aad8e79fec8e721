#!/usr/bin/env bash
# Puts the browser bundle of the pinned livekit-client release into a folder of the build, for
# the live voice page to compile in. The package's tarball must match the pinned integrity.
# Usage: fetch-room-client.sh DEST_DIR. Quiet when the bundle is already there.
set -euo pipefail

version=2.25.0
integrity=sha512-QrXeBqrTCPujCu7uMmT9DXOIYTCGz0Ig90EGJx4B05fhQX3BLZJzAbEpRqvFwhQZyQV5uf2KeYsjeVo6as1kZw==
dest=${1:?destination folder}
stamp="$dest/livekit-client.version"

if [ -f "$dest/livekit-client.umd.js" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$version" ]; then
    exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
    echo "fetch-room-client: npm is needed to fetch livekit-client@$version" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "livekit-client@$version" >/dev/null)
tarball="$work/livekit-client-$version.tgz"
actual="sha512-$(python3 -c 'import base64, hashlib, sys; print(base64.b64encode(hashlib.sha512(open(sys.argv[1], "rb").read()).digest()).decode())' "$tarball")"
if [ "$actual" != "$integrity" ]; then
    echo "fetch-room-client: livekit-client@$version does not match its pinned integrity" >&2
    exit 1
fi
tar -xzf "$tarball" -C "$work" package/dist/livekit-client.umd.js package/LICENSE
mkdir -p "$dest"
cp "$work/package/dist/livekit-client.umd.js" "$dest/livekit-client.umd.js"
cp "$work/package/LICENSE" "$dest/LICENSE"
echo "$version" >"$stamp"
