#!/usr/bin/env node
// Usage: bundle.js ENTRY.js OUT.js
// Bundles a page's script with the pinned three.js of this folder into one
// minified script that runs from a <script> element (no modules, no
// network). Fails if the result holds what would end that element early.
'use strict';

const fs = require('fs');
const path = require('path');
const esbuild = require('esbuild');

if (process.argv.length !== 4) {
    console.error('usage: bundle.js ENTRY.js OUT.js');
    process.exit(2);
}
const [entry, out] = process.argv.slice(2);
const result = esbuild.buildSync({
    entryPoints: [entry],
    bundle: true,
    minify: true,
    format: 'iife',
    charset: 'ascii',
    legalComments: 'none',  // the page keeps three.js's licence whole
    nodePaths: [path.join(__dirname, 'node_modules')],
    write: false,
    logLevel: 'warning',
});
const text = result.outputFiles[0].text;
for (const forbidden of ['</script', '<!--', '<script']) {
    if (text.toLowerCase().includes(forbidden)) {
        console.error(`bundle.js: the bundle of ${entry} holds '${forbidden}'`);
        process.exit(1);
    }
}
fs.writeFileSync(out, text);
