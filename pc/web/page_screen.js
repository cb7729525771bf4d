// The page's screen and keys: the canvas, its blink layer and the cursor, the
// text mirror for screen readers, the keyboard queue (and a touch screen's
// buttons), the program's waits, the speaker in WebAudio and the notes under
// the screen. Loaded after page_address.js; page.js hands these to the web
// front end (library.js).
var GrafolinScreen = (function () {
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
  var touchKeys = document.getElementById('touchkeys');
  var canvases = [document.getElementById('screen'), document.getElementById('blink')];
  var contexts = canvases.map(function (c) { return c.getContext('2d', { alpha: false }); });
  var mirror = document.getElementById('mirror');
  var live = document.getElementById('live');
  var status = document.getElementById('status');

  var inputs = [];
  var waiter = null;
  var script = '';
  var keysOpen = true;  // until the program ended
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

  // The screen at the largest scale that fits the stage, in device pixels: a
  // whole one where it fills nearly as much (every pixel of the picture the
  // same size), else the one that fills it, drawn by nearest neighbour so the
  // edges stay sharp. The frame stands on whole device pixels, centred, below
  // the touch buttons where they are shown.
  var kWholeFill = 0.9;

  function fit() {
    var c = canvases[0];
    var dpr = window.devicePixelRatio || 1;
    stage.style.top = touchKeys.hidden ? '0' : Math.ceil(touchKeys.getBoundingClientRect().bottom) + 'px';
    var availW = stage.clientWidth * dpr, availH = stage.clientHeight * dpr;
    var f = Math.min(availW / c.width, availH / c.height);
    var whole = Math.floor(f);
    var scale = whole >= 1 && whole >= kWholeFill * f ? whole : f;
    var w = Math.floor(c.width * scale), h = Math.floor(c.height * scale);
    canvases.forEach(function (el) {
      el.style.width = w / dpr + 'px';
      el.style.height = h / dpr + 'px';
    });
    frameBox.style.width = w / dpr + 'px';
    frameBox.style.height = h / dpr + 'px';
    frameBox.style.left = Math.floor((availW - w) / 2) / dpr + 'px';
    frameBox.style.top = Math.floor((availH - h) / 2) / dpr + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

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
  // As the desktop's text carets do (GTK's blink timeout, which terminals
  // and the browser's own caret follow), the cursor stops blinking after
  // 10 s without a key or a move and stays shown; the next key or move
  // starts it again. Blinking characters go on blinking. A page resting at a
  // blank then runs no timer at all.
  var kCursorRestAfterMs = 10000;
  var cursorRests = false, cursorActiveMs = performance.now();
  var cursorElement = document.getElementById('cursor');

  function showBlink() {
    canvases[1].hidden = !(blinkingCells && !blinkVisible);
    cursorElement.style.opacity = cursorShown && (blinkVisible || cursorRests) ? '1' : '0';
  }

  function blinkTick() {
    blinkVisible = !blinkVisible;
    stats.blinks++;
    if (!cursorRests && cursorShown && performance.now() - cursorActiveMs >= kCursorRestAfterMs) {
      cursorRests = true;
      updateBlink();
      return;
    }
    showBlink();
  }

  // A key or a move of the cursor: it blinks again, from its shown half.
  function wakeCursor() {
    cursorActiveMs = performance.now();
    if (!cursorRests) return;
    cursorRests = false;
    updateBlink();
  }

  // A hidden page (another tab, a minimised window) blinks nothing; back in
  // sight it starts in the first half period, the cursor and the cells shown.
  function updateBlink() {
    var on = (blinkingCells || (cursorShown && !cursorRests)) && !document.hidden;
    if (on && blinkTimer === null) {
      blinkVisible = true;
      blinkTimer = setInterval(blinkTick, kBlinkHalfPeriodMs);
    } else if (!on && blinkTimer !== null) {
      clearInterval(blinkTimer);
      blinkTimer = null;
      blinkVisible = true;
    }
    showBlink();
  }
  // A page brought back into sight is one the learner looks at again.
  document.addEventListener('visibilitychange', function () {
    if (!document.hidden) wakeCursor();
    updateBlink();
  });

  function blink(on) {
    blinkingCells = on;
    updateBlink();
  }

  // The cursor's rectangle in the screen's pixels (h < 0: none) and colour.
  var cursorPlace = '';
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
    var place = [x, y, w, h, rgb].join();
    if (place !== cursorPlace) {
      cursorPlace = place;
      wakeCursor();
    }
    updateBlink();
  }

  // ------------------------------------------------------------ text mirror

  // A graphic screen's text is read out once it has not changed for this
  // long (or at a wait for a key), not while it is being drawn.
  var kSettleMs = 400;
  var graphicShown = false;
  var graphicMoving = '', graphicStill = '';
  var settleTimer = null;
  var spokenMoving = false, spokenStill = {};  // read out on this graphic screen

  function showText(rows, graphics) {
    screenText = rows;
    mirror.textContent = rows;
    mirror.dataset.graphics = graphics ? '1' : '0';
  }

  function stopSettling() {
    if (settleTimer !== null) clearTimeout(settleTimer);
    settleTimer = null;
  }

  // The text screen's rows. After a graphic screen every row is new.
  function text(rows) {
    if (graphicShown) {
      graphicShown = false;
      stats.graphicsEndedMs = performance.now();
      stopSettling();
      shownRows = [];
    }
    showText(rows, false);
  }

  // The text of a graphic screen: the letters that move (the title's
  // circles) and the still lines, top to bottom.
  function graphicText(moving, still) {
    if (!graphicShown) {
      graphicShown = true;
      spokenMoving = false;
      spokenStill = {};
    }
    if (moving === '') spokenMoving = false;
    graphicMoving = moving;
    graphicStill = still;
    showText([moving, still].filter(function (t) { return t !== ''; }).join('\n'), true);
    stopSettling();
    settleTimer = setTimeout(function () {
      settleTimer = null;
      announce();
    }, kSettleMs);
  }

  // What changed on the screen since the learner was last waited for is read
  // out once, when the program waits for a key again. On a graphic screen:
  // each line not read before while it is up, and the moving letters once
  // (they change only as they leave the screen).
  function announce() {
    var changed;
    if (graphicShown) {
      stopSettling();
      changed = [];
      if (graphicMoving !== '' && !spokenMoving) {
        spokenMoving = true;
        changed.push(graphicMoving);
      }
      graphicStill.split('\n').forEach(function (line) {
        if (line === '' || spokenStill[line]) return;
        spokenStill[line] = true;
        changed.push(line);
      });
    } else {
      var rows = screenText.split('\n');
      changed = rows.filter(function (row, i) { return row.trim() !== '' && row !== shownRows[i]; });
      shownRows = rows;
    }
    if (changed.length > 0) live.textContent = changed.join('\n');
  }

  // ------------------------------------------------------------ keyboard

  function push(input) {
    inputs.push(input);
    wakeCursor();
    if (waiter) waiter();
  }

  function onKey(e) {
    if (!keysOpen || e.isComposing) return;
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
  var typing = document.getElementById('typing');
  if (navigator.maxTouchPoints > 0) {
    touchKeys.hidden = false;
    document.body.classList.add('touch');
    // The row wraps and settles as the page is laid out: the screen follows.
    if (typeof ResizeObserver !== 'undefined') new ResizeObserver(fit).observe(touchKeys);
    fit();
  }
  touchKeys.addEventListener('click', function (e) {
    var named = kNamedKeys[e.target.dataset && e.target.dataset.key];
    if (named && keysOpen) push(kPcKey + named[0] * 256 + named[1]);
  });
  typing.addEventListener('input', function () {
    if (keysOpen) Array.from(typing.value).forEach(function (ch) { push(ch.codePointAt(0)); });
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
    return Promise.resolve().then(function () {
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
  // lets it run only once the learner pressed a key; silent, it is closed
  // after a while, as the native speaker closes its device (a running one
  // keeps the audio thread busy, and even a suspended one costs the browser
  // work while the learner thinks), and made again by the next tone.
  function stopAudioLater() {
    if (suspendTimer !== null) clearTimeout(suspendTimer);
    suspendTimer = setTimeout(function () {
      suspendTimer = null;
      if (openTone !== null || audio === null) return;
      audio.close();
      audio = oscillator = gain = offset = null;
    }, kSuspendAfterMs);
  }

  // A change of the speaker at stampMicros on the machine's clock, played
  // kAudioLatency later on the audio clock: the distances between changes
  // stay exact; a tone that would start in the past starts a new mapping.
  function speaker(hz, stampMicros) {
    var t = stampMicros / 1e6;
    var at = t;
    if (hz > 0) openAudio();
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

  // Goes on with the paused program. Its end (exit) unwinds through here as
  // emscripten's ExitStatus, which is no error.
  function resume(wakeUp, value) {
    try {
      wakeUp(value || 0);
    } catch (e) {
      if (!(e instanceof ExitStatus)) throw e;
    }
  }

  // A key script (the headless front end's language) typed into the
  // program, one event at each wait for a key.
  function typeScript(text) {
    script += text.endsWith('\n') ? text : text + '\n';
    if (waiter) waiter();
  }

  // Settles when the program waits for a key with none to read.
  function idle() {
    return new Promise(function (resolve) {
      if (waitingForKey) resolve();
      else idleWaiters.push(resolve);
    });
  }

  // The tones that sounded: Hz, start on the machine's clock and length on
  // the audio clock, in milliseconds.
  function toneLog() {
    return tones.map(function (t) { return { hz: t.hz, startMs: t.startMs, lengthMs: t.lengthMs }; });
  }

  // ------------------------------------------------------------ the end

  // The program ended: no more keys, no cursor or blink, the last screen
  // read out.
  function shutdown() {
    blink(false);
    cursor(0, 0, 0, -1, 0);
    announce();
  }

  function closeKeys() {
    keysOpen = false;
  }

  // ------------------------------------------------------------ notes

  // A note under the screen (a refused option, the storage or the server).
  function note(message) {
    status.textContent = message;
    status.hidden = false;
  }

  // Takes the note away: any, or only `message` when given.
  function clearNote(message) {
    if (message === undefined || status.textContent === message) status.hidden = true;
  }

  function noteShown() {
    return !status.hidden;
  }

  return {
    ready: ready,
    markReady: function () { readyResolve(); },
    frame: frame, blink: blink, cursor: cursor, text: text, graphicText: graphicText,
    nextInput: nextInput, takeScript: takeScript, wait: wait, sleep: sleep, resume: resume,
    openAudio: openAudio, speaker: speaker, shutdown: shutdown, closeKeys: closeKeys,
    note: note, clearNote: clearNote, noteShown: noteShown,
    // For window.grafolin: what the screen shows and what the program did.
    screenText: function () { return screenText; },
    graphics: function () { return graphicShown; },
    typeScript: typeScript, idle: idle, toneLog: toneLog,
    stats: function () { return Object.assign({}, stats); },
  };
})();
