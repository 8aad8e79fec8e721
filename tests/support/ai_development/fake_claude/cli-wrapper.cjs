// A stand-in Claude Code launcher, run as Node.js with this script. It appends its argv, its
// working directory and its CLAUDE_* and GIT_* variables to "calls.log" beside it. For
// "plugin list --json" it prints "plugins.json" beside it (or "[]"); "--version" answers; an
// "exit-code" file beside it sets the exit code; "hang" beside it never ends.
const fs = require('node:fs');
const path = require('node:path');

const here = __dirname;
const args = process.argv.slice(2);
const env = {};
for (const name of Object.keys(process.env).sort()) {
    if (name.startsWith('CLAUDE_') || name.startsWith('GIT_'))
        env[name] = process.env[name];
}
fs.appendFileSync(path.join(here, 'calls.log'),
    JSON.stringify({ argv: args, cwd: process.cwd(), env }) + '\n');
const beside = (name) => path.join(here, name);
if (fs.existsSync(beside('hang'))) {
    setInterval(() => {}, 1000);
} else {
    if (args[0] === '--version') {
        process.stdout.write('2.1.319 (Claude Code)\n');
    } else if (args[0] === 'plugin' && args[1] === 'list') {
        const listed = fs.existsSync(beside('plugins.json')) ? fs.readFileSync(beside('plugins.json'), 'utf8') : '[]';
        process.stdout.write(listed.endsWith('\n') ? listed : listed + '\n');
    }
    if (fs.existsSync(beside('exit-code')))
        process.exitCode = Number(fs.readFileSync(beside('exit-code'), 'utf8').trim());
}
