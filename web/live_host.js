'use strict';
// One run of the live module (zorbel_live.js: the plug-in with plugin-host's
// session, clock, trace and settings, web/live_run.cpp), for the page and
// for node alike. The module is fresh for each run: a fresh load of the
// plug-in, its frames from 0.
//
//   const run = await openLiveRun(createZorbelLive, {
//     opengl, drawing,            // what answers the OpenGL and drawing calls
//     settings: ['zorbel=1'],     // LABEL=VALUE, in order, as with --set
//     frame: '40',                // optional: the frame to open at, as text
//     onMessage: (line) => ...,   // the host's warnings, as it writes them
//   });
//   if (run.refused) { /* the host's message; nothing was played */ }
//   run.playFrame(view)  // false once the run cannot go on
//   run.frame, run.time, run.fingerprint, run.diverged, run.controls, run.set('bounce=0.3')
//
// A view is {width, height, pixelWidth, pixelHeight, yaw, tilt, zoom}: the
// picture's size and pixels and the orbit of the host's camera.

(function (root) {
  async function openLiveRun(createZorbelLive, { opengl, drawing, settings = [], frame, onMessage }) {
    const messages = onMessage || (() => {});
    const module = await createZorbelLive({ opengl, drawing, print: messages, printErr: messages });
    const text = (name, ...args) =>
      module.ccall(name, 'string', args.map((a) => (typeof a === 'string' ? 'string' : 'number')), args);
    const number = (name, ...args) =>
      module.ccall(name, 'number', args.map((a) => (typeof a === 'string' ? 'string' : 'number')), args);
    const refused = () => ({ refused: text('live_message') });

    let openAt = null;
    if (frame !== undefined && frame !== null) {
      openAt = number('live_parse_frame', String(frame));
      if (openAt < 0) return refused();
    }
    for (const setting of settings) {
      if (!number('live_add_setting', setting)) return refused();
    }
    if (!number('live_start')) return refused();

    const controls = [];
    for (let i = 0; i < number('live_control_count'); ++i) {
      const field = (k) => number('live_control_number', i, k);
      controls.push({
        label: text('live_control_label', i),
        minimum: field(0),
        maximum: field(1),
        step: field(2),
        defaultValue: field(3),
      });
    }
    const viewArguments = (v) => [v.width, v.height, v.pixelWidth, v.pixelHeight, v.yaw, v.tilt, v.zoom];

    return {
      modelName: text('live_model_name'),
      controls,
      openAt,
      maxFrames: number('live_max_frames'),
      step: number('live_step'),
      // The value the host keeps for control i (registered default or set).
      value: (i) => number('live_control_number', i, 4),
      // Every control back to its registered default, from the next frame on.
      resetControls() {
        number('live_reset_controls');
      },
      // LABEL=VALUE from the next frame on: null, or the host's message.
      set(setting) {
        return number('live_set', setting) ? null : text('live_message');
      },
      playFrame(view) {
        return number('live_play_frame', ...viewArguments(view)) !== 0;
      },
      view(view) {
        number('live_view', ...viewArguments(view));
      },
      get frame() {
        return number('live_frame');
      },
      get time() {
        return number('live_time');
      },
      get fingerprint() {
        return text('live_fingerprint');
      },
      get diverged() {
        return number('live_diverged') !== 0;
      },
    };
  }

  if (typeof module === 'object' && module.exports) {
    module.exports = { openLiveRun };
  } else {
    root.openLiveRun = openLiveRun;
  }
})(this);
