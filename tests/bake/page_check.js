#!/usr/bin/env node
// Usage: page_check.js PAGE.html SHOTS_DIR NODE FRAME...
//
// Opens a baked page in headless chromium with the network off and prints,
// as one JSON object, what it saw; story_page_test holds it to the bake:
//   frames: for each FRAME, PAGE.html#frame=FRAME opened afresh: the frame
//     and label the page shows, and the positions three.js holds for the
//     mesh of node NODE (its own plus each morph target by its influence,
//     added in float32 as three.js's shader adds them); a screenshot of the
//     window in SHOTS_DIR/page-FRAME.png (4 digits);
//   playing: the page opened without a frame, its clock driven by hand: the
//     frame shown at given times of the loop, after a pause, after the slider
//     is moved;
//   orbit: SHOTS_DIR/orbited.png after a drag on the view and
//     SHOTS_DIR/host-camera.png after the host camera button, from #frame=0;
//   requests, errors: every request the page made beyond its own file (each
//     refused), and every error it reported.
'use strict';

const path = require('path');
const {startBrowser, fileUrl} = require(path.join(__dirname, '../../tools/web/browser.js'));

const [page, shots, nodeName, ...frameArguments] = process.argv.slice(2);
if (!page || !shots || !nodeName) {
    console.error('usage: page_check.js PAGE.html SHOTS_DIR NODE FRAME...');
    process.exit(2);
}
const frames = frameArguments.map(Number);

function shotName(name) {
    return path.join(shots, name);
}

async function waitForFrame(browser, frame) {
    await browser.page.waitForFunction(
        (f) => window.bakePage && (window.bakePage.error || window.bakePage.renderedFrame === f),
        {timeout: 20000}, frame);
    const error = await browser.page.evaluate(() => window.bakePage.error);
    if (error) {
        throw new Error(`the page says: ${error}`);
    }
}

// The shown frame, its label, and the node's positions as three.js holds them.
function seen(nodeName) {
    const state = window.bakePage;
    const mesh = state.scene.getObjectByName(nodeName);
    let positions = null;
    if (mesh && mesh.isMesh) {
        const geometry = mesh.geometry;
        const base = geometry.attributes.position;
        const targets = geometry.morphAttributes.position || [];
        const influences = mesh.morphTargetInfluences || [];
        positions = [];
        for (let i = 0; i < base.count; ++i) {
            for (let c = 0; c < 3; ++c) {
                let p = Math.fround(base.getComponent(i, c));
                for (let t = 0; t < targets.length; ++t) {
                    if (influences[t] !== 0) {
                        const offset = Math.fround(targets[t].getComponent(i, c) * influences[t]);
                        p = Math.fround(p + (geometry.morphTargetsRelative ? offset : 0));
                    }
                }
                positions.push(p);
            }
        }
    }
    return {
        frame: state.frame,
        playing: state.playing,
        label: document.getElementById('frame').textContent,
        controlsHidden: document.getElementById('controls').hidden,
        positions,
    };
}

// Two animation frames of the page, so that what it drew is on the screen.
async function settle(browser) {
    await browser.page.evaluate(
        () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

async function main() {
    const result = {frames: [], playing: [], requests: null, errors: null};
    const browser = await startBrowser({width: 640, height: 480});
    try {
        // The clock the player reads, moved by hand.
        await browser.page.evaluateOnNewDocument(() => {
            let now = 0;
            performance.now = () => now;
            window.setClock = (milliseconds) => {
                now = milliseconds;
            };
        });
        for (const frame of frames) {
            await browser.open(`${fileUrl(page)}#frame=${frame}`);
            await waitForFrame(browser, frame);
            await settle(browser);
            await browser.screenshot(shotName(`page-${String(frame).padStart(4, '0')}.png`));
            result.frames.push({asked: frame, ...(await browser.page.evaluate(seen, nodeName))});
        }

        // Orbiting and back: a drag across the view, then the button.
        await browser.open(`${fileUrl(page)}#frame=0`);
        await waitForFrame(browser, 0);
        await browser.page.mouse.move(320, 240);
        await browser.page.mouse.down();
        await browser.page.mouse.move(420, 200, {steps: 8});
        await browser.page.mouse.up();
        await settle(browser);
        await browser.page.evaluate(() => {
            document.getElementById('controls').hidden = true;  // out of the picture
        });
        await settle(browser);
        await browser.screenshot(shotName('orbited.png'));
        await browser.page.evaluate(() => document.getElementById('host-view').click());
        await settle(browser);
        await browser.screenshot(shotName('host-camera.png'));

        // Playing, at times of the loop the test chooses.
        await browser.open(fileUrl(page));
        await browser.page.waitForFunction(() => window.bakePage && window.bakePage.ready);
        const playing = async (what) => {
            await settle(browser);
            result.playing.push({what, ...(await browser.page.evaluate(seen, nodeName))});
        };
        await playing('at the start');
        for (const seconds of [1.25, 1.28, 4.05, 4.07]) {
            await browser.page.evaluate((ms) => window.setClock(ms), seconds * 1000);
            await playing(`${seconds} s after the start`);
        }
        await browser.page.click('#play');
        await browser.page.evaluate(() => window.setClock(6000));
        await playing('paused, then 6 s after the start');
        await browser.page.evaluate(() => {
            const slider = document.getElementById('slider');
            slider.value = '100';
            slider.dispatchEvent(new Event('input'));
        });
        await playing('the slider moved to 100');
        await browser.page.click('#play');
        await browser.page.evaluate(() => window.setClock(6000 + 250));
        await playing('played again, 0.25 s later');
    } finally {
        result.requests = browser.requests;
        result.errors = browser.errors;
        await browser.close();
    }
    process.stdout.write(JSON.stringify(result));
}

main().catch((error) => {
    console.error(`page_check: ${error.stack || error}`);
    process.exit(1);
});
