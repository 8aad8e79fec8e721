// The stored sign-in: one owner-only "session.json" in a session home ("~/.kestrin" when none
// is given).
import { spawn } from 'node:child_process';
import { appendFileSync, existsSync, mkdirSync, readFileSync, writeFileSync, chmodSync } from 'node:fs';
import { homedir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const packageRoot = join(dirname(fileURLToPath(import.meta.url)), '..');

export function defaultHome() {
    return join(homedir(), '.kestrin');
}

export async function loadSession(home) {
    const file = join(home ?? defaultHome(), 'session.json');
    if (!existsSync(file))
        return undefined;
    return JSON.parse(readFileSync(file, 'utf8'));
}

export async function saveSession(record, home) {
    const folder = home ?? defaultHome();
    mkdirSync(folder, { recursive: true, mode: 0o700 });
    const file = join(folder, 'session.json');
    writeFileSync(file, JSON.stringify(record), { mode: 0o600 });
    chmodSync(file, 0o600);
}

// Tests put a "browser.log" file into the package: the address is logged there, nothing opens.
export function openBrowser(url) {
    const log = join(packageRoot, 'browser.log');
    if (existsSync(log)) {
        appendFileSync(log, url + '\n');
        return;
    }
    try {
        const child = spawn('xdg-open', [url], { detached: true, stdio: 'ignore' });
        child.on('error', () => {});
        child.unref();
    } catch {
        // No browser to open: the user code is printed anyway.
    }
}
