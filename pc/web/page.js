// The web page's side of the machine: the canvas, its blink layer and the
// cursor, the keyboard queue (and a touch screen's buttons), the speaker in
// WebAudio, the text mirror for screen readers, the learner's files in the
// browser's storage, and window.grafolin for tests.
// Runs first in tutor.js, so Module and the file system are set up here.
var GrafolinPage = (function () {
  'use strict';
  var kPcKey = 0x1000000;
  // Keys that type no text, as the PC reads them: [code, scan code]. F5 keeps
  // its meaning (reload) in the browser.
  var kNamedKeys = {
    Enter: [13, 0], Escape: [27, 0], Tab: [9, 0], Backspace: [8, 0],
    ArrowUp: [0, 72], ArrowDown: [0, 80], ArrowLeft: [0, 75], ArrowRight: [0, 77],
    PageUp: [0, 73], PageDown: [0, 81], Home: [0, 71], End: [0, 79], Insert: [0, 82], Delete: [0, 83],
    F1: [0, 59], F2: [0, 60], F3: [0, 61], F4: [0, 62], F6: [0, 64], F7: [0, 65], F8: [0, 66],
    F9: [0, 67], F10: [0, 68],
  };
  var kBlinkHalfPeriodMs = 266.667;  // the VGA blink, as in the window
  var kLevel = 0.08;                  // the square wave's loudness
  var kAudioLatency = 0.05;           // seconds from a change to its sound
  var kSuspendAfterMs = 2000;         // an idle audio device is stopped

  var stage = document.getElementById('stage');
  var frameBox = document.getElementById('frame');  // the canvases and the cursor
  var canvases = [document.getElementById('screen'), document.getElementById('blink')];
  var contexts = canvases.map(function (c) { return c.getContext('2d', { alpha: false }); });
  var mirror = document.getElementById('mirror');
  var live = document.getElementById('live');
  var status = document.getElementById('status');
  var again = document.getElementById('again');

  var inputs = [];
  var waiter = null;
  var script = '';
  var exited = null;
  var screenText = '';
  var shownRows = [];
  var blinkTimer = null;
  var readyResolve;
  var ready = new Promise(function (resolve) { readyResolve = resolve; });
  // waits: for a key or input, sleeps: timed waits (Delay, a retrace);
  // waitMs: time the program was paused, keyWaitMs of it waiting for a key;
  // askedMs: the timed waits it asked for (delays, retraces, polls of the
  // keyboard with a time limit); blinks: half periods of the blink shown.
  var stats = { frames: 0, waits: 0, sleeps: 0, waitMs: 0, keyWaitMs: 0, askedMs: 0, blinks: 0 };
  var idleWaiters = [];  // resolved when the program next waits for a key
  var waitingForKey = false;

  // ------------------------------------------------------------ the canvas

  function fit() {
    var c = canvases[0];
    var dpr = window.devicePixelRatio || 1;
    var availW = stage.clientWidth * dpr, availH = stage.clientHeight * dpr;
    var f = Math.min(availW / c.width, availH / c.height);
    // A whole scale keeps the letters crisp; only a page smaller than the
    // screen shrinks it.
    var scale = f >= 1 ? Math.floor(f) : f;
    var w = (c.width * scale) / dpr + 'px', h = (c.height * scale) / dpr + 'px';
    canvases.forEach(function (el) { el.style.width = w; el.style.height = h; });
    frameBox.style.width = w;
    frameBox.style.height = h;
  }
  window.addEventListener('resize', fit);

  function frame(layer, rgba, width, height, x, y, w, h) {
    var c = canvases[layer];
    if (c.width !== width || c.height !== height) {
      c.width = width;
      c.height = height;
      if (layer === 0) fit();
    }
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    contexts[layer].putImageData(new ImageData(pixels, width, height), 0, 0, x, y, w, h);
    stats.frames++;
    if (layer === 0 && stats.frames === 1) {
      stats.firstScreenMs = performance.now();
      readyResolve();
    }
  }

  // The blink layer holds the screen in the other half of the blink period
  // (blinking characters) and the cursor is an element of its own; both are
  // shown every other half period, by one timer that runs only while either
  // is there and the page is in sight. A blink repaints the cursor's few
  // pixels; the browser composes one frame, as for a text field's caret.
  var blinkingCells = false, cursorShown = false, blinkVisible = true;
  var cursorElement = document.getElementById('cursor');

  function showBlink() {
    canvases[1].hidden = !(blinkingCells && !blinkVisible);
    cursorElement.style.opacity = cursorShown && blinkVisible ? '1' : '0';
  }

  function blinkTick() {
    blinkVisible = !blinkVisible;
    stats.blinks++;
    showBlink();
  }

  // A hidden page (another tab, a minimised window) blinks nothing; back in
  // sight it starts in the first half period, the cursor and the cells shown.
  function updateBlink() {
    var on = (blinkingCells || cursorShown) && !document.hidden;
    if (on && blinkTimer === null) {
      blinkVisible = true;
      blinkTimer = setInterval(blinkTick, kBlinkHalfPeriodMs);
    } else if (!on && blinkTimer !== null) {
      clearInterval(blinkTimer);
      blinkTimer = null;
    }
    showBlink();
  }
  document.addEventListener('visibilitychange', updateBlink);

  function blink(on) {
    blinkingCells = on;
    updateBlink();
  }

  // The cursor's rectangle in the screen's pixels (h < 0: none) and colour.
  function cursor(x, y, w, h, rgb) {
    cursorShown = h > 0;
    if (cursorShown) {
      var c = canvases[0];
      var style = cursorElement.style;
      style.left = (x / c.width) * 100 + '%';
      style.top = (y / c.height) * 100 + '%';
      style.width = (w / c.width) * 100 + '%';
      style.height = (h / c.height) * 100 + '%';
      style.background = '#' + rgb.toString(16).padStart(6, '0');
    }
    updateBlink();
  }

  // ------------------------------------------------------------ text mirror

  var onGraphics = false;

  function text(rows, graphics) {
    if (!graphics && onGraphics) stats.graphicsEndedMs = performance.now();
    onGraphics = graphics;
    screenText = rows;
    mirror.textContent = rows;
    mirror.dataset.graphics = graphics ? '1' : '0';
  }

  // What changed on the screen since the learner was last waited for is read
  // out once, when the program waits for a key again.
  function announce() {
    var rows = screenText.split('\n');
    var changed = rows.filter(function (row, i) { return row.trim() !== '' && row !== shownRows[i]; });
    shownRows = rows;
    if (changed.length > 0) live.textContent = changed.join('\n');
  }

  // ------------------------------------------------------------ keyboard

  function push(input) {
    inputs.push(input);
    if (waiter) waiter();
  }

  function onKey(e) {
    if (exited !== null || e.isComposing) return;
    if (e.key === 'Enter' && e.altKey) {
      e.preventDefault();
      if (document.fullscreenElement) document.exitFullscreen();
      else if (stage.requestFullscreen) stage.requestFullscreen();
      return;
    }
    if (e.ctrlKey && !e.altKey) return;  // the browser's shortcuts (AltGr is Ctrl+Alt)
    if (e.metaKey) return;
    var named = kNamedKeys[e.key];
    if (named && !e.altKey) {
      e.preventDefault();
      push(kPcKey + named[0] * 256 + named[1]);
      return;
    }
    // A printable key: its text, whatever the layout (á, ñ, ¿ ...).
    if (Array.from(e.key).length === 1) {
      e.preventDefault();
      push(e.key.codePointAt(0));
    }
  }
  document.addEventListener('keydown', onKey);

  // A touch screen has no Esc, F keys or arrows: a row of buttons gives them,
  // and a text field brings up the on-screen keyboard, whose letters (which
  // arrive as text, not as keys) are typed into the program.
  var touchKeys = document.getElementById('touchkeys');
  var typing = document.getElementById('typing');
  if (navigator.maxTouchPoints > 0) {
    touchKeys.hidden = false;
    document.body.classList.add('touch');
  }
  touchKeys.addEventListener('click', function (e) {
    var named = kNamedKeys[e.target.dataset && e.target.dataset.key];
    if (named && exited === null) push(kPcKey + named[0] * 256 + named[1]);
  });
  typing.addEventListener('input', function () {
    if (exited === null) Array.from(typing.value).forEach(function (ch) { push(ch.codePointAt(0)); });
    typing.value = '';
  });

  function nextInput() {
    return inputs.length > 0 ? inputs.shift() : -1;
  }

  function takeScript(buffer, size) {
    if (buffer === 0) return lengthBytesUTF8(script);
    stringToUTF8(script, buffer, size);
    script = '';
    return 0;
  }

  // Ends when an input arrives or after timeoutMs (never when negative).
  function wait(timeoutMs) {
    stats.waits++;
    if (timeoutMs >= 0) stats.askedMs += timeoutMs;
    var began = performance.now();
    // A failure to store must not stop the program: it is noted and the
    // wait goes on.
    var stored;
    try {
      stored = store();
    } catch (err) {
      stored = Promise.reject(err);
    }
    stored = stored.catch(storageFailed);
    return stored.then(function () {
      if (timeoutMs < 0) announce();
      if (inputs.length > 0 || script !== '') return;
      if (timeoutMs < 0) {
        waitingForKey = true;
        idleWaiters.forEach(function (resolve) { resolve(); });
        idleWaiters = [];
      }
      return new Promise(function (resolve) {
        var timer = null;
        waiter = function () {
          waiter = null;
          waitingForKey = false;
          if (timer !== null) clearTimeout(timer);
          resolve();
        };
        if (timeoutMs >= 0) timer = setTimeout(waiter, timeoutMs);
      });
    }).then(function () {
      var took = performance.now() - began;
      stats.waitMs += took;
      if (timeoutMs < 0) stats.keyWaitMs += took;
    });
  }

  // A timed wait of the program (Delay, a retrace).
  function sleep(ms, wakeUp) {
    stats.sleeps++;
    stats.askedMs += ms;
    var began = performance.now();
    setTimeout(function () {
      stats.waitMs += performance.now() - began;
      resume(wakeUp);
    }, ms);
  }

  // ------------------------------------------------------------ speaker

  var audio = null, oscillator = null, gain = null, offset = null, suspendTimer = null;
  var tones = [], openTone = null;

  function openAudio() {
    if (audio !== null) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
    oscillator = audio.createOscillator();
    oscillator.type = 'square';
    gain = audio.createGain();
    gain.gain.value = 0;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
    stopAudioLater();
  }

  // Made at start, since making it takes the time of a short tone. A browser
  // lets it run only once the learner pressed a key; silent, it is stopped
  // after a while (a running one keeps the audio thread busy).
  function stopAudioLater() {
    if (suspendTimer !== null) clearTimeout(suspendTimer);
    suspendTimer = setTimeout(function () {
      suspendTimer = null;
      if (openTone === null && audio.state === 'running') audio.suspend();
      offset = null;
    }, kSuspendAfterMs);
  }

  // A change of the speaker at stampMicros on the machine's clock, played
  // kAudioLatency later on the audio clock: the distances between changes
  // stay exact; a tone that would start in the past starts a new mapping.
  function speaker(hz, stampMicros) {
    var t = stampMicros / 1e6;
    var at = t;
    if (audio !== null) {
      if (hz > 0 && audio.state === 'suspended') {
        offset = null;
        audio.resume();
      }
      // The mapping is made again only where a tone starts from silence, so
      // the changes inside a tune keep their distances.
      if (offset === null || (hz > 0 && openTone === null && t + offset < audio.currentTime)) {
        offset = audio.currentTime + kAudioLatency - t;
      }
      at = t + offset;
      if (hz > 0) oscillator.frequency.setValueAtTime(hz, at);
      gain.gain.setValueAtTime(hz > 0 ? kLevel : 0, at);
    }
    if (openTone !== null) {
      openTone.lengthMs = Math.round((at - openTone.at) * 1000);
      tones.push(openTone);
      openTone = null;
    }
    if (hz > 0) openTone = { hz: hz, startMs: Math.round(t * 1000), at: at };
    if (hz === 0 && audio !== null) stopAudioLater();
  }

  // ------------------------------------------------------------ files

  // The working folder /grafolin holds links to the course (/course, packed
  // with the page) and the learner's own files, which are kept in the
  // browser's storage (IndexedDB, mounted at /saved) and put back at start.
  var kWork = '/grafolin', kCourse = '/course', kSaved = '/saved';
  var storedSignature = '';
  var storing = Promise.resolve();
  var storageOk = true;

  function learnerFiles() {
    var files = [];
    FS.readdir(kWork).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var st = FS.lstat(kWork + '/' + name);
      if (FS.isFile(st.mode)) files.push({ name: name, st: st });
    });
    return files;
  }

  function signatureOf(files) {
    return files.map(function (f) {
      return f.name + ':' + f.st.ino + ':' + f.st.mtime.getTime() + ':' + f.st.size;
    }).join('/');
  }

  // A failed store is tried again at the next wait.
  function storageFailed(err) {
    storedSignature = '';
    note('No se pudo guardar en este navegador.');
    console.warn('grafolin: storing the learner\'s files failed', err);
  }

  // Copies the learner's files to /saved and writes them to IndexedDB in one
  // transaction, when they changed since the last time. Runs at every wait,
  // so no save of the program is in progress.
  function store() {
    if (!storageOk) return Promise.resolve();
    var files = learnerFiles();
    var signature = signatureOf(files);
    if (signature === storedSignature) return storing;
    storedSignature = signature;
    var names = {};
    files.forEach(function (f) {
      names[f.name] = true;
      FS.writeFile(kSaved + '/' + f.name, FS.readFile(kWork + '/' + f.name));
    });
    FS.readdir(kSaved).forEach(function (name) {
      if (name !== '.' && name !== '..' && !names[name]) FS.unlink(kSaved + '/' + name);
    });
    storing = storing.then(function () {
      return new Promise(function (resolve) {
        FS.syncfs(false, function (err) {
          if (err) storageFailed(err);
          resolve();
        });
      });
    });
    return storing;
  }

  function prepareFiles() {
    FS.mkdir(kWork);
    FS.mkdir(kSaved);
    try {
      FS.mount(IDBFS, {}, kSaved);
    } catch (e) {
      storageOk = false;
    }
    if (!storageOk) return;
    addRunDependency('grafolin-saved');
    FS.syncfs(true, function (err) {
      if (err) {
        storageOk = false;
        console.warn('grafolin: the browser\'s storage cannot be read', err);
      } else {
        FS.readdir(kSaved).forEach(function (name) {
          if (name === '.' || name === '..') return;
          if (FS.isFile(FS.lstat(kSaved + '/' + name).mode)) {
            FS.writeFile(kWork + '/' + name, FS.readFile(kSaved + '/' + name));
          }
        });
      }
      removeRunDependency('grafolin-saved');
    });
  }

  // Once the course package is in: links to every course file the learner
  // has no file of the same name for.
  function linkCourse() {
    FS.readdir(kCourse).forEach(function (name) {
      if (name === '.' || name === '..') return;
      if (FS.analyzePath(kWork + '/' + name).exists) return;
      FS.symlink(kCourse + '/' + name, kWork + '/' + name);
    });
    FS.chdir(kWork);
    storedSignature = storageOk ? signatureOf(learnerFiles()) : '';
  }

  // ------------------------------------------------------------ the end

  function note(message) {
    status.textContent = message;
    status.hidden = false;
  }

  function shutdown() {
    blink(false);
    cursor(0, 0, 0, -1, 0);
    announce();
  }

  function ended(code) {
    if (exited !== null) return;
    exited = code;
    store().then(function () {
      again.hidden = false;
      again.focus();
    });
  }

  // Options of the machine layer from the page's address: ?adapter=ega.
  function argumentsOfAddress() {
    var args = [];
    new URLSearchParams(location.search).forEach(function (value, key) {
      if (key === 'adapter') args.push('--adapter=' + value);
    });
    return args;
  }

  openAudio();
  Module['arguments'] = argumentsOfAddress();
  // The course package's loader may have put its own step here already.
  Module['preRun'] = (Module['preRun'] || []).concat([prepareFiles]);
  Module['onRuntimeInitialized'] = linkCourse;
  Module['onExit'] = ended;
  Module['print'] = function (line) { console.log(line); };
  Module['printErr'] = function (line) {
    console.error(line);
    if (/^Runtime error/.test(line)) note(line);
  };
  Module['onAbort'] = function (what) {
    note('Error: ' + what);
    ended(-1);
  };

  window.grafolin = {
    ready: ready,
    screenText: function () { return screenText; },
    exitStatus: function () { return exited; },
    // A key script (the headless front end's language) typed into the
    // program, one event at each wait for a key.
    typeScript: function (text) {
      script += text.endsWith('\n') ? text : text + '\n';
      if (waiter) waiter();
    },
    // The tones that sounded: Hz, start on the machine's clock and length
    // on the audio clock, in milliseconds.
    toneLog: function () {
      return tones.map(function (t) { return { hz: t.hz, startMs: t.startMs, lengthMs: t.lengthMs }; });
    },
    // Settles when the program waits for a key with none to read.
    idle: function () {
      return new Promise(function (resolve) {
        if (waitingForKey) resolve();
        else idleWaiters.push(resolve);
      });
    },
    // Settles once the learner's files are in the browser's storage.
    stored: function () { return storing; },
    // The page's counts: frames put on the canvas, waits and sleeps and
    // their time (waitMs, keyWaitMs, askedMs), blinks, firstScreenMs and graphicsEndedMs (the
    // page's clock when the screen last changed from graphics to text: an
    // answer within 750 ms of a title screen counts as its second key).
    stats: function () { return Object.assign({}, stats); },
  };

  // Goes on with the paused program. Its end (exit) unwinds through here as
  // emscripten's ExitStatus, which is no error.
  function resume(wakeUp) {
    try {
      wakeUp(0);
    } catch (e) {
      if (!(e instanceof ExitStatus)) throw e;
    }
  }

  return {
    resume: resume, sleep: sleep, frame: frame, cursor: cursor, blink: blink, text: text, wait: wait, nextInput: nextInput,
    takeScript: takeScript, speaker: speaker, shutdown: shutdown,
  };
})();
