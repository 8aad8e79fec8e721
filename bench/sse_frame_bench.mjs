// The Node counterpart of bench_sse_frame_reader: the same file in the same chunks through
// eventsource-parser, decoded by a streaming, fatal TextDecoder.
//
//   node sse_frame_bench.mjs NODE_PREFIX FILE CHUNK_BYTES
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, join } from 'node:path';

const [prefix, path, chunkArgument] = process.argv.slice(2);
const chunkSize = Number.parseInt(chunkArgument, 10);
if (!prefix || !path || !(chunkSize > 0)) {
    console.error('usage: node sse_frame_bench.mjs NODE_PREFIX FILE CHUNK_BYTES');
    process.exit(2);
}
const { createParser } = createRequire(join(prefix, 'package.json'))('eventsource-parser');
const input = readFileSync(path);

function readOnce() {
    let events = 0;
    let dataCharacters = 0;
    const parser = createParser({
        onEvent(event) {
            events += 1;
            dataCharacters += event.data.length;
        },
    });
    const decoder = new TextDecoder('utf-8', { fatal: true });
    for (let at = 0; at < input.length; at += chunkSize)
        parser.feed(decoder.decode(input.subarray(at, at + chunkSize), { stream: true }));
    parser.feed(decoder.decode());
    parser.reset({ consume: true });
    return { events, dataCharacters };
}

// Same rule as the C++ side: the median of at least five passes and at least one second.
let pass;
const seconds = [];
const start = process.hrtime.bigint();
do {
    const passStart = process.hrtime.bigint();
    pass = readOnce();
    seconds.push(Number(process.hrtime.bigint() - passStart) / 1e9);
} while (Number(process.hrtime.bigint() - start) / 1e9 < 1 || seconds.length < 5);
const first = seconds[0];
seconds.sort((a, b) => a - b);
const median = seconds[Math.floor(seconds.length / 2)];

const name = basename(path).padEnd(24);
console.log(
    `node ${name} chunk ${String(chunkSize).padStart(6)} B  ` +
        `${(input.length / median / 1e6).toFixed(1).padStart(9)} MB/s  ` +
        `${(pass.events / median).toFixed(0).padStart(12)} events/s  ` +
        `${(median * 1e3).toFixed(3).padStart(9)} ms/pass  ` +
        `(${pass.events} events, ${pass.dataCharacters} data chars, ${seconds.length} passes, ` +
        `first ${(first * 1e3).toFixed(3)} ms)`,
);
