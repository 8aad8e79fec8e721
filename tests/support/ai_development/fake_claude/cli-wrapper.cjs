// A stand-in Claude Code launcher, run as Node.js with this script. It appends its argv, its
// working directory and its CLAUDE_* and GIT_* variables to "calls.log" beside it. For
// "plugin list --json" it prints "plugins.json" beside it (or "[]"); "--version" answers; an
// "exit-code" file beside it sets the exit code; "hang" beside it never ends. Other plugin
// commands go to "fake_plugins.cjs" when it lies beside it. In print mode a "skills" control
// request on standard input is answered with "commands.json" beside it (or two demo skills
// and two commands that are not skills); its environment is kept in "discovery-env.json".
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

function answerControlRequest() {
    fs.writeFileSync(beside('discovery-env.json'), JSON.stringify(process.env));
    const input = fs.readFileSync(0, 'utf8');
    const request = JSON.parse(input.split('\n')[0] || '{}');
    if (request.type !== 'control_request')
        return;
    const commands = fs.existsSync(beside('commands.json'))
        ? JSON.parse(fs.readFileSync(beside('commands.json'), 'utf8'))
        : [
            { name: 'demo-tools:review', description: 'Review the current change' },
            { name: 'demo-tools:explain' },
            { name: 'compact', description: 'Built in, not a skill' },
            { name: 'demo tools:bad name', description: 'Not a skill either' },
        ];
    process.stdout.write(JSON.stringify({ type: 'system', subtype: 'init' }) + '\n');
    process.stdout.write(JSON.stringify({ type: 'control_response',
        response: { subtype: 'success', request_id: request.request_id, response: { commands } } }) + '\n');
}
if (fs.existsSync(beside('hang'))) {
    setInterval(() => {}, 1000);
} else {
    if (args[0] === '--version') {
        process.stdout.write('2.1.319 (Claude Code)\n');
    } else if (args[0] === 'plugin' && args[1] === 'list' && args[2] === '--json') {
        const listed = fs.existsSync(beside('plugins.json')) ? fs.readFileSync(beside('plugins.json'), 'utf8') : '[]';
        process.stdout.write(listed.endsWith('\n') ? listed : listed + '\n');
    }
    else if (args[0] === 'plugin' && fs.existsSync(beside('fake_plugins.cjs')))
        require(beside('fake_plugins.cjs')).handlePluginCommand(args, here);
    else if (args.includes('--print'))
        answerControlRequest();
    if (fs.existsSync(beside('exit-code')))
        process.exitCode = Number(fs.readFileSync(beside('exit-code'), 'utf8').trim());
}
