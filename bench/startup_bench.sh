#!/usr/bin/env bash
# Starts the program and an empty Qt window of the same Qt the same way under Xvfb,
# interleaved, several runs each, and prints the medians and their ratios: time from the
# start to the first frame (the first paint of the launch placeholder), PSS and threads
# after a few idle seconds on the signed-out home, and whether the web engine, Qt Multimedia,
# PocketSphinx or a GL driver is mapped. Never a test: the figures depend on the machine.
#
#   bench/startup_bench.sh [BUILD_DIR] [RUNS]    (default: build-bench, a Release build; 7)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-bench}")
runs=${2:-7}
idle_seconds=5

if ! command -v Xvfb >/dev/null; then
    echo "Xvfb not found (scripts/install-deps.sh installs xvfb)" >&2
    exit 1
fi
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target kestrin kestrin_app_lazy kestrin-dev-service \
    startup_empty_window >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    [[ -e /tmp/.X11-unix/X${display#:} ]] && break
    sleep 0.1
done

# The development service answers the signed-out home's requests, as with make run.
port=$(sed -n 's/^KESTRIN_DEV_SERVICE_PORT:STRING=//p' "$build/CMakeCache.txt")
"$build/bin/kestrin-dev-service" --port "$port" \
    --fixtures "$root/tests/support/fixtures/dev_service" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

# One run: prints "first_ms pss_kb threads heavy_libraries".
measure() {
    local program=$1 home
    home=$(mktemp -d "$work/home.XXXX")
    local log=$home/stderr
    local start
    start=$(date +%s%6N)
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
        XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home DBUS_SESSION_BUS_ADDRESS=disabled: \
        DISPLAY=$display QT_QPA_PLATFORM=xcb KESTRIN_REPORT_FIRST_FRAME=1 \
        "$program" 2>"$log" >/dev/null &
    local pid=$!
    local frame=""
    for _ in $(seq 1000); do
        frame=$(sed -n 's/^first-frame //p' "$log" | head -n 1)
        [[ -n $frame ]] && break
        sleep 0.01
    done
    sleep "$idle_seconds"
    local pss threads heavy
    pss=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup")
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status")
    heavy=$({ grep -oE 'lib(Qt6WebEngineCore|Qt6Multimedia|pocketsphinx|LLVM)[^/ ]*' \
        "/proc/$pid/maps" || true; } | sed 's/\.so.*//' | sort -u | paste -sd, -)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    [[ -n $frame ]] || frame=$start
    echo "$(((frame - start) / 1000)) $pss $threads ${heavy:-none}"
}

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

: >"$work/empty"
: >"$work/kestrin"
for run in $(seq "$runs"); do
    measure "$build/bin/startup_empty_window" >>"$work/empty"
    measure "$build/bin/kestrin" >>"$work/kestrin"
    echo "run $run: empty $(tail -n 1 "$work/empty") | kestrin $(tail -n 1 "$work/kestrin")" >&2
done

column() { awk -v c="$2" '{ print $c }' "$1" | median; }
report() { # name, column, unit, goal ratio
    local empty kestrin
    empty=$(column "$work/empty" "$2")
    kestrin=$(column "$work/kestrin" "$2")
    awk -v n="$1" -v e="$empty" -v k="$kestrin" -v u="$3" -v g="$4" 'BEGIN {
        printf "%-12s empty window %8.1f %s   kestrin %8.1f %s   %.2fx (goal: at most %sx)\n",
            n, e, u, k, u, k / e, g }'
}
echo "medians of $runs runs each, interleaved, $idle_seconds s idle before memory and threads:"
report "first frame" 1 ms 1.5
awk '{ $2 = $2 / 1024; print }' "$work/empty" >"$work/empty.mb"
awk '{ $2 = $2 / 1024; print }' "$work/kestrin" >"$work/kestrin.mb"
work_pss() {
    local empty kestrin
    empty=$(column "$work/empty.mb" 2)
    kestrin=$(column "$work/kestrin.mb" 2)
    awk -v e="$empty" -v k="$kestrin" 'BEGIN {
        printf "%-12s empty window %8.1f MB   kestrin %8.1f MB   %.2fx (goal: at most 3x)\n",
            "PSS", e, k, k / e }'
}
work_pss
echo "threads      empty window $(column "$work/empty" 3)   kestrin $(column "$work/kestrin" 3) (goal: at most 10)"
echo "heavy libraries mapped when idle: $(awk '{ print $4 }' "$work/kestrin" | sort | uniq -c | xargs)"
