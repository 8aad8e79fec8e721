// Connects Codex to the KESTRIN gateway and gives its model catalogue the assistant's identity.
//   node configure-codex.mjs PACKAGE PROFILE ORIGIN CODEX LEADING_ARGUMENTS_JSON CREDENTIAL
// Prints the path of the rewritten catalogue as its last line.
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [packageDir, profileDir, origin, codex, leadingJson, credential] = process.argv.slice(2);
const { connect, connectionPaths } =
    await import(pathToFileURL(join(packageDir, 'src', 'connect.mjs')).href);
const leading = JSON.parse(leadingJson);

const token = execFileSync(process.execPath, [credential], { encoding: 'utf8', timeout: 5000 });
await connect({
    target: 'codex',
    session: { baseUrl: origin, token },
    home: profileDir,
    codexHome: profileDir,
    skipToolCheck: true,
    skipCheck: true,
    stdout: { write: () => true },
    tooling: {
        spawn: (_command, _args, options = {}) => spawnSync(
            codex, [...leading, 'debug', 'models', '--bundled'],
            { ...options, shell: false, timeout: 8000 }),
    },
});

const catalogPath = connectionPaths({ home: profileDir, codexHome: profileDir }).codexCatalog;
const catalog = JSON.parse(readFileSync(catalogPath, 'utf8'));
const codexSentence = /^You are Codex\b[^\n]*?\.(?=\s|$)\s*/;
for (const model of Array.isArray(catalog?.models) ? catalog.models : []) {
    const name = model.display_name ? model.display_name : model.slug;
    const identity = 'You are the KESTRIN AI Development assistant (KESTRIN AI 开发助手). '
        + 'KESTRIN Gateway serves this session using the ' + name + ' model. '
        + 'If asked who you are, use the KESTRIN AI Development assistant name. '
        + 'Codex is the local execution engine; KESTRIN provides the gateway, not the underlying model weights.';
    const withIdentity = (text) => identity + '\n\n' + text.replace(codexSentence, '');
    if (typeof model.base_instructions === 'string')
        model.base_instructions = withIdentity(model.base_instructions);
    if (typeof model.model_messages?.instructions_template === 'string')
        model.model_messages.instructions_template = withIdentity(model.model_messages.instructions_template);
}
writeFileSync(catalogPath, JSON.stringify(catalog), { mode: 0o600 });
process.stdout.write(catalogPath + '\n');
