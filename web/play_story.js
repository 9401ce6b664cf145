'use strict';
// Plays the default story through zorbel.js as a host does, in node: the
// callback table of JavaScript functions (the control values kept as the
// registered defaults, the clock the host's), the model id, init, then the
// frame entry point at 0, 1/32, 2/32, ... OpenGL is answered by the
// stand-in of stub_gl.js and the drawing library by tarvik.js.
//
//   node web/play_story.js ZORBEL_JS --digest
//       prints the line of `zorbel_export_bench --digest` (stub_gl_record.so
//       preloaded): the count of OpenGL calls over frames 0 to 261 and the
//       digest of their arguments, from a fresh module
//   node web/play_story.js ZORBEL_JS --list-controls
//       prints the controls the plug-in registers, as
//       `plugin-host --list-controls` prints them
//   node web/play_story.js ZORBEL_JS --time [ROUNDS]
//       times the frames through the module, as the export benchmark's two
//       stretches: frames 0 to 130 and 131 to 261, each round (7) from a
//       fresh module; prints the median and range of ns per frame. A plain
//       timing loop, not Google Benchmark.

const path = require('path');
const { makeStubGl } = require('./stub_gl.js');
const { makeDrawingLibrary } = require('./tarvik.js');

const MODEL_ID = 3;
const FRAME_STEP = 1 / 32;
const STORY_FRAMES = 131;  // frames 0 to 130
const AFTER_FRAMES = 131;  // frames 131 to 261
const CONTROL_COUNT = 19;

// A fresh module loaded and initialised; its clock is set before each frame.
async function load(createZorbel, opengl) {
  const zorbel = await createZorbel({ opengl, drawing: makeDrawingLibrary(opengl) });
  const controls = new Float64Array(CONTROL_COUNT + 1);  // by control id; slot 0 unused
  const host = { clock: 0, registered: [] };
  zorbel.patchControl({
    addControl(id, label, minimum, maximum, step, defaultValue) {
      host.registered.push({ id, label, minimum, maximum, step, defaultValue });
      if (id >= 1 && id <= CONTROL_COUNT) controls[id] = defaultValue;
    },
    getControlValue: (modelId, controlId) =>
      controlId >= 1 && controlId <= CONTROL_COUNT ? controls[controlId] : 0,
    getTime: () => host.clock,
  });
  const name = zorbel.getExportModelName();
  host.name = name;
  zorbel.assignID(MODEL_ID);
  if (!zorbel.init()) throw new Error(`${name}: init failed`);
  host.frame = (t) => {
    host.clock = t;
    zorbel.redraw_driver(MODEL_ID, 0);
  };
  return host;
}

function playFrames(host, first, count) {
  for (let f = first; f < first + count; ++f) host.frame(f * FRAME_STEP);
}

async function printDigest(createZorbel) {
  const gl = makeStubGl({ record: true });
  const start = gl.digest();
  const host = await load(createZorbel, gl);
  playFrames(host, 0, STORY_FRAMES + AFTER_FRAMES);
  console.log(
    `opengl calls, frames 0 to ${STORY_FRAMES + AFTER_FRAMES - 1}: ${gl.calls()}, ` +
      `digest of their arguments ${gl.digest()} (from ${start})`
  );
}

// printf's %g: six significant digits, trailing zeros dropped.
function formatG(value) {
  if (!Number.isFinite(value)) return Number.isNaN(value) ? 'nan' : value < 0 ? '-inf' : 'inf';
  if (value === 0) return Object.is(value, -0) ? '-0' : '0';
  const [mantissa, exponentText] = value.toExponential(5).split('e');
  const exponent = Number(exponentText);
  const trim = (text) => (text.includes('.') ? text.replace(/0+$/, '').replace(/\.$/, '') : text);
  if (exponent < -4 || exponent >= 6) {
    const sign = exponent < 0 ? '-' : '+';
    return `${trim(mantissa)}e${sign}${String(Math.abs(exponent)).padStart(2, '0')}`;
  }
  return trim(value.toFixed(5 - exponent));
}

// The same table as plugin-host's --list-controls.
async function listControls(createZorbel) {
  const host = await load(createZorbel, makeStubGl());
  const controls = host.registered;
  const labelWidth = Math.max(5, ...controls.map((c) => c.label.length));
  const column = (text) => String(text).padStart(10);
  console.log(`model '${host.name}', ${controls.length} controls:`);
  console.log(
    `${'id'.padStart(4)}  ${'label'.padEnd(labelWidth)}  ` +
      ['minimum', 'maximum', 'step', 'default'].map(column).join('  ')
  );
  for (const c of controls) {
    console.log(
      `${String(c.id).padStart(4)}  ${c.label.padEnd(labelWidth)}  ` +
        [c.minimum, c.maximum, c.step, c.defaultValue].map((v) => column(formatG(v))).join('  ')
    );
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const n = sorted.length;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

async function timeFrames(createZorbel, rounds) {
  const nsPerFrame = (start, count) => Number(process.hrtime.bigint() - start) / count;
  const story = [];
  const after = [];
  for (let r = 0; r < rounds; ++r) {
    const host = await load(createZorbel, makeStubGl());
    let start = process.hrtime.bigint();
    playFrames(host, 0, STORY_FRAMES);
    story.push(nsPerFrame(start, STORY_FRAMES));
    start = process.hrtime.bigint();
    playFrames(host, STORY_FRAMES, AFTER_FRAMES);
    after.push(nsPerFrame(start, AFTER_FRAMES));
  }
  const line = (name, values) =>
    console.log(
      `timing loop: ${name.padEnd(24)} ` +
        `${median(values).toFixed(0).padStart(8)} ns/frame, median of ${rounds} ` +
        `[${Math.min(...values).toFixed(0)}, ${Math.max(...values).toFixed(0)}]`
    );
  line('story_frames_0_to_130', story);
  line('after_story', after);
}

async function main() {
  const [modulePath, mode, rounds] = process.argv.slice(2);
  if (!modulePath || !['--digest', '--list-controls', '--time'].includes(mode)) {
    console.error('usage: node play_story.js ZORBEL_JS --digest | --list-controls | --time [ROUNDS]');
    process.exit(2);
  }
  const createZorbel = require(path.resolve(modulePath));
  if (mode === '--digest') {
    await printDigest(createZorbel);
  } else if (mode === '--list-controls') {
    await listControls(createZorbel);
  } else {
    await timeFrames(createZorbel, rounds ? Number(rounds) : 7);
  }
}

main().catch((error) => {
  console.error(`play_story: ${error.stack || error}`);
  process.exit(1);
});
