#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the application use.
# Quiet and quick when everything is present; CI has no standard input, so apt runs
# non-interactively.
set -euo pipefail

packages=(
    cmake
    ninja-build
    ccache
    g++
    make
    pkg-config
    qt6-base-dev
    qt6-svg-dev
    qt6-image-formats-plugins
    qcoro-qt6-dev
    nlohmann-json3-dev
    libcpp-httplib-dev
    qtkeychain-qt6-dev
    libicu-dev
    dbus
    gnome-keyring
    libsecret-1-0
    fonts-noto-cjk
    qt6-translations-l10n
    qt6-multimedia-dev
    ffmpeg
    libqrencode-dev
    zbar-tools
    pngcheck
    procps
    nodejs
    git
    libpocketsphinx-dev
    pocketsphinx-en-us
    espeak-ng
    sox
    qt6-webengine-dev
    qt6-webchannel-dev
    libqt6webenginecore6-bin
    xdg-utils
    libglib2.0-bin
    python3
    clang-format
    xvfb
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

# npm fetches the icon font; a Node.js build that brings its own npm will do.
if ! command -v npm >/dev/null 2>&1; then
    missing+=(npm)
fi

install_missing() {
    echo "Installing: ${missing[*]}"
    local sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! sudo -n true 2>/dev/null; then
            echo "install-deps: these packages are missing and installing them needs root: ${missing[*]}" >&2
            exit 1
        fi
        sudo_cmd=(sudo -n)
    fi
    export DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

if [ ${#missing[@]} -ne 0 ]; then
    install_missing
fi

# The plain and the sanitized debug builds take about 3 GB of compiler cache, and every branch
# built beside main adds what it changes. Under ccache's default 5 GB the second build would
# start evicting the first, and the next clone (CI builds one in a new folder) would start
# cold. A larger limit, or the cache itself, is left as it is.
if command -v ccache >/dev/null 2>&1; then
    wanted=20G
    current=$(numfmt --from=auto "$(ccache --get-config max_size)" 2>/dev/null || echo 1)
    # 0 is no limit at all.
    if [ "$current" -ne 0 ] && [ "$current" -lt "$(numfmt --from=auto "$wanted")" ]; then
        ccache --max-size="$wanted" >/dev/null
    fi
fi

# The icon font of the storage page, from npm, into the build folder (never committed).
"$(dirname "$0")/fetch-lucide-font.sh" "${KESTRIN_BUILD_DIR:-build}/third_party/lucide-static"

# The room service's JavaScript client of live voice, from npm, into the build folder (never
# committed); without the registry the build goes on and calls fail to start.
"$(dirname "$0")/fetch-room-client.sh" "${KESTRIN_BUILD_DIR:-build}/third_party/livekit-client" || true
