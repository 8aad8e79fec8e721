// A stand-in npm, run as Node.js with this script as a real npm is. It appends its argv and
// environment names (and its pid) to "calls.log" beside it and acts as "behaviour" beside it
// says: "install" (default) copies "packages/<name>" beside it into --prefix, or puts a minimal
// CLI package there when no such folder exists; "noop" exits 0 having installed nothing; "fail"
// exits 1; "hang" never ends.
const fs = require('node:fs');
const path = require('node:path');

const here = __dirname;
const args = process.argv.slice(2);
fs.appendFileSync(path.join(here, 'calls.log'),
    JSON.stringify({ argv: args, env: Object.keys(process.env).sort(), pid: process.pid }) + '\n');
const behaviourFile = path.join(here, 'behaviour');
const behaviour = fs.existsSync(behaviourFile) ? fs.readFileSync(behaviourFile, 'utf8').trim() : 'install';
if (behaviour === 'hang') {
    setInterval(() => {}, 1000);
} else if (behaviour === 'fail') {
    process.stderr.write('npm ERR! network unreachable\n');
    process.exitCode = 1;
} else if (behaviour === 'install' && args[0] === 'install') {
    const prefix = args[args.indexOf('--prefix') + 1];
    const wanted = args[args.length - 1];
    const at = wanted.lastIndexOf('@');
    const name = at > 0 ? wanted.slice(0, at) : wanted;
    const target = path.join(prefix, 'node_modules', name);
    const fixture = path.join(here, 'packages', name);
    if (fs.existsSync(fixture)) {
        fs.cpSync(fixture, target, { recursive: true });
        process.stdout.write(`added 1 package\n`);
        process.exit(0);
    }
    fs.mkdirSync(path.join(target, 'src'), { recursive: true });
    fs.writeFileSync(path.join(target, 'package.json'), JSON.stringify({ name }));
    fs.writeFileSync(path.join(target, 'src', 'connect.mjs'), 'export {};\n');
    fs.writeFileSync(path.join(target, 'src', 'auth.mjs'), 'export {};\n');
    process.stdout.write(`added 1 package\n`);
}
