'use strict';
// The live page's run in node (live_fingerprints.js: the page's module, its
// OpenGL layer and drawing library) held to plugin-host, frame by frame:
//
//   node web/check_live_runs.js ZORBEL_LIVE_JS PLUGIN_HOST PLUGIN.so
//
// For each setting, every frame's fingerprint equals plugin-host's
// --fingerprints line; what the host says (warnings, a refusal) is the same
// after the program's name; a run that diverges stops where plugin-host
// tells of the first non-finite vertex; and the host's number syntax reads
// each spelling alike, to the bit (frame 0 reads the value of "start x").
// A control changed while the page plays reaches the plug-in from the next
// frame on: held to plugin-host replaying the default story's trace with
// that control's value changed from that frame on. Prints the fingerprints
// at frames 0, 40, 100 and 129 of each story; fails naming the first frame
// or message that differs.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { liveFingerprints } = require('./live_fingerprints.js');
const { pluginHostRuns, says } = require('./plugin_host_runs.js');

const kShown = [0, 40, 100, 129];
const kStories = [
  { name: 'default', settings: [] },
  { name: 'stylised', settings: ['zorbel=1'] },
  { name: 'start y off its step', settings: ['start y=0.853'] },
  { name: 'back time outside its range', settings: ['back time=100'] },
  { name: 'wall turned 37 degrees', settings: ['wall rotate=37'] },
  { name: 'several', settings: ['zorbel=1', 'velocity z=7.5', 'wall x=1.5', 'back interval=2', 'bounce=0.35'] },
  { name: 'unknown label', settings: ['nosuch=1'] },
  { name: 'not LABEL=VALUE', settings: ['zorbel'] },
  { name: 'diverging past the story', settings: [], frames: 1100 },
];
// The host's number syntax, spellings it takes and refuses.
const kSpellings = [
  '2', '-0.5', '+1e3', '.25', '5.', '1e-400', '0', '-0', '+-3', '-+3', '0x10', 'inf', '-nan',
  'infinity', 'nan(1)', '1e999', ' 1', '1 ', '', '1,5', '1e', '1e+', '-.5e-1', '00012', '0.1',
  '2.5000000000000001', '1.7976931348623157e308', '4.9e-324', '2.2250738585072011e-308',
  '123456789012345678901234567890', '3.14159265358979323846264338327950288',
];

const [modulePath, pluginHost, plugin] = process.argv.slice(2);
if (!modulePath || !pluginHost || !plugin) {
  console.error('usage: node check_live_runs.js ZORBEL_LIVE_JS PLUGIN_HOST PLUGIN.so');
  process.exit(2);
}
const createZorbelLive = require(path.resolve(modulePath));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zorbel-live-runs-'));

const hostRuns = pluginHostRuns(pluginHost, plugin, scratch);
const hostRun = (settings, frames) => hostRuns.played(settings, { frames });

async function pageRun(settings, frames, changes) {
  const run = await liveFingerprints(createZorbelLive, settings, frames, changes);
  const said = says(run.messages.join('\n'), 'zorbel-live');
  if (run.refused) said.push(`error: ${run.refused}`);
  return { lines: run.lines || [], says: said };
}

// The first difference between plugin-host's run and the page's, or null.
function difference(host, page) {
  const told = host.says.length === page.says.length && host.says.every((l, i) => l === page.says[i]);
  if (!told) return `plugin-host says ${JSON.stringify(host.says)}, the page ${JSON.stringify(page.says)}`;
  // The page stops after the frame where the host first tells of a
  // non-finite vertex; plugin-host plays on.
  const diverged = host.says.map((l) => /^warning: frame (\d+) .* not a finite number/.exec(l)).find(Boolean);
  const frames = diverged ? Number(diverged[1]) + 1 : host.lines.length;
  for (let i = 0; i < Math.max(frames, page.lines.length); ++i) {
    if (host.lines[i] !== page.lines[i]) {
      return `frame ${i}: plugin-host ${host.lines[i] || '(none)'}, the page ${page.lines[i] || '(none)'}`;
    }
  }
  return null;
}

async function main() {
  const failures = [];
  for (const story of kStories) {
    const frames = story.frames || 130;
    const host = hostRun(story.settings, frames);
    const page = await pageRun(story.settings, frames);
    const differs = difference(host, page);
    const what = `${story.name}${story.settings.length ? ` (${story.settings.join(', ')})` : ''}`;
    if (differs) {
      failures.push(`${what}: ${differs}`);
      continue;
    }
    const shown = page.lines.length === 0 ? `refused: ${page.says[page.says.length - 1]}`
      : `${page.lines.length} frames identical; ` +
        kShown.filter((f) => f < page.lines.length).map((f) => page.lines[f]).join(', ') +
        (page.lines.length !== host.lines.length ? `; stopped after frame ${page.lines.length - 1}, ` +
          `where plugin-host says it diverged` : '');
    console.log(`live run: ${what}: ${shown}`);
  }
  // "zorbel" (control 15) set to 1 before frame 40, as a slider moved while playing.
  const changed = difference(hostRuns.changedFrom(15, '0x1p+0', 40), await pageRun([], 130, { 40: ['zorbel=1'] }));
  if (changed) failures.push(`zorbel=1 from frame 40 on: ${changed}`);
  else console.log('live run: zorbel=1 set before frame 40: 130 frames identical to plugin-host replaying ' +
                   'the default story with it from frame 40 on');

  let spelt = 0;
  for (const text of kSpellings) {
    const setting = [`start x=${text}`];
    const differs = difference(hostRun(setting, 1), await pageRun(setting, 1));
    if (differs) failures.push(`start x=${JSON.stringify(text)}: ${differs}`);
    else ++spelt;
  }
  console.log(`live run: ${spelt} of ${kSpellings.length} spellings of a number read as plugin-host reads them`);
  fs.rmSync(scratch, { recursive: true, force: true });
  if (failures.length > 0) {
    failures.forEach((f) => console.error(`*** live run: ${f}`));
    process.exit(1);
  }
}

main().catch((error) => {
  console.error(`*** live run: ${error.stack || error}`);
  fs.rmSync(scratch, { recursive: true, force: true });
  process.exit(1);
});
