// The browser the page checks run (tools/web/browser.js): it refuses and
// records every request a page makes beyond its own file, whether to the
// network or to a file beside it, takes screenshots at the size asked, and
// leaves no profile behind.
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const {startBrowser, fileUrl} = require(path.join(__dirname, '../../tools/web/browser.js'));

function folder() {
    return fs.mkdtempSync(path.join(os.tmpdir(), 'browser-harness-test-'));
}

test('refuses and records every request beyond the page', async () => {
    const dir = folder();
    try {
        fs.writeFileSync(path.join(dir, 'beside.txt'), 'a file the page must not need');
        fs.writeFileSync(path.join(dir, 'page.html'), `<!DOCTYPE html>
<img src="http://example.invalid/picture.png">
<script>
window.done = Promise.allSettled([fetch('beside.txt'), fetch('https://example.invalid/data')]);
</script>`);
        const browser = await startBrowser({width: 320, height: 200});
        try {
            await browser.open(`${fileUrl(path.join(dir, 'page.html'))}#frame=3`);
            const outcomes = await browser.page.evaluate(
                () => window.done.then((all) => all.map((outcome) => outcome.status)));
            assert.deepStrictEqual(outcomes, ['rejected', 'rejected']);
            assert.deepStrictEqual([...browser.requests].sort(), [
                'http://example.invalid/picture.png',
                'https://example.invalid/data',
                fileUrl(path.join(dir, 'beside.txt')),
            ].sort());
        } finally {
            await browser.close();
        }
    } finally {
        fs.rmSync(dir, {recursive: true, force: true});
    }
});

test('takes a screenshot of the window at the size asked, and leaves no profile', async () => {
    const dir = folder();
    let profile = null;
    try {
        fs.writeFileSync(path.join(dir, 'page.html'),
                         '<!DOCTYPE html><body style="margin:0;background:#ff0000"></body>');
        const browser = await startBrowser({width: 640, height: 480});
        profile = browser.profile;
        assert.ok(fs.existsSync(profile));
        try {
            await browser.open(fileUrl(path.join(dir, 'page.html')));
            await browser.screenshot(path.join(dir, 'shot.png'));
            assert.deepStrictEqual(browser.requests, []);
        } finally {
            await browser.close();
        }
        const png = fs.readFileSync(path.join(dir, 'shot.png'));
        assert.strictEqual(png.toString('latin1', 1, 4), 'PNG');
        assert.strictEqual(png.readUInt32BE(16), 640);  // IHDR's width and height
        assert.strictEqual(png.readUInt32BE(20), 480);
    } finally {
        fs.rmSync(dir, {recursive: true, force: true});
    }
    assert.strictEqual(fs.existsSync(profile), false);
});
