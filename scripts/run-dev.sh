#!/usr/bin/env bash
# Starts the local development service on the dev flavour's loopback port, then the
# application; the service stops when the application ends. For the dev flavour the coding
# agent's stand-in tools come first on the application's PATH and the application keeps its
# data under the build folder (scripts/prepare-dev-tools.sh).
set -euo pipefail

build_dir=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
port=$(sed -n 's/^KESTRIN_DEV_SERVICE_PORT:STRING=//p' "$build_dir/CMakeCache.txt")
flavor=$(tr '[:upper:]' '[:lower:]' < "$build_dir/flavor.txt" | xargs)

case "$flavor" in
    "" | dev | "kestrin dev")
        # The loopback room of live voice, which the service starts on the first call.
        "$root/tests/support/voice_room/install.sh" "$build_dir/third_party/voice-room"
        "$build_dir/bin/kestrin-dev-service" --port "$port" \
            --fixtures "$root/tests/support/fixtures/dev_service" &
        service_pid=$!
        trap 'kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true' EXIT
        # Wait until it listens, so the app's first request does not race it.
        for _ in $(seq 50); do
            if ! kill -0 "$service_pid" 2>/dev/null; then
                echo "run-dev: the development service did not start (is port $port taken?)" >&2
                exit 1
            fi
            if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
                break
            fi
            sleep 0.1
        done
        # A script file one byte over the import limit, to try the refusal by hand.
        head -c 150001 /dev/zero | tr '\0' 'a' > "$root/tests/support/samples/tavvi/too-large.txt"
        "$root/scripts/prepare-dev-tools.sh" "$build_dir"
        tools=$(cd "$build_dir" && pwd)/dev-tools
        export PATH="$tools/bin:$PATH"
        export XDG_DATA_HOME="$tools/data"
        ;;
esac

"$build_dir/bin/kestrin"
