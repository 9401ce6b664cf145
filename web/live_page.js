'use strict';
// zorbel-live.html: the page is the plug-in's host. It runs the live module
// (the plug-in with plugin-host's own session, clock, trace and settings)
// frame by frame at the host's step, draws each frame with its own
// fixed-function OpenGL over WebGL, shows the controls the plug-in registers
// as sliders, and keeps the settings in its address:
//
//   zorbel-live.html#frame=40&zorbel=1&back%20time=2
//
// opens paused after frame 40 (frame 0 is the first call) with those values,
// each control by its label as with plugin-host --set. Without frame= it
// plays from frame 0. Keys as in the viewer: Space play or pause, Right
// arrow one frame on, R restart.

(function () {
  const kDegreesPerPixel = 0.4;  // the viewer's mouse
  const kZoomPerNotch = 1.1;
  const kMinZoom = 0.2, kMaxZoom = 10;
  const kMaxTilt = 89;
  const kMostFramesPerPaint = 8;  // beyond that the clock is let go, not chased
  const kHostView = { yaw: 0, tilt: 20, zoom: 1 };

  const $ = (id) => document.getElementById(id);
  const canvas = $('view');
  const webgl = canvas.getContext('webgl', { antialias: true, preserveDrawingBuffer: true });
  if (!webgl) {
    message('error', 'this browser gives the page no WebGL, so it cannot draw');
    return;
  }
  const gl = makeFixedFunctionGl(webgl);
  const drawing = makeDrawingLibrary(gl);

  let run = null;          // the live run, or null while none is open
  let settings = new Map();  // label -> value text, as the user gave them
  let playing = false;
  let stopped = false;  // the run plays no more frames
  let clockStart = 0, framesSinceStart = 0;
  let orbit = { ...kHostView };
  let opening = 0;  // counts the runs opened, so that a late one is dropped

  // What the page is doing, on the document for whoever waits on it:
  // opening, refused (no run), paused, playing, stopped (no more frames).
  function state(name) {
    document.documentElement.dataset.run = name;
  }

  // ---- messages

  function message(kind, text) {
    const line = document.createElement('div');
    line.className = kind;
    line.textContent = text;
    $('messages').appendChild(line);
  }
  // The host's own lines (stderr): its warnings, and the divergence.
  function hostLine(text) {
    message(/: warning: /.test(text) ? 'warning' : 'note', text);
  }

  // ---- numbers as text

  // The shortest decimal that reads back as the float value: how a
  // registered float is shown and given to a slider.
  function floatText(value) {
    for (let digits = 1; digits <= 9; ++digits) {
      const candidate = Number(value.toPrecision(digits));
      if (Math.fround(candidate) === value) return String(candidate);
    }
    return String(value);
  }

  // A word as a POSIX shell reads it.
  function shellWord(text) {
    return /^[A-Za-z0-9_.,:/=+-]+$/.test(text) ? text : `'${text.replace(/'/g, `'\\''`)}'`;
  }

  // ---- the address

  function readAddress() {
    const found = { frame: null, settings: [], refused: null };
    for (const part of location.hash.replace(/^#/, '').split('&')) {
      if (part === '') continue;
      const equals = part.indexOf('=');
      let key, value;
      try {
        key = decodeURIComponent(equals < 0 ? part : part.slice(0, equals));
        value = equals < 0 ? null : decodeURIComponent(part.slice(equals + 1));
      } catch (error) {
        found.refused = `the address part '${part}' is not URL-encoded text`;
        return found;
      }
      if (key === 'frame' && value !== null) found.frame = value;
      else found.settings.push(value === null ? key : `${key}=${value}`);
    }
    return found;
  }

  function writeAddress() {
    const parts = [];
    if (run && !playing && run.frame >= 0) parts.push(`frame=${run.frame}`);
    for (const [label, text] of settings) {
      parts.push(`${encodeURIComponent(label)}=${encodeURIComponent(text)}`);
    }
    history.replaceState(null, '', parts.length ? `#${parts.join('&')}` : location.pathname + location.search);
    $('options').value = optionsText();
  }

  function optionsText() {
    return [...settings].map(([label, text]) => `--set ${shellWord(`${label}=${text}`)}`).join(' ');
  }

  // ---- the view

  function currentView() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, canvas.clientWidth), height = Math.max(1, canvas.clientHeight);
    const pixelWidth = Math.max(1, Math.round(width * ratio));
    const pixelHeight = Math.max(1, Math.round(height * ratio));
    if (canvas.width !== pixelWidth || canvas.height !== pixelHeight) {
      canvas.width = pixelWidth;
      canvas.height = pixelHeight;
    }
    return { width, height, pixelWidth, pixelHeight, ...orbit };
  }

  function showFrame() {
    $('frame').textContent = run.frame;
    $('time').textContent = String(run.time);
    $('fingerprint').textContent = run.fingerprint;
  }

  function redraw() {
    if (!run || run.frame < 0) return;
    run.view(currentView());
    gl.present();
  }

  let firstShown = false;
  // Plays the next frame; false if none could be played. The run stops
  // after a frame that diverged, and at the host's last.
  function playOne() {
    gl.startScene();
    if (!run.playFrame(currentView())) {
      stop(run.frame + 1 >= run.maxFrames ? `the host plays at most ${run.maxFrames} frames` : null);
      return false;
    }
    if (run.diverged) stop('the run has diverged and stops here: restart to play it again');
    return true;
  }

  function present() {
    gl.present();
    showFrame();
    if (!firstShown) {
      firstShown = true;
      performance.mark('zorbel-live: first frame shown');
    }
  }

  // ---- playing

  function setPlaying(on) {
    if (stopped) {
      writeAddress();
      return;
    }
    playing = on && run !== null;
    $('play').textContent = playing ? 'pause' : 'play';
    state(playing ? 'playing' : 'paused');
    if (playing) {
      clockStart = performance.now();
      framesSinceStart = 0;
      requestAnimationFrame(tick);
    }
    writeAddress();
  }

  function stop(note) {
    playing = false;
    stopped = true;
    $('play').textContent = 'play';
    $('play').disabled = $('step').disabled = true;
    if (note) message('note', note);
    state('stopped');
    writeAddress();
  }

  function tick(now) {
    if (!playing || !run) return;
    const stepMs = run.step * 1000;
    // The frame shown when play began is the host's for its first step.
    const due = Math.floor((now - clockStart) / stepMs);
    let played = 0;
    while (!stopped && framesSinceStart < due && played < kMostFramesPerPaint) {
      if (!playOne()) break;
      ++framesSinceStart;
      ++played;
    }
    if (framesSinceStart < due) {
      // Too slow to keep the host's pace: go on from here.
      clockStart = now - framesSinceStart * stepMs;
    }
    if (played > 0) present();
    if (playing) requestAnimationFrame(tick);
  }

  // ---- the controls

  // A setting made in the page, LABEL=VALUE, from the next frame on.
  function setting(label, text) {
    const refused = run.set(`${label}=${text}`);
    if (refused) {
      message('error', `zorbel-live: error: ${refused}`);
      return;
    }
    settings.delete(label);
    settings.set(label, text);
    writeAddress();
  }

  let showControls = () => {};

  // A row a control: its label, a slider with the registered range and step,
  // and the value as text, to read or to type (any number the host reads).
  function buildControls() {
    const box = $('controls');
    box.textContent = '';
    const rows = run.controls.map((control, index) => {
      const row = document.createElement('div');
      row.className = 'control';
      const id = `control-${index + 1}`;
      const label = document.createElement('label');
      label.htmlFor = id;
      label.textContent = control.label;
      const slider = document.createElement('input');
      slider.type = 'range';
      slider.id = id;
      slider.min = floatText(control.minimum);
      slider.max = floatText(control.maximum);
      slider.step = control.step > 0 ? floatText(control.step) : 'any';
      const typed = document.createElement('input');
      typed.type = 'text';
      typed.className = 'value';
      typed.spellcheck = false;
      typed.setAttribute('aria-label', `${control.label}, typed`);
      const show = () => {
        const value = run.value(index);
        const given = settings.get(control.label);
        typed.value = given !== undefined ? given : floatText(value);
        // Only the position: what the plug-in gets is the host's value.
        slider.value = String(value);
        const outside = !(value >= control.minimum && value <= control.maximum);
        row.classList.toggle('outside', outside);
        row.title = outside ? 'outside its range: the host passes it on' : '';
      };
      slider.addEventListener('input', () => {
        setting(control.label, slider.value);
        show();
      });
      typed.addEventListener('change', () => {
        setting(control.label, typed.value);
        show();
      });
      row.append(label, slider, typed);
      box.appendChild(row);
      show();
      return show;
    });
    showControls = () => rows.forEach((show) => show());
  }

  // ---- a run

  // Opens a fresh run with the settings and plays up to frame openAt
  // (paused there), or from frame 0 on when there is none.
  async function open(settingTexts, frameText) {
    const mine = ++opening;
    playing = false;
    stopped = false;
    state('opening');
    $('messages').textContent = '';
    $('controls').textContent = '';
    $('play').disabled = $('step').disabled = true;
    // The host's lines as it writes them, once it is this run's turn.
    const early = [];
    let shown = false;
    const onMessage = (line) => {
      if (mine !== opening) return;
      if (shown) hostLine(line);
      else early.push(line);
    };
    const opened = await openLiveRun(createZorbelLive, {
      opengl: gl, drawing, settings: settingTexts, frame: frameText, onMessage,
    });
    if (mine !== opening) return;
    shown = true;
    early.forEach(hostLine);
    if (opened.refused) {
      run = null;
      message('error', `zorbel-live: error: ${opened.refused}`);
      message('note', 'the run is not started; correct the address, or open the page without one');
      ['frame', 'time', 'fingerprint'].forEach((id) => ($(id).textContent = '-'));
      state('refused');
      return;
    }
    run = opened;
    $('model').textContent = `model '${run.modelName}'`;
    settings = new Map();
    for (const text of settingTexts) {
      const equals = text.lastIndexOf('=');
      const label = text.slice(0, equals);
      settings.delete(label);
      settings.set(label, text.slice(equals + 1));
    }
    buildControls();
    $('play').disabled = $('step').disabled = false;
    if (run.openAt !== null) {
      while (!stopped && run.frame < run.openAt && playOne()) {}
      present();
      setPlaying(false);
    } else {
      playOne();
      present();
      setPlaying(true);
    }
  }

  function restart() {
    const texts = [...settings].map(([label, text]) => `${label}=${text}`);
    open(texts, null);
  }

  // ---- the buttons and the mouse

  $('play').addEventListener('click', () => setPlaying(!playing));
  $('step').addEventListener('click', () => {
    if (!run || stopped) return;
    setPlaying(false);
    if (playOne()) present();
    writeAddress();
  });
  $('restart').addEventListener('click', restart);
  $('defaults').addEventListener('click', () => {
    if (!run) return;
    run.resetControls();
    settings = new Map();
    showControls();
    writeAddress();
  });
  // The viewer's keys, where they do not move a slider or edit text. A
  // button clicked with the mouse keeps no focus, so that Space then plays
  // or pauses rather than pressing it again.
  for (const button of document.querySelectorAll('button')) {
    button.addEventListener('mousedown', (event) => event.preventDefault());
  }
  document.addEventListener('keydown', (event) => {
    const at = event.target;
    const own = at.matches('textarea:not([readonly]), input:not([type=range])') ||
                (at.matches('input[type=range]') && event.key !== ' ') ||
                (at.matches('button') && event.key === ' ');
    if (own || event.ctrlKey || event.metaKey || event.altKey) {
      return;
    }
    const button = { ' ': 'play', ArrowRight: 'step', r: 'restart', R: 'restart' }[event.key];
    if (button && !$(button).disabled) {
      event.preventDefault();
      $(button).click();
    }
  });
  $('home').addEventListener('click', () => {
    orbit = { ...kHostView };
    if (!playing) redraw();
  });
  $('copy').addEventListener('click', async () => {
    const box = $('options');
    box.value = optionsText();
    try {
      await navigator.clipboard.writeText(box.value);
    } catch (error) {
      // A page opened from a file may not reach the clipboard: the text is
      // selected in its box for the user to copy.
      box.select();
      if (!document.execCommand('copy')) box.focus();
    }
  });

  let dragging = null;
  canvas.addEventListener('pointerdown', (event) => {
    dragging = { x: event.clientX, y: event.clientY };
    canvas.setPointerCapture(event.pointerId);
  });
  canvas.addEventListener('pointermove', (event) => {
    if (!dragging) return;
    const dx = event.clientX - dragging.x, dy = event.clientY - dragging.y;
    dragging = { x: event.clientX, y: event.clientY };
    orbit.yaw += dx * kDegreesPerPixel;
    orbit.tilt = Math.min(kMaxTilt, Math.max(-kMaxTilt, orbit.tilt + dy * kDegreesPerPixel));
    if (!playing) redraw();
  });
  const endDrag = () => (dragging = null);
  canvas.addEventListener('pointerup', endDrag);
  canvas.addEventListener('pointercancel', endDrag);
  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    const notches = event.deltaY < 0 ? 1 : event.deltaY > 0 ? -1 : 0;
    orbit.zoom = Math.min(kMaxZoom, Math.max(kMinZoom, orbit.zoom * Math.pow(kZoomPerNotch, notches)));
    if (!playing) redraw();
  }, { passive: false });
  // The view drawn again at its new size, whatever changed it.
  new ResizeObserver(() => {
    if (!playing) redraw();
  }).observe(canvas);
  // An address typed or pasted: a run of its own.
  window.addEventListener('hashchange', () => {
    const address = readAddress();
    if (address.refused) {
      message('error', `zorbel-live: error: ${address.refused}`);
    } else {
      open(address.settings, address.frame);
    }
  });

  const address = readAddress();
  if (address.refused) {
    message('error', `zorbel-live: error: ${address.refused}`);
    state('refused');
  } else {
    open(address.settings, address.frame).catch((error) => message('error', String(error)));
  }
})();
