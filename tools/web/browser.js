// A headless browser for checking the project's pages: Debian's chromium,
// driven by puppeteer-core, with the network off.
//
//   const {startBrowser, fileUrl} = require('./tools/web/browser.js');
//   const browser = await startBrowser({width: 640, height: 480});
//   try {
//       await browser.open(fileUrl('out/ball.html') + '#frame=40');
//       await browser.screenshot('shot.png');
//       // browser.page is puppeteer's page; browser.requests every request
//       // the page made beyond the file it opened (each refused);
//       // browser.errors what the page reported as errors.
//   } finally {
//       await browser.close();
//   }
//
// The browser is $CHROMIUM, or the first chromium on PATH. It starts with a
// new empty profile (removed by close()) and the flags a headless Chromium
// needs on a machine without a GPU or a network; as root it also needs
// --no-sandbox, which turns its protection off, so it is given only then.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const url = require('url');
const puppeteer = require('puppeteer-core');

const kFlags = [
    '--headless',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-quic',
    // WebGL without a GPU: the software renderer Chromium ships.
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    // No name resolves: nothing leaves the machine even if a request got past
    // the page's own refusal below.
    '--host-resolver-rules=MAP * ~NOTFOUND',
];

function findChromium() {
    if (process.env.CHROMIUM) {
        return process.env.CHROMIUM;
    }
    for (const folder of (process.env.PATH || '').split(path.delimiter)) {
        const candidate = path.join(folder || '.', 'chromium');
        try {
            fs.accessSync(candidate, fs.constants.X_OK);
            return candidate;
        } catch (error) {
            // not here
        }
    }
    throw new Error('no chromium on PATH (scripts/setup installs Debian\'s); or set CHROMIUM to one');
}

// The file: URL of a path.
function fileUrl(file) {
    return url.pathToFileURL(path.resolve(file)).href;
}

// Starts the browser with one page of width x height CSS pixels at one
// device pixel each. Every request the page makes beyond the document that
// open() loads is refused and recorded in requests.
async function startBrowser({width = 640, height = 480} = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zorbel-chromium-'));
    const args = [...kFlags, `--user-data-dir=${profile}`];
    if (process.getuid && process.getuid() === 0) {
        args.push('--no-sandbox');
    }
    let browser;
    try {
        browser = await puppeteer.launch({
            executablePath: findChromium(),
            headless: true,
            pipe: true,
            args,
            userDataDir: profile,
            defaultViewport: {width, height, deviceScaleFactor: 1},
        });
    } catch (error) {
        fs.rmSync(profile, {recursive: true, force: true});
        throw error;
    }
    const page = await browser.newPage();
    const requests = [];
    const errors = [];
    let document = null;
    await page.setRequestInterception(true);
    page.on('request', (request) => {
        if (request.url().split('#')[0] === document) {
            request.continue();
        } else {
            requests.push(request.url());
            request.abort('blockedbyclient');
        }
    });
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('console', (message) => {
        if (message.type() === 'error') {
            errors.push(message.text());
        }
    });
    return {
        browser,
        page,
        requests,
        errors,
        profile,
        // Loads address afresh (its fragment too) and waits for its load event.
        async open(address) {
            document = address.split('#')[0];
            await page.goto('about:blank');
            await page.goto(address, {waitUntil: 'load'});
        },
        // The page's viewport as a PNG file.
        async screenshot(file) {
            await page.screenshot({path: file, type: 'png'});
        },
        async close() {
            try {
                await browser.close();
            } finally {
                fs.rmSync(profile, {recursive: true, force: true});
            }
        },
    };
}

module.exports = {startBrowser, fileUrl, findChromium};
