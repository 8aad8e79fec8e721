#!/bin/sh
# Runs a test binary against a Secret Service of its own: a gnome-keyring daemon on a private
# D-Bus session, with its keyring in a temporary home, so a developer's own keyring is never
# touched. Works headless and as root (CI containers).
#
#   run_with_keyring.sh [--without-secret-service] test-binary [test arguments]
#
# --without-secret-service starts the private bus but no keyring, and points QtKeychain at
# KWallet, which is not there either: the store then sees no secret service at all.
set -eu

with_keyring=1
if [ "${1:-}" = "--without-secret-service" ]; then
    with_keyring=0
    shift
fi
if [ $# -lt 1 ]; then
    echo "usage: $0 [--without-secret-service] test-binary [arguments]" >&2
    exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrin-keyring.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"

export HOME="$scratch/home"
export XDG_DATA_HOME="$scratch/data"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_CACHE_HOME="$scratch/cache"
# gnome-keyring puts its control socket here; the session's own one must stay untouched.
export XDG_RUNTIME_DIR="$scratch/runtime"
unset DBUS_SESSION_BUS_ADDRESS DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION \
    KDE_SESSION_VERSION GNOME_KEYRING_CONTROL
if [ "$with_keyring" = 1 ]; then
    # QtKeychain picks KWallet on KDE; a desktop it does not know means the Secret Service.
    export XDG_CURRENT_DESKTOP=X-Kestrin-Test
    export KESTRIN_TEST_SECRET_SERVICE=keyring
else
    export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=4
    export KESTRIN_TEST_SECRET_SERVICE=none
fi

# Inside the private session: start the daemon (it creates the login keyring and unlocks it
# with the password from standard input), export what it prints, wait until it owns the
# Secret Service name (or D-Bus activation would start a second daemon), hand its process id
# to the test (which may stop it to play a secret service that does not answer), run the
# test, and resume and end the daemon however the test ends.
inner='
set -eu
if [ "$KESTRIN_TEST_SECRET_SERVICE" = keyring ]; then
    keyring_env=$(printf %s kestrin-test |
        gnome-keyring-daemon --unlock --components=secrets --daemonize)
    for assignment in $keyring_env; do
        export "$assignment"
    done
    bus() {
        dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
            /org/freedesktop/DBus "org.freedesktop.DBus.$1" string:org.freedesktop.secrets
    }
    tries=0
    until bus NameHasOwner | grep -q true; do
        tries=$((tries + 1))
        if [ "$tries" -ge 100 ]; then
            echo "the keyring daemon did not take the Secret Service name" >&2
            exit 1
        fi
        sleep 0.1
    done
    owner=$(bus GetConnectionUnixProcessID)
    KESTRIN_TEST_KEYRING_PID=${owner##* }
    export KESTRIN_TEST_KEYRING_PID
    trap "kill -CONT $KESTRIN_TEST_KEYRING_PID 2>/dev/null || true
          kill $KESTRIN_TEST_KEYRING_PID 2>/dev/null || true" EXIT
    trap "exit 143" INT TERM
fi
"$@"
'

# In the background, so that an interruption of this script reaches timeout, which runs in
# a process group of its own and passes the signal on to everything below it.
timeout --kill-after=5 60 dbus-run-session -- sh -c "$inner" run_with_keyring "$@" &
runner=$!
trap 'kill -TERM "$runner" 2>/dev/null || true' INT TERM
status=0
wait "$runner" || status=$?
# A wait cut short by a signal returns early; the second one collects the real status.
if kill -0 "$runner" 2>/dev/null; then
    status=0
    wait "$runner" || status=$?
fi
exit "$status"
