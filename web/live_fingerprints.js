'use strict';
// The live page's run in node: the live module, its OpenGL answered by the
// page's own layer (fixed_function_gl.js, without WebGL) and its drawing
// library by tarvik.js, played as the page plays it. Prints what
// `plugin-host --fingerprints` writes for the same settings: one line a
// frame, its number and fingerprint; like the page it stops after a frame
// that diverges.
//
//   node web/live_fingerprints.js ZORBEL_LIVE_JS [--frames N] [--set LABEL=VALUE]...
//
// The host's warnings go to stderr as the page shows them; a setting the
// host refuses ends it with the host's message and status 1.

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

async function main() {
  const [modulePath, ...rest] = process.argv.slice(2);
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
  console.error('usage: node live_fingerprints.js ZORBEL_LIVE_JS [--frames N] [--set LABEL=VALUE]...');
  process.exit(2);
}

if (require.main === module) {
  main().catch((error) => {
    console.error(`live_fingerprints: ${error.stack || error}`);
    process.exit(1);
  });
}

module.exports = { liveFingerprints };
