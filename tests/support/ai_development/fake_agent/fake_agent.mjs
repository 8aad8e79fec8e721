#!/usr/bin/env node
// A stand-in coding agent for tests. It speaks Codex's exec mode (the prompt on standard input,
// one JSON event per output line) and Claude's print mode (one stream-JSON user line in, its
// events out); which events it prints is up to the scenario, not the mode.
//
// The agent gets none of the test's environment, so "scenario.json" beside this script steers
// it:
//   files   [{op: "add"|"change"|"delete"|"binary", path, content}] in its working directory
//   output  [{out: object or text} | {err: text} | {sleepMs: n}] in this order
//   generate {count, bigEvery, bigBytes}: count command events, every bigEvery-th with
//           bigBytes of aggregated output
//   exitCode (0), hang (false: when true it never exits), tree (false: when true it starts
//           children that sleep, their pids appended to "pids" beside it)
//   readStdin (true)
// or {calls: [scenario, ...]} for one scenario per start, in order.
// Each start appends a call record to "calls.jsonl" beside it: argv, cwd, env, stdin.
import { appendFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const callsFile = join(here, 'calls.jsonl');

function readScenario(callIndex) {
    const path = join(here, 'scenario.json');
    const scenario = existsSync(path) ? JSON.parse(readFileSync(path, 'utf8')) : {};
    if (Array.isArray(scenario.calls))
        return scenario.calls[Math.min(callIndex, scenario.calls.length - 1)] ?? {};
    return scenario;
}

async function readStdin() {
    const chunks = [];
    for await (const chunk of process.stdin)
        chunks.push(chunk);
    return Buffer.concat(chunks).toString('utf8');
}

function write(stream, text) {
    return new Promise((resolve) => {
        if (stream.write(text))
            resolve();
        else
            stream.once('drain', resolve);
    });
}

function applyFiles(files) {
    for (const change of files ?? []) {
        const target = join(process.cwd(), change.path);
        if (change.op === 'delete') {
            rmSync(target, { recursive: true, force: true });
            continue;
        }
        mkdirSync(dirname(target), { recursive: true });
        if (change.op === 'binary')
            writeFileSync(target, Buffer.from([0, 1, 2, 0, 255, 254, 0, 10]));
        else
            writeFileSync(target, change.content ?? '');
    }
}

function startTree() {
    const pids = join(here, 'pids');
    const child = spawn('/bin/sh',
        ['-c', 'sleep 300 & echo "$!" >> "$1"; sh -c "sleep 300" & echo "$!" >> "$1"; wait', '--', pids],
        { stdio: 'ignore' });
    appendFileSync(pids, `${process.pid}\n${child.pid}\n`);
}

async function generate({ count = 0, bigEvery = 0, bigBytes = 0 }) {
    const big = 'x'.repeat(bigBytes);
    for (let i = 0; i < count; ++i) {
        const output = bigEvery > 0 && i % bigEvery === bigEvery - 1 ? big : `line ${i}`;
        const item = { id: `c${i}`, type: 'command_execution', command: `step ${i}`,
            aggregated_output: output, exit_code: 0, status: 'completed' };
        await write(process.stdout, JSON.stringify({ type: 'item.completed', item }) + '\n');
    }
}

const callIndex = existsSync(callsFile)
    ? readFileSync(callsFile, 'utf8').split('\n').filter((line) => line).length : 0;
const scenario = readScenario(callIndex);
const stdin = scenario.readStdin === false ? '' : await readStdin();
appendFileSync(callsFile, JSON.stringify({
    argv: process.argv.slice(2), cwd: process.cwd(), env: process.env, stdin }) + '\n');

if (scenario.tree)
    startTree();
applyFiles(scenario.files);
for (const step of scenario.output ?? []) {
    if ('out' in step)
        await write(process.stdout,
            (typeof step.out === 'string' ? step.out : JSON.stringify(step.out)) + '\n');
    else if ('err' in step)
        await write(process.stderr, step.err + '\n');
    else if ('sleepMs' in step)
        await new Promise((resolve) => setTimeout(resolve, step.sleepMs));
}
if (scenario.generate)
    await generate(scenario.generate);
if (scenario.hang)
    setInterval(() => {}, 1000);
else
    process.exitCode = scenario.exitCode ?? 0;
