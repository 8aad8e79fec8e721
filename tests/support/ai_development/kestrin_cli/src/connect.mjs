// Writes Codex's gateway connection files: the provider settings and the model catalogue that
// Codex itself prints. No token is written: Codex asks the credential command for one.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export function connectionPaths({ home, codexHome }) {
    const folder = codexHome ?? home;
    return {
        codexCatalog: join(folder, 'kestrin-models.json'),
        codexProvider: join(folder, 'kestrin-provider.json'),
    };
}

export async function connect({ target, session, home, codexHome, stdout, tooling }) {
    if (target !== 'codex')
        throw new Error(`unsupported target ${target}`);
    const paths = connectionPaths({ home, codexHome });
    mkdirSync(codexHome ?? home, { recursive: true });
    const listed = tooling.spawn('codex', ['debug', 'models', '--bundled'], { encoding: 'utf8' });
    if (listed.error || listed.status !== 0)
        throw listed.error ?? new Error(`codex debug models exited with ${listed.status}`);
    const catalog = JSON.parse(String(listed.stdout));
    writeFileSync(paths.codexCatalog, JSON.stringify(catalog), { mode: 0o600 });
    writeFileSync(paths.codexProvider, JSON.stringify({
        name: 'kestrin',
        base_url: session.baseUrl.replace(/\/+$/, '') + '/api/v1',
        wire_api: 'responses',
    }), { mode: 0o600 });
    stdout?.write?.(`Connected Codex to ${session.baseUrl}\n`);
}
