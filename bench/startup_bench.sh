#!/usr/bin/env bash
# Starts the program, signed in to the development service, and an empty Qt window of the same
# Qt the same way under Xvfb, interleaved, several runs each, and prints the medians and their
# ratios: time from the start to the first frame (the first paint of the launch placeholder),
# how long after the launch animation's minimum the chat home is first painted, PSS and
# threads after a few idle seconds on the chat home, and whether the web engine, Qt
# Multimedia, PocketSphinx or a GL driver is mapped. Then, unless CPU_SECONDS is 0, the CPU
# time both use idle over CPU_SECONDS (60) with the window in front, covered by another
# window, and unmapped as when minimised. Never a test: the figures depend on the machine.
#
#   bench/startup_bench.sh [BUILD_DIR] [RUNS]    (default: build-bench, a Release build; 7)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-bench}")
runs=${2:-7}
idle_seconds=5
cpu_seconds=${CPU_SECONDS:-60}
launch_minimum_ms=1100

if ! command -v Xvfb >/dev/null; then
    echo "Xvfb not found (scripts/install-deps.sh installs xvfb)" >&2
    exit 1
fi
# Release code against the development service, whatever the folder was configured for.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIN_FLAVOR=dev >/dev/null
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

# The demo account's session, stored where the program finds a session left by an older
# version (the preferences), since the bench runs without a secret service.
api_key=$(sed -n 's/^KESTRIN_DEV_SUPABASE_ANON_KEY:STRING=//p' "$build/CMakeCache.txt")
session=""
for _ in $(seq 50); do
    session=$(curl -sf -X POST "http://127.0.0.1:$port/auth/v1/token?grant_type=password" \
        -H "apikey: $api_key" -H "content-type: application/json" \
        -d '{"email":"demo@kestrin.dev","password":"kestrin-demo"}') && break
    sleep 0.1
done
if [[ -z $session ]]; then
    echo "the development service gave no session for the demo account" >&2
    exit 1
fi
# Agreed once, so every run reaches the chat home rather than the updated agreements.
access_token=$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["access_token"])' "$session")
curl -sf -X POST "http://127.0.0.1:$port/api/legal/consent" -H "authorization: Bearer $access_token" \
    -H "content-type: application/json" -d '{"accepted":true}' >/dev/null

# Starts one program in a fresh home, signed in; sets pid, log and started (µs).
start_program() {
    local program=$1 home
    home=$(mktemp -d "$work/home.XXXX")
    mkdir -p "$home/config/Kestrin/Kestrin"
    python3 -c 'import json, sys; print(json.dumps({"sb-127-auth-token": sys.argv[1]}))' \
        "$session" >"$home/config/Kestrin/Kestrin/preferences.json"
    log=$home/stderr
    # Timed from here, so the home's preparation is not counted against either program.
    started=$(date +%s%6N)
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
        XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home DBUS_SESSION_BUS_ADDRESS=disabled: \
        DISPLAY=$display QT_QPA_PLATFORM=xcb KESTRIN_REPORT_FIRST_FRAME=1 \
        "$program" 2>"$log" >/dev/null &
    pid=$!
}

# The first time the program reported the event, waiting up to ten seconds.
reported() {
    local value=""
    for _ in $(seq 1000); do
        value=$(sed -n "s/^$1 //p" "$log" | head -n 1)
        [[ -n $value ]] && break
        sleep 0.01
    done
    echo "$value"
}

# One run: prints "first_ms pss_kb threads heavy_libraries home_after_minimum_ms".
measure() {
    local program=$1 pid log started
    start_program "$program"
    local frame home_ms=0
    frame=$(reported first-frame)
    if [[ $program != *startup_empty_window ]]; then
        local library home
        library=$(reported library-started)
        home=$(reported home-painted)
        if [[ -n $library && -n $home ]]; then
            home_ms=$(((home - library) / 1000 - launch_minimum_ms))
        else
            home_ms=-1
        fi
    fi
    sleep "$idle_seconds"
    local pss threads heavy
    pss=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup")
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status")
    heavy=$({ grep -oE 'lib(Qt6WebEngineCore|Qt6Multimedia|pocketsphinx|LLVM)[^/ ]*' \
        "/proc/$pid/maps" || true; } | sed 's/\.so.*//' | sort -u | paste -sd, -)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    [[ -n $frame ]] || frame=$started
    echo "$(((frame - started) / 1000)) $pss $threads ${heavy:-none} $home_ms"
}

# CPU time in milliseconds a process used so far, and how often its live threads woke up
# (an idle minute often stays under one clock tick of CPU; the wake-ups still tell).
cpu_ms() { awk -v t="$(getconf CLK_TCK)" '{ print ($14 + $15) * 1000 / t }' "/proc/$1/stat"; }
wakeups() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { sum += $2 } END { print sum + 0 }'
}

# One run: prints "cpu_ms/wakeups" over cpu_seconds idle in front, covered and unmapped.
measure_cpu() {
    local program=$1 pid log
    start_program "$program"
    reported first-frame >/dev/null
    [[ $program == *startup_empty_window ]] || reported home-painted >/dev/null
    sleep "$idle_seconds"
    local figures=() before cover
    for state in front covered unmapped; do
        case $state in
        covered)
            DISPLAY=$display python3 "$root/bench/x11_window_state.py" cover &
            cover=$!
            ;;
        unmapped)
            kill "$cover"
            wait "$cover" 2>/dev/null || true
            DISPLAY=$display python3 "$root/bench/x11_window_state.py" unmap "$pid"
            ;;
        esac
        sleep 1
        before="$(cpu_ms "$pid") $(wakeups "$pid")"
        sleep "$cpu_seconds"
        figures+=($(awk -v a="$before" -v c="$(cpu_ms "$pid")" -v w="$(wakeups "$pid")" \
            'BEGIN { split(a, b, " "); print (c - b[1]) "/" (w - b[2]) }'))
    done
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "${figures[*]}"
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
awk -v m="$launch_minimum_ms" -v e="$(column "$work/empty" 1)" -v k="$(column "$work/kestrin" 5)" 'BEGIN {
    printf "chat home    painted %d + %.1f ms after the library started (goal: %d + at most %.1f ms, 1.5x the empty window'"'"'s first frame)\n",
        m, k, m, 1.5 * e }'

(( cpu_seconds > 0 )) || exit 0
: >"$work/empty.cpu"
: >"$work/kestrin.cpu"
cpu_runs=${CPU_RUNS:-1}
for run in $(seq "$cpu_runs"); do
    measure_cpu "$build/bin/startup_empty_window" >>"$work/empty.cpu"
    measure_cpu "$build/bin/kestrin" >>"$work/kestrin.cpu"
    echo "cpu run $run: empty $(tail -n 1 "$work/empty.cpu") | kestrin $(tail -n 1 "$work/kestrin.cpu") (CPU ms/wake-ups: front covered unmapped)" >&2
done
index=1
for state in front covered unmapped; do
    for part in 1 2; do
        awk -v c=$index -v p=$part '{ split($c, f, "/"); print f[p] }' "$work/empty.cpu" >"$work/e"
        awk -v c=$index -v p=$part '{ split($c, f, "/"); print f[p] }' "$work/kestrin.cpu" >"$work/k"
        awk -v s="$state" -v n="$cpu_seconds" -v what="$([[ $part == 1 ]] && echo "CPU ms" || echo "wake-ups")" \
            -v e="$(median <"$work/e")" -v k="$(median <"$work/k")" 'BEGIN {
            printf "idle %-8s %-9s over %d s: empty window %7.1f   kestrin %7.1f   %s (goal: at most 1.5x)\n",
                what, s, n, e, k, (e > 0 ? sprintf("%.2fx", k / e) : (k > 0 ? "above zero" : "both zero")) }'
    done
    index=$((index + 1))
done
