// Prints the cues the W3C parser (npm webvtt-parser) reads from each file, as JSON:
// {"<file name>": [{"start": ms, "end": ms, "text": "plain text"}, ...], ...}
//   node webvtt_cues.cjs <webvtt-parser folder> <file>...
'use strict';
const fs = require('fs');
const path = require('path');
const { WebVTTParser } = require(process.argv[2]);
// The whole HTML table, as the package advises for the specification's behaviour.
const entities = require(path.join(process.argv[2], 'html-entities.json'));

function plain(node) {
    if (node.type === 'text')
        return node.value;
    return (node.children || []).map(plain).join('');
}

const result = {};
for (const file of process.argv.slice(3)) {
    const tree = new WebVTTParser(entities).parse(fs.readFileSync(file, 'utf8'));
    result[path.basename(file)] = tree.cues.map((cue) => ({
        start: Math.round(cue.startTime * 1000),
        end: Math.round(cue.endTime * 1000),
        text: plain(cue.tree),
    }));
}
process.stdout.write(JSON.stringify(result));
