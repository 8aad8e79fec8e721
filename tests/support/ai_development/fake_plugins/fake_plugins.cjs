// The plugin commands of the stand-in tools, kept beside the tool that loads it. The plugins
// live in "plugins-state.json" beside it ({installed: [...], available: [...], marketplaces:
// [...]}, made with two available demo plugins when missing); "plugin-behaviour" beside it
// makes every command fail: "unsupported" (an old Codex: exit 2 with "unrecognized subcommand
// 'plugin'"), "offline" (a network error), "not-json" (exit 0 with plain text), "slow" (answers
// after two seconds) or "noisy" (6,000 characters of error output before a network error).
const fs = require('node:fs');
const path = require('node:path');

function readState(file) {
    if (fs.existsSync(file))
        return JSON.parse(fs.readFileSync(file, 'utf8'));
    return {
        installed: [],
        available: [
            { id: 'demo-tools@kestrin-demo', name: 'demo-tools', description: 'Review and explain changes' },
            { id: 'lint-helper@kestrin-demo', name: 'lint-helper', description: 'Runs the linters' },
        ],
        marketplaces: [],
    };
}

// args are the words after the program's own; true when they were a plugin command.
function handlePluginCommand(args, here) {
    if (args[0] !== 'plugin')
        return false;
    const behaviourFile = path.join(here, 'plugin-behaviour');
    const behaviour = fs.existsSync(behaviourFile) ? fs.readFileSync(behaviourFile, 'utf8').trim() : '';
    const answer = (value) => process.stdout.write(JSON.stringify(value) + '\n');
    if (behaviour === 'unsupported') {
        process.stderr.write("error: unrecognized subcommand 'plugin'\n");
        process.exitCode = 2;
        return true;
    }
    if (behaviour === 'offline' || behaviour === 'noisy') {
        if (behaviour === 'noisy')
            process.stderr.write(('x'.repeat(99) + '\n').repeat(60));
        process.stderr.write('fatal: unable to access marketplace: Could Not Resolve Host: example.invalid\n');
        process.exitCode = 1;
        return true;
    }
    if (behaviour === 'not-json') {
        process.stdout.write('done\n');
        return true;
    }
    const stateFile = path.join(here, 'plugins-state.json');
    const state = readState(stateFile);
    const words = args.slice(1);
    const operand = words.includes('--') ? words[words.indexOf('--') + 1] : undefined;
    const verb = words[0];
    const finish = (value) => {
        fs.writeFileSync(stateFile, JSON.stringify(state, null, 2));
        if (behaviour === 'slow')
            setTimeout(() => answer(value), 2000);
        else
            answer(value);
    };
    if (verb === 'list') {
        finish({ installed: state.installed, available: state.available });
    } else if (verb === 'add' || verb === 'install') {
        const found = state.available.find((plugin) => plugin.id === operand);
        const plugin = found ?? { id: operand, name: operand };
        state.available = state.available.filter((entry) => entry.id !== operand);
        state.installed.push({ ...plugin, enabled: true, scope: 'user' });
        finish({ ok: true, pluginId: operand });
    } else if (verb === 'remove' || verb === 'uninstall') {
        const found = state.installed.find((plugin) => plugin.id === operand);
        state.installed = state.installed.filter((plugin) => plugin.id !== operand);
        if (found) {
            delete found.enabled;
            delete found.scope;
            state.available.push(found);
        }
        finish({ ok: true, pluginId: operand });
    } else if (verb === 'enable' || verb === 'disable') {
        for (const plugin of state.installed) {
            if (plugin.id === operand)
                plugin.enabled = verb === 'enable';
        }
        finish({ ok: true, pluginId: operand });
    } else if (verb === 'marketplace' && words[1] === 'add') {
        state.marketplaces.push(operand);
        finish({ ok: true, source: operand });
    } else {
        process.stderr.write(`error: unknown plugin command ${verb}\n`);
        process.exitCode = 1;
    }
    return true;
}

module.exports = { handlePluginCommand };
