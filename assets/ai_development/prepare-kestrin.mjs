// Signs the KESTRIN CLI in for one user and organisation, reads the model catalogues and writes
// the credential script the agent tools run for the gateway token.
//   node prepare-kestrin.mjs PACKAGE PROFILE PRIVATE_HOME ORIGIN USER_ID ORG_ID
// Prints "kestrin-authorize <code>" and "kestrin-verifying" while signing in, then one JSON
// object as its last line: the credential path and the catalogues, or {"error": code}.
import { chmodSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const KNOWN_FAILURES = new Set([
    'account_mismatch', 'org_mismatch', 'authorization_expired', 'node_version', 'no_models',
]);
const REQUEST_LIMIT_MS = 15000;
// A device authorisation without a usable interval would poll without pause.
const DEFAULT_INTERVAL_S = 5;

class Failure extends Error {
    constructor(code) {
        super(code);
        this.code = code;
    }
}

const fail = (code) => {
    throw new Failure(code);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const withoutTrailingSlashes = (text) => String(text ?? '').replace(/\/+$/, '');

async function prepare() {
    const [packageDir, profileDir, privateHome, origin, userId, orgId] = process.argv.slice(2);
    const [major, minor] = process.versions.node.split('.').map(Number);
    if (major < 22 || (major === 22 && minor < 13))
        fail('node_version');

    const moduleUrl = (name) => pathToFileURL(join(packageDir, 'src', name)).href;
    const { loadSession, saveSession, openBrowser } = await import(moduleUrl('auth.mjs'));
    const { requestJson } = await import(moduleUrl('http.mjs'));
    const request = (path, options = {}) =>
        requestJson(origin, path, { ...options, signal: AbortSignal.timeout(REQUEST_LIMIT_MS) });

    const matches = (session) => Boolean(session?.token)
        && withoutTrailingSlashes(session.baseUrl) === origin
        && session.user?.id === userId && session.org?.id === orgId;

    async function readHome(home) {
        let session;
        try {
            session = await loadSession(home);
        } catch {
            return null;
        }
        if (!matches(session))
            return null;
        try {
            const answer = await request('/api/cli/session', { token: session.token });
            return answer?.user?.id === userId && answer?.org?.id === orgId ? session : null;
        } catch (error) {
            if (error?.status === 401)
                return null;
            throw error;
        }
    }

    async function authorize() {
        const start = await request('/api/cli/auth/start', {
            method: 'POST',
            body: JSON.stringify({
                client_name: 'KESTRIN Desktop',
                token_name: 'KESTRIN Desktop AI Development',
                token_description: 'Created by KESTRIN Desktop for local AI Development.',
                expected_user_id: userId,
                expected_org_id: orgId,
                return_to_label: 'KESTRIN Desktop',
                next_command: 'Return to AI Development',
            }),
        });
        const verification = String(start?.verification_uri_complete ?? '');
        let sameOrigin = false;
        try {
            sameOrigin = new URL(verification).origin === new URL(origin).origin;
        } catch {
            sameOrigin = false;
        }
        if (!sameOrigin)
            throw new Error('verification address on another origin');
        process.stdout.write(`kestrin-authorize ${start.user_code ?? ''}\n`);
        Promise.resolve().then(() => openBrowser(verification)).catch(() => {});

        const deadline = Date.now() + Number(start.expires_in) * 1000;
        const interval = Number(start.interval);
        const pause = (Number.isFinite(interval) && interval > 0 ? interval : DEFAULT_INTERVAL_S) * 1000;
        while (Date.now() < deadline) {
            await sleep(pause);
            const poll = await request('/api/cli/auth/poll', {
                method: 'POST',
                body: JSON.stringify({ device_code: start.device_code }),
            });
            if (poll?.status !== 'approved' || !poll.token)
                continue;
            process.stdout.write('kestrin-verifying\n');
            const answer = await request('/api/cli/session', { token: poll.token });
            if (answer?.user?.id !== userId)
                fail('account_mismatch');
            if (answer?.org?.id !== orgId)
                fail('org_mismatch');
            const session = { baseUrl: origin, token: poll.token, user: answer.user, org: answer.org };
            await saveSession(session, privateHome);
            return session;
        }
        fail('authorization_expired');
    }

    let session = await readHome(privateHome);
    // The credential script reads the home the sign-in came from; null is the default location.
    let sessionHome = privateHome;
    if (!session) {
        session = await readHome(undefined);
        if (session)
            sessionHome = null;
    }
    if (!session)
        session = await authorize();

    async function catalogue(runtime) {
        const answer = await request(`/api/cli/models?runtime=${runtime}`, { token: session.token });
        const models = {};
        const kept = [];
        for (const entry of Array.isArray(answer?.models) ? answer.models : []) {
            if (entry?.family !== runtime || typeof entry.id !== 'string' || entry.id === '')
                continue;
            models[entry.id] = entry.display_name ? String(entry.display_name) : entry.id;
            kept.push(entry.id);
        }
        const fallback = kept.includes(answer?.default_model) ? answer.default_model : kept[0] ?? null;
        return { models, fallback };
    }
    const [codex, claude] = await Promise.all([catalogue('codex'), catalogue('claude')]);
    if (codex.fallback === null && claude.fallback === null)
        fail('no_models');

    const credential = join(profileDir, 'kestrin-task-credential.mjs');
    const literal = (value) => (value === null ? 'undefined' : JSON.stringify(value));
    const script = [
        `import { loadSession } from ${JSON.stringify(moduleUrl('auth.mjs'))};`,
        `const home = ${literal(sessionHome)};`,
        `const origin = ${JSON.stringify(origin)};`,
        `const userId = ${JSON.stringify(userId)};`,
        `const orgId = ${JSON.stringify(orgId)};`,
        'try {',
        '    const session = await loadSession(home);',
        "    const base = String(session?.baseUrl ?? '').replace(/\\/+$/, '');",
        '    if (!session?.token || base !== origin || session.user?.id !== userId',
        '            || session.org?.id !== orgId)',
        "        throw new Error('no matching sign-in');",
        '    process.stdout.write(String(session.token));',
        '    process.exitCode = 0;',
        '} catch {',
        "    process.stderr.write('KESTRIN CLI session unavailable. Reconnect and retry.\\n');",
        '    process.exitCode = 1;',
        '}',
        '',
    ].join('\n');
    writeFileSync(credential, script, { mode: 0o600 });
    chmodSync(credential, 0o600);

    process.stdout.write(JSON.stringify({
        credential,
        codexModels: codex.models,
        claudeModels: claude.models,
        codexDefault: codex.fallback,
        claudeDefault: claude.fallback,
    }) + '\n');
}

try {
    await prepare();
} catch (error) {
    const code = error instanceof Failure && KNOWN_FAILURES.has(error.code) ? error.code : 'setup_failed';
    process.stdout.write(JSON.stringify({ error: code }) + '\n');
    process.exitCode = 1;
}
