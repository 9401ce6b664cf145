'use strict';
// The live page's run in node: the live module, its OpenGL answered by the
// page's own layer (fixed_function_gl.js, without WebGL) and its drawing
// library by tarvik.js, played as the page plays it. Prints what
// `plugin-host --fingerprints` writes for the same settings: one line a
// frame, its number and fingerprint; like the page it stops after a frame
// that diverges.
//
//   node web/live_fingerprints.js ZORBEL_LIVE_JS [--frames N] [--set LABEL=VALUE]...
//   node web/live_fingerprints.js ZORBEL_LIVE_JS --time [ROUNDS]
//
// The host's warnings go to stderr as the page shows them; a setting the
// host refuses ends it with the host's message and status 1. With --time it
// times the default story's frames as the page plays them, without drawing
// (frames 0 to 130, then 131 to 261, each round from a fresh module): a
// plain timing loop, not Google Benchmark.

const path = require('path');
const { makeFixedFunctionGl } = require('./fixed_function_gl.js');
const { makeDrawingLibrary } = require('./tarvik.js');
const { openLiveRun } = require('./live_host.js');

const kProgram = 'zorbel-live';
const kView = { width: 640, height: 480, pixelWidth: 640, pixelHeight: 480, yaw: 0, tilt: 20, zoom: 1 };

// The run of frames 0 to frames - 1 with the settings: {lines} (the
// fingerprint lines), or {refused} (the host's message); and {messages},
// the host's lines as it wrote them. changes[N] holds settings made before
// frame N, as a slider moved while the page plays.
async function liveFingerprints(createZorbelLive, settings, frames, changes = {}) {
  const opengl = makeFixedFunctionGl();
  const messages = [];
  const run = await openLiveRun(createZorbelLive, {
    opengl,
    drawing: makeDrawingLibrary(opengl),
    settings,
    onMessage: (line) => messages.push(line),
  });
  if (run.refused) return { refused: run.refused, messages };
  const lines = [];
  for (let frame = 0; frame < frames && !run.diverged; ++frame) {
    for (const setting of changes[frame] || []) {
      const refused = run.set(setting);
      if (refused) return { refused, messages };
    }
    opengl.startScene();
    if (!run.playFrame(kView)) break;
    lines.push(`${run.frame} ${run.fingerprint}`);
  }
  return { lines, messages };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const n = sorted.length;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

async function timeFrames(createZorbelLive, rounds) {
  const stretches = [{ name: 'story_frames_0_to_130', frames: 131, ns: [] },
                     { name: 'after_story', frames: 131, ns: [] }];
  for (let round = 0; round < rounds; ++round) {
    const opengl = makeFixedFunctionGl();
    const run = await openLiveRun(createZorbelLive, { opengl, drawing: makeDrawingLibrary(opengl) });
    for (const stretch of stretches) {
      const start = process.hrtime.bigint();
      for (let i = 0; i < stretch.frames; ++i) {
        opengl.startScene();
        run.playFrame(kView);
      }
      stretch.ns.push(Number(process.hrtime.bigint() - start) / stretch.frames);
    }
  }
  for (const { name, ns } of stretches) {
    console.log(`timing loop: ${name.padEnd(24)} ${median(ns).toFixed(0).padStart(8)} ns/frame, ` +
                `median of ${rounds} [${Math.min(...ns).toFixed(0)}, ${Math.max(...ns).toFixed(0)}]`);
  }
}

async function main() {
  const [modulePath, ...rest] = process.argv.slice(2);
  if (modulePath && rest[0] === '--time') {
    await timeFrames(require(path.resolve(modulePath)), rest[1] ? Number(rest[1]) : 7);
    return;
  }
  let frames = 130;
  const settings = [];
  for (let i = 0; i < rest.length; i += 2) {
    if (rest[i] === '--frames' && i + 1 < rest.length) frames = Number(rest[i + 1]);
    else if (rest[i] === '--set' && i + 1 < rest.length) settings.push(rest[i + 1]);
    else usage();
  }
  if (!modulePath || !(frames >= 1)) usage();
  const result = await liveFingerprints(require(path.resolve(modulePath)), settings, frames);
  result.messages.forEach((line) => console.error(line));
  if (result.refused) {
    console.error(`${kProgram}: error: ${result.refused}`);
    process.exit(1);
  }
  process.stdout.write(result.lines.map((line) => `${line}\n`).join(''));
}

function usage() {
  console.error('usage: node live_fingerprints.js ZORBEL_LIVE_JS [--frames N] [--set LABEL=VALUE]... | ' +
                '--time [ROUNDS]');
  process.exit(2);
}

if (require.main === module) {
  main().catch((error) => {
    console.error(`live_fingerprints: ${error.stack || error}`);
    process.exit(1);
  });
}

module.exports = { liveFingerprints };
