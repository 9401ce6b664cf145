#!/usr/bin/env node
// Usage: validate.js FILE.glb
// Prints the reference validator's report on one binary glTF file: a summary
// line, then one line per issue. Exits 1 if there is any error or warning,
// 2 if the file cannot be read or the validator cannot parse it at all.
'use strict';

const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

if (process.argv.length !== 3) {
    console.error('usage: validate.js FILE.glb');
    process.exit(2);
}
const file = process.argv[2];
let bytes;
try {
    bytes = new Uint8Array(fs.readFileSync(file));
} catch (error) {
    console.error(`validate: ${file}: ${error.message}`);
    process.exit(2);
}

validator
    .validateBytes(bytes, {uri: path.basename(file), format: 'glb', maxIssues: 0, writeTimestamp: false})
    .then((report) => {
        const issues = report.issues;
        console.log(`validate: ${file}: glTF-Validator ${report.validatorVersion}: ` +
                    `${issues.numErrors} errors, ${issues.numWarnings} warnings, ` +
                    `${issues.numInfos} infos, ${issues.numHints} hints`);
        const severities = ['error', 'warning', 'info', 'hint'];
        for (const message of issues.messages) {
            console.log(`  ${severities[message.severity]} ${message.code} at ${message.pointer || message.offset}: ${message.message}`);
        }
        // The asset's counts and flags as the validator found them.
        const info = report.info || {};
        const facts = Object.keys(info)
            .filter((key) => typeof info[key] !== 'object')
            .map((key) => `${key} ${info[key]}`);
        console.log(`  ${facts.join(', ')}; extensions: ${(info.extensionsUsed || []).join(' ') || 'none'}`);
        process.exit(issues.numErrors + issues.numWarnings > 0 ? 1 : 0);
    })
    .catch((error) => {
        console.error(`validate: ${file}: ${error}`);
        process.exit(2);
    });
