'use strict';
// Writes the live page, one self-contained file: the template with the
// licences in a comment at its head and each script inside it, in order.
//
//   node web/write_live_page.js TEMPLATE.html OUT.html LICENSE SCRIPT.js...
//
// Fails if a script holds what would end its element early. The same
// inputs give the same bytes.

const fs = require('fs');

const [template, out, license, ...scripts] = process.argv.slice(2);
if (!template || !out || !license || scripts.length === 0) {
  console.error('usage: node write_live_page.js TEMPLATE.html OUT.html LICENSE SCRIPT.js...');
  process.exit(2);
}

function fail(text) {
  console.error(`write_live_page: ${text}`);
  process.exit(1);
}

const notice = `<!--
zorbel live: the zorbel plug-in and its host, compiled to WebAssembly, in one page.

${fs.readFileSync(license, 'utf8').trim()}

The module's loader and the C and C++ libraries compiled into it come from
Emscripten 3.1.6: Copyright 2010-2022 The Emscripten Authors, under the MIT
licence as above (or the University of Illinois/NCSA Open Source Licence);
musl libc, Copyright 2005-2020 Rich Felker et al., under the MIT licence as
above; libc++ and libc++abi, the LLVM Project, under the Apache License 2.0
with LLVM Exceptions.
-->`;
if (notice.slice(4, -3).includes('--')) fail('the licence notice holds "--"');

const parts = scripts.map((file) => {
  const text = fs.readFileSync(file, 'utf8');
  for (const forbidden of ['</script', '<!--', '<script']) {
    if (text.toLowerCase().includes(forbidden)) fail(`${file} holds '${forbidden}'`);
  }
  return `<script>\n${text.trim()}\n</script>`;
});

let page = fs.readFileSync(template, 'utf8');
for (const [mark, text] of [['<!--@notice-->', notice], ['<!--@scripts-->', parts.join('\n')]]) {
  if (page.split(mark).length !== 2) fail(`${template} must hold ${mark} once`);
  page = page.replace(mark, () => text);
}
fs.writeFileSync(out, page);
