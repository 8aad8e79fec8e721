#!/usr/bin/env node
// A stand-in coding agent for tests. It speaks Codex's exec mode (the prompt on standard input,
// one JSON event per output line) and Claude's print mode (one stream-JSON user line in, its
// events out); which events it prints is up to the scenario, not the mode.
//
// The agent gets none of the test's environment, so "scenario.json" beside this script steers
// it:
//   files   [{op: "add"|"change"|"delete"|"binary"|"repository", path, content}] in its
//           working directory ("repository" makes a git repository of its own there)
//   output  [{out: object or text} | {err: text} | {sleepMs: n}] in this order
//   generate {count, bigEvery, bigBytes}: count command events, every bigEvery-th with
//           bigBytes of aggregated output
//   exitCode (0), hang (false: when true it never exits), tree (false: when true it starts
//           children that sleep, their pids appended to "pids" beside it)
//   leave   (false: when true it starts what outlives it: a background child, a child that
//           ignores SIGTERM and a grandchild that calls setsid, their pids appended to "pids";
//           "ready" is appended once all of them run)
//   readStdin (true)
//   gateway (false: when true, in print mode, it asks the model gateway and prints the answer
//           as a successful result)
// or {calls: [scenario, ...]} for one scenario per start, in order.
//
// The gateway is asked as the real tools ask it: Codex runs the auth command of its "-c"
// settings for a token and posts to base_url + "/responses" with it as a bearer token; Claude
// Code runs the "apiKeyHelper" of its --settings through /bin/sh and posts to
// ANTHROPIC_BASE_URL + "/v1/messages" with the key in "x-api-key". The token is written
// nowhere.
// Each start appends a call record to "calls.jsonl" beside it: argv, cwd, env, stdin.
//
// Started with "app-server" "--stdio" it holds a JSON-RPC exchange instead, steered by the
// scenario's "appServer" object (every line it receives is appended to "received.jsonl"):
//   initialize   "answer" (default), "silent" or "error"
//   threadStart, turnStart, steer   the results it answers with (defaults carry "thread-1"
//                and "turn-1"); a null steer leaves turn/steer unanswered
//   turn         steps once turn/start is answered: {notify: {method, params}},
//                {request: {id, method, params}, await: bool}, {waitSteer: n}, {sleepMs: n},
//                {exit: code}
//                {gateway: true}: asks the model gateway (below) and sends its answer as the
//                turn's agent message
//   complete     (true) then sends turn/completed for turn-1
//   ignoreStdinClose (false) keeps running once its input is closed
import { appendFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { spawn, spawnSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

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
        if (change.op === 'repository') {
            mkdirSync(target, { recursive: true });
            spawnSync('git', ['init', '-q', target], { stdio: 'ignore' });
            spawnSync('git', ['-C', target, '-c', 'user.name=Fake', '-c', 'user.email=fake@invalid',
                'commit', '-q', '--allow-empty', '-m', 'init'], { stdio: 'ignore' });
            writeFileSync(join(target, 'inner.txt'), 'inner\n');
            continue;
        }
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

function leaveTree() {
    const pids = join(here, 'pids');
    appendFileSync(pids, `${process.pid}\n`);
    const child = spawn('/bin/sh', ['-c', [
        'sleep 300 & echo "$!" >> "$1"',
        'sh -c \'trap "" TERM; echo "$$" >> "$1"; while :; do sleep 1; done\' -- "$1" &',
        'setsid -f sh -c \'echo "$$" >> "$1"; exec sleep 300\' -- "$1"',
        'sleep 0.3',
        'echo ready >> "$1"',
        'wait'].join('\n'), '--', pids], { stdio: 'ignore' });
    appendFileSync(pids, `${child.pid}\n`);
    child.unref();
    return new Promise((resolve) => {
        const poll = setInterval(() => {
            if (readFileSync(pids, 'utf8').includes('ready')) {
                clearInterval(poll);
                resolve();
            }
        }, 20);
    });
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

// The "-c" settings of the command line, values decoded as JSON where they are JSON.
function codexSettings() {
    const settings = {};
    const argv = process.argv.slice(2);
    for (let i = 0; i + 1 < argv.length; ++i) {
        if (argv[i] !== '-c')
            continue;
        const item = argv[i + 1];
        const equals = item.indexOf('=');
        if (equals < 0)
            continue;
        const value = item.slice(equals + 1);
        try {
            settings[item.slice(0, equals)] = JSON.parse(value);
        } catch {
            settings[item.slice(0, equals)] = value;
        }
    }
    return settings;
}

async function askGateway(prompt) {
    let token;
    let url;
    const headers = { 'content-type': 'application/json' };
    const settingsAt = process.argv.indexOf('--settings');
    if (settingsAt >= 0) {
        const settings = JSON.parse(process.argv[settingsAt + 1]);
        const helper = spawnSync('/bin/sh', ['-c', settings.apiKeyHelper], { encoding: 'utf8' });
        token = String(helper.stdout ?? '').trim();
        url = String(process.env.ANTHROPIC_BASE_URL ?? '') + '/v1/messages';
        headers['x-api-key'] = token;
    } else {
        const settings = codexSettings();
        const command = settings['model_providers.kestrin.auth.command'];
        const args = settings['model_providers.kestrin.auth.args'] ?? [];
        const helper = spawnSync(command, args, { encoding: 'utf8' });
        token = String(helper.stdout ?? '').trim();
        url = String(settings['model_providers.kestrin.base_url'] ?? '') + '/responses';
        headers.authorization = `Bearer ${token}`;
    }
    const response = await fetch(url, { method: 'POST', headers, body: JSON.stringify({ input: prompt }) });
    const answer = await response.json().catch(() => ({}));
    return response.ok ? String(answer.output_text ?? '') : `gateway refused: ${response.status}`;
}

async function appServer(setup) {
    const received = join(here, 'received.jsonl');
    const answers = new Map();
    const waiters = [];
    let steers = 0;
    let prompt = '';
    let turnStarted = null;
    const turnStartedPromise = new Promise((resolve) => { turnStarted = resolve; });
    const send = (message) => write(process.stdout, JSON.stringify(message) + '\n');
    const notifyWaiters = () => {
        for (const waiter of waiters.splice(0)) waiter();
    };
    const until = async (condition) => {
        while (!condition())
            await new Promise((resolve) => waiters.push(resolve));
    };
    let buffer = '';
    process.stdin.setEncoding('utf8');
    process.stdin.on('data', (chunk) => {
        buffer += chunk;
        let end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            const line = buffer.slice(0, end);
            buffer = buffer.slice(end + 1);
            appendFileSync(received, line + '\n');
            let message;
            try { message = JSON.parse(line); } catch { continue; }
            if (message.method === undefined && message.id !== undefined) {
                answers.set(message.id, message);
                notifyWaiters();
                continue;
            }
            if (message.id === undefined)
                continue;
            if (message.method === 'initialize') {
                if ((setup.initialize ?? 'answer') === 'answer')
                    send({ id: message.id, result: { userAgent: 'fake' } });
                else if (setup.initialize === 'error')
                    send({ id: message.id, error: { code: -32000, message: 'not today' } });
            } else if (message.method === 'thread/start') {
                send({ id: message.id, result: setup.threadStart ?? { thread: { id: 'thread-1' } } });
            } else if (message.method === 'turn/start') {
                prompt = (message.params?.input ?? []).map((part) => part?.text ?? '').join('\n');
                send({ id: message.id, result: setup.turnStart ?? { turn: { id: 'turn-1' } } });
                turnStarted();
            } else if (message.method === 'turn/steer') {
                ++steers;
                if (setup.steer !== null)
                    send({ id: message.id, result: setup.steer ?? { turnId: 'turn-1' } });
                notifyWaiters();
            } else {
                send({ id: message.id, error: { code: -32601, message: 'unknown' } });
            }
        }
    });
    process.stdin.on('end', () => {
        if (!setup.ignoreStdinClose)
            process.exit(0);
    });
    setInterval(() => {}, 1000);
    await turnStartedPromise;
    for (const step of setup.turn ?? []) {
        if (step.notify) {
            await send(step.notify);
        } else if (step.request) {
            await send(step.request);
            if (step.await)
                await until(() => answers.has(step.request.id));
        } else if (step.waitSteer !== undefined) {
            await until(() => steers >= step.waitSteer);
        } else if (step.sleepMs !== undefined) {
            await new Promise((resolve) => setTimeout(resolve, step.sleepMs));
        } else if (step.exit !== undefined) {
            process.exit(step.exit);
        } else if (step.gateway) {
            const text = await askGateway(prompt);
            await send({ method: 'item/completed', params: { threadId: 'thread-1', turnId: 'turn-1',
                item: { id: 'answer-1', type: 'agentMessage', text } } });
        }
    }
    if (setup.complete ?? true)
        await send({ method: 'turn/completed',
            params: { threadId: 'thread-1', turn: { id: 'turn-1', status: 'completed' } } });
}

// "debug models --bundled": the catalogue Codex ships, or the scenario's "models".
function printModels(models) {
    const catalogue = models ?? { models: [
        { slug: 'gpt-5', display_name: 'GPT-5',
          base_instructions: 'You are Codex, a coding agent based on GPT-5. You and the user share one workspace.',
          model_messages: { instructions_template: 'You are Codex. Follow the template.\nSecond line.' } },
        { slug: 'gpt-5-mini', display_name: '',
          base_instructions: 'Plain instructions without the sentence.' },
    ] };
    process.stdout.write(JSON.stringify(catalogue) + '\n');
}

// Codex's plugin commands, by "fake_plugins.cjs" when it lies beside it.
if (process.argv[2] === 'plugin' && existsSync(join(here, 'fake_plugins.cjs'))) {
    appendFileSync(callsFile, JSON.stringify({ argv: process.argv.slice(2), cwd: process.cwd(),
        env: process.env, stdin: '' }) + '\n');
    createRequire(import.meta.url)(join(here, 'fake_plugins.cjs')).handlePluginCommand(process.argv.slice(2), here);
} else {
const callIndex = existsSync(callsFile)
    ? readFileSync(callsFile, 'utf8').split('\n').filter((line) => line).length : 0;
const scenario = readScenario(callIndex);
const serving = process.argv.includes('app-server');
const listing = process.argv.includes('debug') && process.argv.includes('models');
const stdin = scenario.readStdin === false || serving || listing ? '' : await readStdin();
appendFileSync(callsFile, JSON.stringify({
    argv: process.argv.slice(2), cwd: process.cwd(), env: process.env, stdin }) + '\n');

if (listing) {
    printModels(scenario.models);
    process.exit(0);
}
if (scenario.tree)
    startTree();
if (scenario.leave)
    await leaveTree();
applyFiles(scenario.files);
if (serving)
    await appServer(scenario.appServer ?? {});
for (const step of scenario.output ?? []) {
    if ('out' in step)
        await write(process.stdout,
            (typeof step.out === 'string' ? step.out : JSON.stringify(step.out)) + '\n');
    else if ('err' in step)
        await write(process.stderr, step.err + '\n');
    else if ('sleepMs' in step)
        await new Promise((resolve) => setTimeout(resolve, step.sleepMs));
}
if (scenario.gateway) {
    const text = await askGateway(stdin);
    await write(process.stdout, JSON.stringify({ type: 'result', subtype: 'success', is_error: false,
        result: text }) + '\n');
}
if (scenario.generate)
    await generate(scenario.generate);
if (scenario.hang)
    setInterval(() => {}, 1000);
else
    process.exitCode = scenario.exitCode ?? 0;
}
