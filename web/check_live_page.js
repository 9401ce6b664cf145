'use strict';
// The live page in a real browser (Debian's chromium, headless, driven by
// puppeteer-core through tools/web/browser.js, every request refused), held
// to plugin-host:
//
//   node web/check_live_page.js PAGE.html PLUGIN_HOST PLUGIN.so
//
// - for the default settings, the stylised story and a setting off its
//   slider's step, the page opened at #frame=N shows plugin-host's
//   --fingerprints line N at frames 0, 40, 100 and 129, and its 640x480 view
//   overlaps plugin-host's frame-N.png (the pixels that are not background)
//   with an intersection over union of at least 0.95;
// - 19 sliders, labelled, with the registered ranges and steps, and the
//   registered defaults kept even where a slider cannot show them;
// - one frame on, play and pause, restart, a slider moved (the address and
//   the options follow), the camera orbited and brought back;
// - refused settings show the host's message and start no run; a value
//   outside its range is passed on with the host's warning; a run that
//   diverges stops at plugin-host's frame with its message;
// - no request beyond the page itself, no error in the page.
//
// Prints each comparison and the costs seen (page size, time to frame 0,
// frames per second while playing); fails naming the first frame that
// differs.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { startBrowser, fileUrl } = require('../tools/web/browser.js');
const { pluginHostRuns } = require('./plugin_host_runs.js');
const { readPng } = require('./png.js');

const kFrames = [0, 40, 100, 129];
const kStories = [
  { name: 'default', settings: [] },
  { name: 'stylised', settings: ['zorbel=1'] },
  // 0.853 is not on the slider's 0.01 steps: the plug-in gets 0.853.
  { name: 'start y off its step', settings: ['start y=0.853'] },
];
const kMinOverlap = 0.95;
const kWidth = 640, kHeight = 480;

const [pagePath, pluginHost, plugin] = process.argv.slice(2);
if (!pagePath || !pluginHost || !plugin) {
  console.error('usage: node check_live_page.js PAGE.html PLUGIN_HOST PLUGIN.so');
  process.exit(2);
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zorbel-live-check-'));
const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

// ---- plugin-host

const hostRuns = pluginHostRuns(pluginHost, plugin, scratch);

// A hexadecimal float as the trace writes it.
function hexFloat(text) {
  const m = /^(-?)0x([01])(?:\.([0-9a-f]+))?p([+-]\d+)$/.exec(text);
  const fraction = m[3] || '';
  const value = parseInt(m[2] + fraction, 16) * Math.pow(2, Number(m[4]) - 4 * fraction.length);
  return m[1] ? -value : value;
}

// The controls as the plug-in registers them with plugin-host.
function registeredControls() {
  const trace = path.join(scratch, 'controls.trace');
  const result = hostRuns.run(['--list-controls', '--trace', trace]);
  if (result.status !== 0) throw new Error(`plugin-host --list-controls failed: ${result.says}`);
  return fs.readFileSync(trace, 'utf8').split('\n').filter((l) => l.startsWith('addControl '))
    .map((line) => {
      const m = /^addControl \d+ "(.*)" (\S+) (\S+) (\S+) (\S+)$/.exec(line);
      return { label: m[1], minimum: hexFloat(m[2]), maximum: hexFloat(m[3]),
               step: hexFloat(m[4]), defaultValue: hexFloat(m[5]) };
    });
}

// ---- pictures

// Pixels that are not the background (the colour of the top-left corner).
function foreground(picture) {
  const { rgba } = picture;
  const mask = new Uint8Array(picture.width * picture.height);
  for (let i = 0; i < mask.length; ++i) {
    let far = 0;
    for (let c = 0; c < 3; ++c) far = Math.max(far, Math.abs(rgba[4 * i + c] - rgba[c]));
    mask[i] = far > 16 ? 1 : 0;
  }
  return mask;
}

function overlap(a, b) {
  if (a.width !== b.width || a.height !== b.height) return { iou: 0, union: 0 };
  const ma = foreground(a), mb = foreground(b);
  let both = 0, either = 0;
  for (let i = 0; i < ma.length; ++i) {
    both += ma[i] & mb[i];
    either += ma[i] | mb[i];
  }
  return { iou: either === 0 ? 1 : both / either, union: either };
}

// ---- the page

const pageUrl = fileUrl(pagePath);

async function openPage(browser, hash) {
  await browser.open(`${pageUrl}${hash ? `#${hash}` : ''}`);
  await browser.page.waitForFunction(
    () => ['refused', 'paused', 'playing', 'stopped'].includes(document.documentElement.dataset.run),
    { timeout: 60000 });
  return shown(browser);
}

function shown(browser) {
  return browser.page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      state: document.documentElement.dataset.run,
      frame: $('frame').textContent,
      fingerprint: $('fingerprint').textContent,
      messages: $('messages').textContent,
      hash: location.hash,
      options: $('options').value,
    };
  });
}

// The viewport resized until the view is kWidth x kHeight CSS pixels.
async function fitView(browser) {
  for (let attempt = 0; attempt < 4; ++attempt) {
    const size = await browser.page.evaluate(() => {
      const view = document.getElementById('view');
      return { w: view.clientWidth, h: view.clientHeight, vw: innerWidth, vh: innerHeight };
    });
    if (size.w === kWidth && size.h === kHeight) return true;
    await browser.page.setViewport({ width: size.vw + kWidth - size.w,
                                     height: size.vh + kHeight - size.h, deviceScaleFactor: 1 });
  }
  return false;
}

async function viewShot(browser, file) {
  const box = await browser.page.evaluate(() => {
    const r = document.getElementById('view').getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
  await browser.page.screenshot({ path: file, type: 'png', clip: box });
  return readPng(file);
}

async function stories(browser) {
  for (const story of kStories) {
    const reference = hostRuns.played(story.settings, { pictures: true });
    for (const frame of kFrames) {
      const hash = [`frame=${frame}`, ...story.settings.map((s) => {
        const at = s.lastIndexOf('=');
        return `${encodeURIComponent(s.slice(0, at))}=${encodeURIComponent(s.slice(at + 1))}`;
      })].join('&');
      const page = await openPage(browser, hash);
      const what = `${story.name}, frame ${frame}`;
      const expected = reference.fingerprint(frame);
      const same = check(page.state === 'paused' && page.frame === String(frame) &&
                         page.fingerprint === expected,
                         `${what}: the page shows frame ${page.frame} (${page.state}) with fingerprint ` +
                         `${page.fingerprint}, plugin-host's is ${expected}`);
      if (!(await fitView(browser))) check(false, `${what}: the view cannot be made ${kWidth}x${kHeight}`);
      await browser.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
      const shot = await viewShot(browser, path.join(scratch, 'shot.png'));
      const mine = readPng(reference.picture(frame));
      const { iou, union } = overlap(shot, mine);
      check(iou >= kMinOverlap, `${what}: the view overlaps plugin-host's frame with IoU ${iou.toFixed(4)}, ` +
                                `below ${kMinOverlap}`);
      console.log(`live page: ${what.padEnd(32)} fingerprint ${page.fingerprint} ` +
                  `${same ? '= plugin-host\'s' : `!= plugin-host's ${expected}`}; overlap IoU ` +
                  `${iou.toFixed(4)} of ${union} pixels`);
    }
  }
}

async function sliders(browser, controls) {
  await openPage(browser, 'frame=0');
  const seen = await browser.page.evaluate(() => [...document.querySelectorAll('#controls .control')].map((row) => {
    const slider = row.querySelector('input');
    return { type: slider.type, label: row.querySelector(`label[for="${slider.id}"]`).textContent,
             min: slider.min, max: slider.max, step: slider.step,
             shown: row.querySelector('.value').value, outside: row.classList.contains('outside') };
  }));
  check(seen.length === 19 && controls.length === 19,
        `the page has ${seen.length} sliders, the plug-in registers ${controls.length} controls`);
  controls.forEach((c, i) => {
    const s = seen[i] || {};
    const reads = (text, value) => Math.fround(Number(text)) === value;
    check(s.type === 'range' && s.label === c.label && reads(s.min, c.minimum) &&
          reads(s.max, c.maximum) && reads(s.step, c.step) && reads(s.shown, c.defaultValue) &&
          s.outside === !(c.defaultValue >= c.minimum && c.defaultValue <= c.maximum),
          `slider ${i + 1}: ${JSON.stringify(s)} is not the control registered as ${JSON.stringify(c)}`);
  });
  console.log(`live page: ${seen.length} sliders, labelled ${seen.map((s) => `'${s.label}'`).join(', ')}`);
}

// One frame on, a slider moved, restart, play and pause.
async function playing(browser) {
  const reference = hostRuns.played([]);
  let page = await openPage(browser, 'frame=39');
  await browser.page.keyboard.press('ArrowRight');  // the key of one frame on
  page = await shown(browser);
  check(page.frame === '40' && page.fingerprint === reference.fingerprint(40) && page.hash === '#frame=40',
        `one frame on from 39 shows frame ${page.frame} (${page.fingerprint}) at ${page.hash}`);

  // A slider moved: the address and the options follow; restart plays it from 0.
  await browser.page.evaluate(() => {
    const row = [...document.querySelectorAll('#controls .control')]
      .find((r) => r.querySelector('label').textContent === 'back time');
    const slider = row.querySelector('input');
    slider.value = '4';
    slider.dispatchEvent(new Event('input'));
  });
  page = await shown(browser);
  check(page.hash === '#frame=40&back%20time=4' && page.options === "--set 'back time=4'",
        `after the slider: address ${page.hash}, options ${page.options}`);
  await browser.page.click('#copy');
  page = await shown(browser);
  check(page.options === "--set 'back time=4'", `copied: ${page.options}`);
  const moved = hostRuns.played(['back time=4'], { frames: 400 });
  await browser.page.click('#restart');
  await browser.page.waitForFunction(() => document.documentElement.dataset.run === 'playing');
  const start = { at: Date.now(), frame: Number((await shown(browser)).frame) };
  await new Promise((done) => setTimeout(done, 2000));
  const later = { at: Date.now(), frame: Number((await shown(browser)).frame) };
  await browser.page.keyboard.press('Space');  // the key of play and pause
  page = await shown(browser);
  const fps = (later.frame - start.frame) / ((later.at - start.at) / 1000);
  check(page.state === 'paused' && Number(page.frame) < 150 &&
        page.fingerprint === moved.fingerprint(Number(page.frame)) &&
        page.hash === `#frame=${page.frame}&back%20time=4`,
        `restarted with back time=4 and paused (${page.state}) at frame ${page.frame} (${page.fingerprint}, ` +
        `plugin-host's ${moved.fingerprint(Number(page.frame))}) at ${page.hash}`);
  console.log(`live page: restarted with back time=4, played at ${fps.toFixed(1)} frames a second, ` +
              `paused at frame ${page.frame} with plugin-host's fingerprint`);

  // What a frame costs the page, played and drawn: one frame on, 200 times.
  const ms = await browser.page.evaluate(() => {
    const step = document.getElementById('step');
    const begun = performance.now();
    for (let i = 0; i < 200; ++i) step.click();
    return (performance.now() - begun) / 200;
  });
  page = await shown(browser);
  check(page.fingerprint === moved.fingerprint(Number(page.frame)),
        `200 frames on, at frame ${page.frame}: ${page.fingerprint}, plugin-host's ` +
        `${moved.fingerprint(Number(page.frame))}`);
  console.log(`live page: a frame played and drawn costs the page ${ms.toFixed(2)} ms ` +
              `(as fast as it could go: ${(1000 / ms).toFixed(0)} frames a second)`);

  // A value typed off the slider's steps, then every control back to its default.
  const typed = async (label, text) => browser.page.evaluate((l, t) => {
    const row = [...document.querySelectorAll('#controls .control')]
      .find((r) => r.querySelector('label').textContent === l);
    const box = row.querySelector('.value');
    box.value = t;
    box.dispatchEvent(new Event('change'));
    return box.value;
  }, label, text);
  const kept = await typed('start y', '0.853');
  page = await shown(browser);
  check(kept === '0.853' && page.hash === `#frame=${page.frame}&back%20time=4&start%20y=0.853` &&
        page.options === "--set 'back time=4' --set 'start y=0.853'",
        `typed start y 0.853: the box shows ${kept}, the address is ${page.hash}, the options ${page.options}`);
  await typed('bounce', '0.5.0');
  page = await shown(browser);
  check(page.messages.includes("zorbel-live: error: --set bounce: '0.5.0' is not a number") &&
        !page.hash.includes('bounce'), `typed bounce 0.5.0: '${page.messages}' at ${page.hash}`);
  await browser.page.click('#defaults');
  page = await shown(browser);
  const shownValues = await browser.page.evaluate(
    () => [...document.querySelectorAll('#controls .value')].map((box) => box.value));
  const controls = registeredControls();
  check(page.hash === `#frame=${page.frame}` && page.options === '' &&
        shownValues.every((text, i) => Math.fround(Number(text)) === controls[i].defaultValue),
        `after defaults: the address is ${page.hash}, the options '${page.options}', the values ${shownValues}`);
  console.log('live page: a typed value off the steps and the defaults button follow the address and options');
  return fps;
}

// A slider moved while the page plays: the plug-in reads the value from the
// next frame on, as plugin-host replaying the story with it from there.
async function movedWhilePlaying(browser) {
  await openPage(browser, '');
  await browser.page.waitForFunction(() => Number(document.getElementById('frame').textContent) >= 20);
  // Within one piece of script: no frame is played between the two.
  const before = await browser.page.evaluate(() => {
    const frame = Number(document.getElementById('frame').textContent);
    const row = [...document.querySelectorAll('#controls .control')]
      .find((r) => r.querySelector('label').textContent === 'zorbel');
    const slider = row.querySelector('input');
    slider.value = '1';
    slider.dispatchEvent(new Event('input'));
    return frame;
  });
  await browser.page.waitForFunction((f) => Number(document.getElementById('frame').textContent) >= f + 15,
                                     {}, before);
  await browser.page.click('#play');
  const page = await shown(browser);
  const replayed = hostRuns.changedFrom(15, '0x1p+0', before + 1);
  check(page.state === 'paused' && page.fingerprint === replayed.fingerprint(Number(page.frame)),
        `"zorbel" set to 1 while playing after frame ${before}: at frame ${page.frame} the page shows ` +
        `${page.fingerprint}, plugin-host ${replayed.fingerprint(Number(page.frame))}`);
  console.log(`live page: "zorbel" set to 1 while playing, after frame ${before}: paused at frame ` +
              `${page.frame} with plugin-host's fingerprint of that run`);
}

// The camera orbited by the mouse, and the host's camera again.
async function orbit(browser) {
  await openPage(browser, 'frame=40');
  await fitView(browser);
  const before = await viewShot(browser, path.join(scratch, 'before.png'));
  const box = await browser.page.evaluate(() => {
    const r = document.getElementById('view').getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await browser.page.mouse.move(box.x, box.y);
  await browser.page.mouse.down();
  await browser.page.mouse.move(box.x + 120, box.y + 40, { steps: 4 });
  await browser.page.mouse.up();
  const turned = await viewShot(browser, path.join(scratch, 'turned.png'));
  await browser.page.click('#home');
  const back = await viewShot(browser, path.join(scratch, 'back.png'));
  check(!before.rgba.equals(turned.rgba), 'dragging on the view does not turn the camera');
  check(before.rgba.equals(back.rgba), 'the host\'s camera button does not give the host\'s view back');
  console.log('live page: the mouse orbits the camera; the button brings back the host\'s view, pixel for pixel');
}

async function refusals(browser) {
  const cases = [
    { hash: 'bounce=abc', host: ['--set', 'bounce=abc'] },
    { hash: 'nosuch=1&frame=3', host: ['--set', 'nosuch=1'] },
    { hash: 'zorbel', host: ['--set', 'zorbel'] },
    { hash: 'frame=2.5', says: "frame: '2.5' is not a whole number from 0 to 99999 (see --help)" },
  ];
  for (const c of cases) {
    const says = c.says || hostRuns.run(['--list-controls', ...c.host]).says.pop().replace(/^error: /, '');
    const page = await openPage(browser, c.hash);
    const sliderCount = await browser.page.evaluate(() => document.querySelectorAll('input[type=range]').length);
    check(page.state === 'refused' && page.messages.includes(`zorbel-live: error: ${says}`) &&
          sliderCount === 0 && page.fingerprint === '-',
          `#${c.hash}: the page (${page.state}, ${sliderCount} sliders) says '${page.messages}', ` +
          `not the host's '${says}'`);
    console.log(`live page: #${c.hash} refused with the host's message: ${says}`);
  }
  // Outside its range: passed on, with the host's warning.
  const outside = hostRuns.played(['back time=100']);
  const warning = outside.says.find((l) => l.startsWith('warning: control'));
  let page = await openPage(browser, 'back%20time=100&frame=5');
  check(page.state === 'paused' && page.messages.includes(`zorbel-live: ${warning}`) &&
        page.fingerprint === outside.fingerprint(5),
        `#back%20time=100: '${page.messages}' at frame ${page.frame} (${page.fingerprint}); ` +
        `plugin-host says '${warning}', ${outside.fingerprint(5)}`);
  console.log(`live page: a value outside its range is passed on with the host's ${warning}`);

  // Diverged: stops where plugin-host first warns of a non-finite vertex.
  const long = hostRuns.played([], { frames: 1100 });
  const told = long.says.filter((l) => l.startsWith('warning: frame'));
  const at = Number(/frame (\d+)/.exec(told[told.length - 1])[1]);
  page = await openPage(browser, 'frame=1100');
  check(page.state === 'stopped' && page.frame === String(at) && page.fingerprint === long.fingerprint(at) &&
        told.every((line) => page.messages.includes(`zorbel-live: ${line}`)),
        `#frame=1100: the page is ${page.state} at frame ${page.frame} (${page.fingerprint}) saying ` +
        `'${page.messages}'; plugin-host's run diverged at ${at} (${long.fingerprint(at)}) saying ${told}`);
  console.log(`live page: the run diverges and stops at frame ${at}, as plugin-host tells it`);
}

async function main() {
  const controls = registeredControls();
  const browser = await startBrowser({ width: 940, height: 560 });
  let fps = 0, firstFrameMs = 0;
  try {
    const begun = Date.now();
    await openPage(browser, 'frame=0');
    firstFrameMs = Date.now() - begun;
    const marked = await browser.page.evaluate(
      () => performance.getEntriesByName('zorbel-live: first frame shown')[0].startTime);
    console.log(`live page: frame 0 shown ${marked.toFixed(0)} ms after the page began loading ` +
                `(${firstFrameMs} ms from the browser's request)`);
    await stories(browser);
    await sliders(browser, controls);
    fps = await playing(browser);
    await movedWhilePlaying(browser);
    await orbit(browser);
    await refusals(browser);
    check(browser.requests.length === 0, `the page made requests: ${browser.requests.join(', ')}`);
    check(browser.errors.length === 0, `errors in the page: ${browser.errors.join('; ')}`);
  } finally {
    await browser.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  const size = fs.statSync(pagePath).size;
  console.log(`live page: ${size} bytes; no request beyond itself, no error in the page; ` +
              `${fps.toFixed(1)} frames a second while playing`);
  if (failures.length > 0) {
    console.error(`*** live page: ${failures.length} check(s) failed; the first:\n***   ${failures[0]}`);
    failures.slice(1).forEach((f) => console.error(`***   ${f}`));
    process.exit(1);
  }
  console.log('live page: every check passed');
}

main().catch((error) => {
  console.error(`*** live page: ${error.stack || error}`);
  fs.rmSync(scratch, { recursive: true, force: true });
  process.exit(1);
});
