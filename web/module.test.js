'use strict';
// The JavaScript face of zorbel.js, as a page uses it: the exports with
// JavaScript values, a callback table of JavaScript functions, and the host's
// OpenGL and drawing library answering the imports.
//
//   ZORBEL_JS=build-wasm/zorbel.js node --test web/

const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { makeStubGl } = require('./stub_gl.js');
const { makeDrawingLibrary } = require('./tarvik.js');

const createZorbel = require(path.resolve(process.env.ZORBEL_JS || 'build-wasm/zorbel.js'));

async function fresh(opengl = makeStubGl({ record: true })) {
  const zorbel = await createZorbel({ opengl, drawing: makeDrawingLibrary(opengl) });
  return { zorbel, gl: opengl };
}

// A host table whose controls are the registered defaults; it counts the
// calls of each of its functions.
function table(clock = () => 0) {
  const host = { controls: [], used: { addControl: 0, getControlValue: 0, getTime: 0 } };
  host.addControl = (id, label, minimum, maximum, step, defaultValue) => {
    ++host.used.addControl;
    host.controls[id] = { label, minimum, maximum, step, defaultValue };
  };
  host.getControlValue = (modelId, id) => {
    ++host.used.getControlValue;
    return host.controls[id] ? host.controls[id].defaultValue : 0;
  };
  host.getTime = () => {
    ++host.used.getTime;
    return clock();
  };
  return host;
}

test('the model name is the plug-in\'s', async () => {
  const { zorbel } = await fresh();
  assert.strictEqual(zorbel.getExportModelName(), 'ploven');
});

test('without a callback table init fails and a frame does nothing; with one both work', async () => {
  const { zorbel, gl } = await fresh();
  zorbel.assignID(3);
  assert.strictEqual(zorbel.init(), false);
  zorbel.redraw_driver(3, 0);
  assert.strictEqual(gl.calls(), 0);

  const host = table();
  zorbel.patchControl(host);
  assert.strictEqual(zorbel.init(), true);
  assert.strictEqual(host.used.addControl, 19);
  // Labels arrive as strings, values as the exact floats registered.
  assert.strictEqual(host.controls[1].label, 'start x');
  for (const c of host.controls.slice(1)) {
    for (const v of [c.minimum, c.maximum, c.step, c.defaultValue]) {
      assert.strictEqual(Math.fround(v), v);
    }
  }
  zorbel.redraw_driver(3, 0);
  assert.ok(gl.calls() > 0);
  assert.ok(host.used.getTime > 0 && host.used.getControlValue > 0);
});

test('a second callback table replaces the first', async () => {
  const { zorbel } = await fresh();
  const first = table();
  zorbel.patchControl(first);
  zorbel.assignID(3);
  assert.strictEqual(zorbel.init(), true);
  zorbel.redraw_driver(3, 0);

  const second = table(() => 1 / 32);
  zorbel.patchControl(second);
  assert.strictEqual(zorbel.init(), true);  // declares the controls again through it
  assert.strictEqual(second.used.addControl, 19);
  const before = { ...first.used };
  zorbel.redraw_driver(3, 0);
  assert.deepStrictEqual(first.used, before);
  assert.ok(second.used.getTime > 0 && second.used.getControlValue > 0);
});

test('an error thrown by the host\'s OpenGL reaches the host, not the plug-in\'s handler', async () => {
  const gl = makeStubGl();
  gl.glBegin = () => {
    throw new Error('no drawing here');
  };
  const { zorbel } = await fresh(gl);
  zorbel.patchControl(table());
  zorbel.assignID(3);
  assert.strictEqual(zorbel.init(), true);
  assert.throws(() => zorbel.redraw_driver(3, 0), /no drawing here/);
});
