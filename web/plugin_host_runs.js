'use strict';
// plugin-host's runs, as the live page's checks hold the page to them: each
// in a folder of its own under scratch, with its fingerprints by frame and
// what it says after its name.

const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

// The lines of text that start with the program's name, without it; its
// progress line left out.
function says(text, program) {
  return text.split('\n').filter((l) => l.startsWith(`${program}: `))
    .map((l) => l.slice(program.length + 2)).filter((l) => !l.startsWith('rendering '));
}

function pluginHostRuns(pluginHost, plugin, scratch) {
  let runs = 0;

  // plugin-host PLUGIN --out DIR --fingerprints DIR/fingerprints.txt ARGS;
  // pictures: also every frame's PNG, at the host's size (else 16x16).
  function run(args, { pictures = false } = {}) {
    const dir = path.join(scratch, `plugin-host-${++runs}`);
    fs.mkdirSync(dir, { recursive: true });
    const file = path.join(dir, 'fingerprints.txt');
    const result = spawnSync(pluginHost, [plugin, '--out', dir, '--fingerprints', file,
                                          ...(pictures ? ['--png-frames'] : ['--size', '16x16']), ...args],
                             { encoding: 'utf8' });
    const lines = result.status === 0 ? fs.readFileSync(file, 'utf8').trim().split('\n') : [];
    return {
      dir,
      status: result.status,
      lines,
      says: says(result.stderr, 'plugin-host'),
      fingerprint: (frame) => (lines[frame] || '').split(' ')[1],
      picture: (frame) => path.join(dir, `frame-${String(frame).padStart(4, '0')}.png`),
    };
  }

  return {
    run,
    // Frames 0 to frames - 1 with the settings (LABEL=VALUE).
    played(settings, { frames = 130, pictures = false } = {}) {
      return run(['--frames', String(frames), ...settings.flatMap((s) => ['--set', s])], { pictures });
    },
    // The default story with control id's value changed to value (as the
    // trace writes it) from frame on: its trace replayed with those answers,
    // which is what a host does with a control changed while it plays.
    changedFrom(id, value, frame) {
      const recorded = run(['--trace', path.join(scratch, 'recorded.trace')]);
      if (recorded.status !== 0) throw new Error(`plugin-host: ${recorded.says.join('; ')}`);
      let on = false;
      const lines = fs.readFileSync(path.join(scratch, 'recorded.trace'), 'utf8').split('\n').map((line) => {
        on = on || line === `export redraw_driver 1 ${frame}`;
        const read = `getControlValue 1 ${id} -> `;
        return on && line.startsWith(read) ? `${read}${value}` : line;
      });
      fs.writeFileSync(path.join(scratch, 'changed.trace'), lines.join('\n'));
      return run(['--replay', path.join(scratch, 'changed.trace'), '--no-render',
                  '--trace', path.join(scratch, 'replayed.trace')]);
    },
  };
}

module.exports = { pluginHostRuns, says };
