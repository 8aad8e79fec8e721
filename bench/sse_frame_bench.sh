#!/usr/bin/env bash
# Times the event-stream frame reader, fed in 1 KB chunks, on 32 MB of small data-only events
# as a streamed answer sends them, and on two 8 MB streams of the same size: small named
# events and one 8 MB data event. With node and npm at hand, also eventsource-parser 3 on the
# same bytes in the same chunks.
#
#   bench/sse_frame_bench.sh [BUILD_DIR]     (default: build-bench, a Release build)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-bench}")
chunk=1024
streams=$build/sse-bench
mkdir -p "$streams"

if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_sse_frame_reader >/dev/null
bench=$build/bin/bench_sse_frame_reader

# Small events in the shape of a streamed answer; the big event is padded to the same size.
perl -e '
    my $target = 8 * 1024 * 1024;
    open(my $small, ">", $ARGV[0]) or die;
    my $size = 0;
    for (my $i = 0; $size < $target; ++$i) {
        my $event = "event: delta\ndata: {\"index\":$i,\"delta\":\"token $i of the answer\"}\n\n";
        print $small $event;
        $size += length $event;
    }
    close $small;
    open(my $large, ">", $ARGV[1]) or die;
    my $head = "event: message\ndata: {\"text\":\"";
    my $tail = "\"}\n\n";
    my $filler = "the quick brown fox jumps over the lazy dog, ";
    my $body = $filler x (($size - length($head) - length($tail)) / length($filler) + 1);
    print $large $head, substr($body, 0, $size - length($head) - length($tail)), $tail;
    close $large;
    open(my $data, ">", $ARGV[2]) or die;
    $size = 0;
    for (my $i = 0; $size < 4 * $target; ++$i) {
        my $json = sprintf("{\"id\":\"run-%08d\",\"object\":\"chunk\",\"index\":%d,"
            . "\"delta\":{\"content\":\"token %d of the answer\"}}", $i, $i, $i);
        my $event = "data: $json\n\n";
        print $data $event;
        $size += length $event;
    }
    close $data;
' "$streams/small_events.sse" "$streams/one_8mb_event.sse" "$streams/data_events.sse"

field() { # the number before the given unit in a result line
    awk -v unit="$2" '{ for (i = 2; i <= NF; ++i) if ($i == unit) print $(i - 1) }' <<<"$1"
}

data=$("$bench" "$streams/data_events.sse" "$chunk")
small=$("$bench" "$streams/small_events.sse" "$chunk")
large=$("$bench" "$streams/one_8mb_event.sse" "$chunk")
echo "$data"
echo "$small"
echo "$large"
awk -v a="$(field "$large" ms/pass)" -v b="$(field "$small" ms/pass)" \
    'BEGIN { printf "c++ one 8 MB event takes %.2fx the time of the small events (goal: at most 2x)\n", a / b }'

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "node or npm not found: no comparison with eventsource-parser"
    echo "(for scale: eventsource-parser 3 on node 20 read data_events.sse at about 260 MB/s here)"
    exit 0
fi
prefix=$build/node-bench
if [[ ! -d $prefix/node_modules/eventsource-parser ]]; then
    mkdir -p "$prefix"
    npm install --prefix "$prefix" --no-audit --no-fund --silent eventsource-parser@3
fi
echo "eventsource-parser $(node -p "require('$prefix/node_modules/eventsource-parser/package.json').version")"
nodeData=$(node "$root/bench/sse_frame_bench.mjs" "$prefix" "$streams/data_events.sse" "$chunk")
nodeSmall=$(node "$root/bench/sse_frame_bench.mjs" "$prefix" "$streams/small_events.sse" "$chunk")
nodeLarge=$(node "$root/bench/sse_frame_bench.mjs" "$prefix" "$streams/one_8mb_event.sse" "$chunk")
echo "$nodeData"
echo "$nodeSmall"
echo "$nodeLarge"
ratio() { # name, our result line, node's result line
    awk -v name="$1" -v a="$(field "$2" MB/s)" -v b="$(field "$3" MB/s)" \
        'BEGIN { printf "%s: c++ has %.1fx the throughput of node (goal: at least 5x)\n", name, a / b }'
}
ratio data_events "$data" "$nodeData"
ratio small_events "$small" "$nodeSmall"
ratio one_8mb_event "$large" "$nodeLarge"
