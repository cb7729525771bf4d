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
  var touchKeys = document.getElementById('touchkeys');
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

  // ------------------------------------------------------------ files

  // The working folder /grafolin holds links to the course (/course, or
  // /courseN for ?course=N, packed with the page) and the learner's own
  // files, which are kept in the browser's storage and put back at start.
  // Each learner has an IndexedDB database of their own: the single
  // learner's /saved, a named learner's /learners/NAME (course N's with
  // /courseN after it), so that two learners in two tabs never write over
  // each other's files; in class mode, the outbox of the learner of the
  // session. In it, `files` holds the files written whole (Paused.Dat) and
  // `events` every line added to the record, one entry each with an id of
  // its own, in the order they were kept: two tabs of one learner each add
  // their own lines, as two processes append to one file. In class mode
  // `events` is the outbox: each line and each save waits there until the
  // server has committed it.
  var kWork = '/grafolin', kSaved = '/saved', kLearners = '/learners';
  var kDbVersion = 22;  // above that of emscripten's file system, whose store is moved over
  var kBlockedNote = 'Cierre las otras pestañas de Grafolin para continuar.';
  var kOldStore = 'FILE_DATA';
  // The files that grow a line at a time, and the kind of their events.
  var kLineFiles = { 'Grades.csv': 'grade', 'Reviews.csv': 'review' };
  var kSavedFile = 'Paused.Dat';
  // What a store answers the program (library.js).
  var kStored = 0, kStorageFull = 1, kStorageFailed = 2, kFoldersRefused = 64;

  var database = null;  // this run's learner's, once open
  var kept = {};        // name -> bytes: the learner's files as the storage holds them
  var keptNodes = {};   // name -> the file's inode when it was kept: a file written again has a new one
  var storing = Promise.resolve();

  // Bytes as a string of one character each, and back.
  function textOf(bytes) {
    var parts = [];
    for (var i = 0; i < bytes.length; i += 0x8000) {
      parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
    }
    return parts.join('');
  }

  function bytesOf(text) {
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
    return bytes;
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  // The lines of a record's text, without their ends.
  function linesOf(text) {
    var lines = text.split('\n');
    if (lines[lines.length - 1] === '') lines.pop();
    return lines;
  }

  // A text with `lines` added at its end, each ended.
  function withLines(bytes, lines) {
    var text = bytes ? textOf(bytes) : '';
    if (text !== '' && text[text.length - 1] !== '\n') text += '\n';
    return bytesOf(text + lines.map(function (line) { return line + '\n'; }).join(''));
  }

  // A random version 4 UUID (crypto.randomUUID needs a secure context, which a
  // school's server over plain HTTP is not).
  function newId() {
    var b = crypto.getRandomValues(new Uint8Array(16));
    b[6] = (b[6] & 0x0f) | 0x40;
    b[8] = (b[8] & 0x3f) | 0x80;
    var h = Array.from(b, function (x) { return x.toString(16).padStart(2, '0'); }).join('');
    return [h.slice(0, 8), h.slice(8, 12), h.slice(12, 16), h.slice(16, 20), h.slice(20)].join('-');
  }

  function lineEvent(file, line) {
    return { id: newId(), kind: kLineFiles[file], file: file, line: line };
  }

  // Settles when the transaction is committed; fails when it is aborted (a
  // full quota aborts at the commit, with no error event).
  function transactionDone(tx) {
    return new Promise(function (resolve, reject) {
      tx.oncomplete = function () { resolve(); };
      tx.onabort = function () { reject(tx.error || new Error('the transaction was aborted')); };
    });
  }

  function openDatabase(name) {
    return new Promise(function (resolve, reject) {
      if (typeof indexedDB === 'undefined') throw new Error('this browser has no IndexedDB');
      var request = indexedDB.open(name, kDbVersion);
      request.onupgradeneeded = function () {
        var db = request.result;
        if (!db.objectStoreNames.contains('files')) db.createObjectStore('files');
        if (!db.objectStoreNames.contains('events')) {
          db.createObjectStore('events', { autoIncrement: true }).createIndex('file', 'file');
        }
        if (db.objectStoreNames.contains(kOldStore)) moveOldStore(db, request.transaction);
      };
      request.onsuccess = function () {
        var db = request.result;
        if (status.textContent === kBlockedNote) status.hidden = true;
        // Another tab with a newer page may need to upgrade it.
        db.onversionchange = function () { db.close(); };
        resolve(db);
      };
      request.onerror = function () { reject(request.error); };
      // A tab of an older page holds it open: the upgrade waits for it.
      request.onblocked = function () { note(kBlockedNote); };
    });
  }

  // The store of emscripten's file system (one entry a path, with its mode and
  // contents) kept by earlier pages: its record's lines become events, its
  // other files go into `files`.
  function moveOldStore(db, tx) {
    var prefix = db.name + '/';
    tx.objectStore(kOldStore).openCursor().onsuccess = function (e) {
      var cursor = e.target.result;
      if (!cursor) {
        db.deleteObjectStore(kOldStore);
        return;
      }
      var entry = cursor.value, path = String(cursor.key), name = path.slice(prefix.length);
      if (path.indexOf(prefix) === 0 && name.indexOf('/') < 0 && entry && entry.contents && FS.isFile(entry.mode)) {
        var bytes = new Uint8Array(entry.contents);
        if (kLineFiles[name]) {
          linesOf(textOf(bytes)).forEach(function (line) { tx.objectStore('events').add(lineEvent(name, line)); });
        } else {
          tx.objectStore('files').put(bytes, name);
        }
      }
      cursor.continue();
    };
  }

  // Everything a database holds: its whole files and its events, in order.
  function readDatabase(db) {
    var tx = db.transaction(['files', 'events'], 'readonly');
    var found = { files: {}, events: [] };
    tx.objectStore('files').openCursor().onsuccess = function (e) {
      var cursor = e.target.result;
      if (!cursor) return;
      found.files[cursor.key] = new Uint8Array(cursor.value);
      cursor.continue();
    };
    tx.objectStore('events').openCursor().onsuccess = function (e) {
      var cursor = e.target.result;
      if (!cursor) return;
      found.events.push(cursor.value);
      cursor.continue();
    };
    return transactionDone(tx).then(function () { return found; });
  }

  // The files with the events applied: lines added to their file (in class
  // mode only those the server's copy lacks: it may have committed them while
  // its answer was lost), saves put in place.
  function applyEvents(files, events, onlyNewLines) {
    var lines = {};
    events.forEach(function (event) {
      if (event.line !== undefined) {
        (lines[event.file] = lines[event.file] || []).push(event.line);
      } else if (event.data !== undefined) {
        files[event.file] = bytesOf(atob(event.data));
      }
    });
    Object.keys(lines).forEach(function (name) {
      var added = lines[name];
      if (onlyNewLines && files[name]) {
        var known = {};
        linesOf(textOf(files[name])).forEach(function (line) { known[line] = true; });
        added = added.filter(function (line) { return !known[line]; });
      }
      files[name] = withLines(files[name], added);
    });
    return files;
  }

  // The learner's own files in the working folder (the course's are links).
  function learnerFiles() {
    var files = {};
    FS.readdir(kWork).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var st = FS.lstat(kWork + '/' + name);
      if (FS.isFile(st.mode)) files[name] = { bytes: FS.readFile(kWork + '/' + name), node: st.ino };
    });
    return files;
  }

  // How the working folder differs from what is kept: lines added at the end
  // of a record, or files written whole (bytes; a save of the same bytes
  // too) or removed (bytes null).
  function changesOf(now) {
    var changes = [];
    Object.keys(now).forEach(function (name) {
      var bytes = now[name].bytes, node = now[name].node, old = kept[name] || new Uint8Array(0);
      if (kLineFiles[name] && bytes.length > old.length && sameBytes(old, bytes.subarray(0, old.length))) {
        var added = linesOf(textOf(bytes.subarray(old.length)));
        // A line added after a last line left unended ends that one first.
        if (old.length > 0 && old[old.length - 1] !== 10 && added[0] === '') added.shift();
        changes.push({ file: name, bytes: bytes, node: node, lines: added });
      } else if (!sameBytes(old, bytes) || (!kLineFiles[name] && keptNodes[name] !== node)) {
        changes.push({ file: name, bytes: bytes, node: node });
      }
    });
    Object.keys(kept).forEach(function (name) {
      if (!(name in now)) changes.push({ file: name, bytes: null });
    });
    return changes;
  }

  function removeEventsOf(events, file) {
    events.index('file').openKeyCursor(IDBKeyRange.only(file)).onsuccess = function (e) {
      var cursor = e.target.result;
      if (!cursor) return;
      events.delete(cursor.primaryKey);
      cursor.continue();
    };
  }

  // Keeps the changes in one transaction. A line is added as an event; a save
  // in class mode too (the server keeps no other file), else a file written
  // whole replaces the file and any lines it had.
  function keepChanges(changes) {
    var tx = database.transaction(['files', 'events'], 'readwrite');
    var files = tx.objectStore('files'), events = tx.objectStore('events');
    changes.forEach(function (change) {
      if (change.lines) {
        change.lines.forEach(function (line) { events.add(lineEvent(change.file, line)); });
      } else if (classSession !== null) {
        if (change.file === kSavedFile && change.bytes) {
          events.add({ id: newId(), kind: 'save', file: kSavedFile, data: btoa(textOf(change.bytes)) });
        }
      } else {
        removeEventsOf(events, change.file);
        if (change.bytes) files.put(change.bytes, change.file);
        else files.delete(change.file);
      }
    });
    return transactionDone(tx);
  }

  // The working folder's files put back as they are kept.
  function revert(changes) {
    changes.forEach(function (change) {
      var path = kWork + '/' + change.file;
      if (kept[change.file]) {
        FS.writeFile(path, kept[change.file]);
        keptNodes[change.file] = FS.lstat(path).ino;
      } else if (FS.analyzePath(path).exists) {
        FS.unlink(path);
      }
    });
  }

  // Keeps what the program wrote since the last store, before it goes on
  // (it is paused until this settles): kStored, or kStorageFull or
  // kStorageFailed with the folder put back as it is kept, so that the
  // program's failed save or line leaves no trace, as on a disk.
  function store() {
    var result = storing.then(function () {
      var changes = changesOf(learnerFiles());
      if (changes.length === 0) return kStored;
      if (database === null) {
        revert(changes);
        return kStorageFailed;
      }
      return keepChanges(changes).then(function () {
        changes.forEach(function (change) {
          if (change.bytes) {
            kept[change.file] = change.bytes;
            keptNodes[change.file] = change.node;
          } else {
            delete kept[change.file];
            delete keptNodes[change.file];
          }
        });
        sendOutbox();
        return kStored;
      }, function (err) {
        console.warn('grafolin: the learner\'s files could not be stored', err);
        revert(changes);
        return err && err.name === 'QuotaExceededError' ? kStorageFull : kStorageFailed;
      });
    }).catch(function (err) {
      console.warn('grafolin: the learner\'s files could not be stored', err);
      return kStorageFailed;
    });
    storing = result;
    return result;
  }

  // The learners that have a folder in this browser: the databases
  // /learners/NAME and /learners/NAME/courseN (a browser that cannot list its
  // databases shows none).
  function learnerDatabases() {
    if (typeof indexedDB === 'undefined' || !indexedDB.databases) return Promise.resolve([]);
    return indexedDB.databases().then(function (list) {
      return list.map(function (db) { return db.name; }).filter(function (name) {
        if (typeof name !== 'string' || name.indexOf(kLearners + '/') !== 0) return false;
        var parts = name.slice(kLearners.length + 1).split('/');
        var learner = parts[0];
        if (learner === '' || learner === '.' || learner === '..') return false;
        return parts.length === 1 || (parts.length === 2 && /^course[2-9]$/.test(parts[1]));
      });
    });
  }

  // Writes a database's files into the folder of the same name.
  function writeFolder(dir, files) {
    FS.mkdirTree(dir);
    Object.keys(files).forEach(function (name) {
      if (name !== '' && name.indexOf('/') < 0 && name !== '.' && name !== '..') FS.writeFile(dir + '/' + name, files[name]);
    });
  }

  // The course folder of the page's ?course=N (or the class's course).
  function courseFolder(number) {
    return number === 1 ? '/course' : '/course' + number;
  }

  // Called by the program once its options are checked (so a refused name
  // never reaches the storage): the learner's saved files (the single
  // learner's when `learner` is ""; in class mode the session's, from the
  // server), or for the report every named learner's folder under
  // /learners, then links to the course. Settles with 0, or with
  // kFoldersRefused when the page holds no such course (it says so).
  function folders(learner, report) {
    var loading;
    if (classPage) {
      loading = classFiles();
    } else if (!FS.analyzePath(courseFolder(courseNumber)).exists) {
      loading = Promise.resolve();
    } else if (report) {
      FS.mkdirTree(kLearners);
      loading = learnerDatabases().then(function (names) {
        return Promise.all(names.map(function (name) {
          return openDatabase(name).then(function (db) {
            return readDatabase(db).then(function (found) {
              db.close();
              writeFolder(name, applyEvents(found.files, found.events, false));
            });
          }).catch(function (err) {
            console.warn('grafolin: the folder ' + name + ' cannot be read', err);
          });
        }));
      });
    } else {
      var dir = (learner === '' ? kSaved : kLearners + '/' + learner) + (courseNumber > 1 ? '/course' + courseNumber : '');
      loading = openDatabase(dir).then(function (db) {
        return readDatabase(db).then(function (found) {
          database = db;
          putLearnerFiles(applyEvents(found.files, found.events, false));
        });
      }, function (err) {
        note('No se pudo guardar en este navegador.');
        console.warn('grafolin: the browser\'s storage cannot be read', err);
      });
    }
    return loading.then(function () {
      var course = courseFolder(courseNumber);
      if (!FS.analyzePath(course).exists) {
        note('Esta página no tiene el curso ' + (classPage ? courseNumber : address.get('course')) + '.');
        return kFoldersRefused;
      }
      linkCourse(course);
      return 0;
    });
  }

  // The learner's files into the working folder, as the storage keeps them.
  function putLearnerFiles(files) {
    Object.keys(files).forEach(function (name) {
      if (name === '' || name.indexOf('/') >= 0 || name === '.' || name === '..') return;
      var path = kWork + '/' + name;
      FS.writeFile(path, files[name]);
      kept[name] = files[name];
      keptNodes[name] = FS.lstat(path).ino;
    });
  }

  // Links to every course file the learner has no file of the same name for.
  function linkCourse(course) {
    FS.readdir(course).forEach(function (name) {
      if (name === '.' || name === '..') return;
      if (FS.analyzePath(kWork + '/' + name).exists) return;
      FS.symlink(course + '/' + name, kWork + '/' + name);
    });
    FS.chdir(kWork);
  }

  // ------------------------------------------------------------ class mode

  // With ?class=1 the page belongs to a class server: the learner is the one
  // of the server's session, their files come from the server, and every
  // line and save is sent to it from the outbox, in order, as long as it
  // takes: the tutor goes on while the server is away. An event leaves the
  // outbox only once its id comes back committed (or rejected as malformed).
  var kApi = '/api/v1/';
  var kRetryFirstMs = 1000, kRetryMostMs = 30000, kRequestTimeoutMs = 30000, kBatch = 100;
  var classSession = null;  // /api/v1/me's answer
  var sending = false, sendAgain = false, retryTimer = null, retryMs = 0, batchSize = kBatch;
  var sendStats = { posts: 0, sent: 0, rejected: 0 };

  // A session that ended goes back to the server's start page to join again;
  // the outbox stays for when this learner is back.
  function leaveClass() {
    location.assign('/');
  }

  function request(path, options) {
    var controller = new AbortController();
    var timer = setTimeout(function () { controller.abort(); }, kRequestTimeoutMs);
    options = Object.assign({ credentials: 'same-origin', signal: controller.signal }, options || {});
    return fetch(kApi + path, options).then(function (response) {
      clearTimeout(timer);
      return response;
    }, function (err) {
      clearTimeout(timer);
      throw err;
    });
  }

  // A JSON answer; asked again, with a note, until the server gives one. A
  // session that ended leaves the page and never settles.
  function untilAnswered(path) {
    var delay = kRetryFirstMs;
    function attempt() {
      return request(path, { headers: { Accept: 'application/json' } }).then(function (response) {
        if (response.status === 401) {
          leaveClass();
          return new Promise(function () {});
        }
        if (!response.ok) throw new Error(path + ' answered ' + response.status);
        return response.json();
      }).catch(function (err) {
        console.warn('grafolin: the class server did not answer', err);
        note('Esperando al servidor de la clase...');
        return new Promise(function (resolve) { setTimeout(resolve, delay); }).then(function () {
          delay = Math.min(delay * 2, kRetryMostMs);
          return attempt();
        });
      });
    }
    return attempt().then(function (answer) {
      status.hidden = true;
      return answer;
    });
  }

  // The session's learner and files, the outbox's events not yet committed
  // on top (with the server away at the last run, they never reached it).
  function classFiles() {
    return untilAnswered('me').then(function (me) {
      classSession = me;
      courseNumber = Number(me.course) || 1;
      if (typeof me.learner === 'string') document.title = 'Grafolin: ' + me.learner;
      return untilAnswered('files');
    }).then(function (answer) {
      var files = {};
      if (typeof answer.paused === 'string') files[kSavedFile] = bytesOf(atob(answer.paused));
      if (answer.grades) files['Grades.csv'] = withLines(bytesOf(answer.grades), []);
      if (answer.reviews) files['Reviews.csv'] = withLines(bytesOf(answer.reviews), []);
      var me = classSession;
      return openDatabase('/class/' + JSON.stringify([String(me.class), String(me.learner), courseNumber])).then(function (db) {
        return readDatabase(db).then(function (found) {
          database = db;
          putLearnerFiles(applyEvents(files, found.events, true));
          sendOutbox();
        });
      }, function (err) {
        putLearnerFiles(files);
        note('No se pudo guardar en este navegador.');
        console.warn('grafolin: the browser\'s storage cannot be read', err);
      });
    });
  }

  // Up to `limit` events of the outbox, oldest first, with their keys.
  function pendingEvents(limit) {
    var tx = database.transaction('events', 'readonly');
    var found = [];
    tx.objectStore('events').openCursor().onsuccess = function (e) {
      var cursor = e.target.result;
      if (!cursor || found.length >= limit) return;
      found.push({ key: cursor.primaryKey, event: cursor.value });
      cursor.continue();
    };
    return transactionDone(tx).then(function () { return found; });
  }

  function removeEvents(keys) {
    var tx = database.transaction('events', 'readwrite');
    var events = tx.objectStore('events');
    keys.forEach(function (key) { events.delete(key); });
    return transactionDone(tx);
  }

  function wireEvent(event) {
    return event.line !== undefined ? { id: event.id, kind: event.kind, line: event.line }
      : { id: event.id, kind: event.kind, data: event.data };
  }

  // One post of the oldest events: 'sent' (some left the outbox), 'empty',
  // 'retry' (the server is away or failed) or 'gone' (the session ended).
  function sendRound() {
    return pendingEvents(batchSize).then(function (pending) {
      if (pending.length === 0) return 'empty';
      sendStats.posts++;
      return request('events', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-CSRF-Token': String(classSession.csrf || '') },
        body: JSON.stringify({ events: pending.map(function (p) { return wireEvent(p.event); }) }),
      }).then(function (response) {
        if (response.status === 401) {
          leaveClass();
          return 'gone';
        }
        // A token that the server no longer takes: the session's again.
        if (response.status === 403) {
          return request('me', { headers: { Accept: 'application/json' } }).then(function (again) {
            if (again.status === 401) {
              leaveClass();
              return 'gone';
            }
            return again.ok ? again.json().then(function (me) { classSession.csrf = me.csrf; return 'retry'; }) : 'retry';
          });
        }
        if (response.status === 413 && batchSize > 1) {
          batchSize = Math.max(1, Math.floor(pending.length / 2));
          return 'sent';
        }
        if (response.status !== 200 && response.status !== 400) return 'retry';
        return response.json().then(function (answer) {
          var done = {};
          (answer.committed || []).forEach(function (id) { done[id] = true; });
          (answer.rejected || []).forEach(function (id) {
            done[id] = true;
            sendStats.rejected++;
            console.warn('grafolin: the class server refused the event ' + id);
          });
          var keys = pending.filter(function (p) { return done[p.event.id]; }).map(function (p) { return p.key; });
          if (keys.length === 0) return 'retry';
          return removeEvents(keys).then(function () {
            sendStats.sent += keys.length;
            batchSize = kBatch;
            return 'sent';
          });
        });
      });
    }).catch(function (err) {
      console.warn('grafolin: sending to the class server failed', err);
      return 'retry';
    });
  }

  // Sends the outbox until it is empty; while the server is away, again
  // after a wait that doubles up to half a minute. Called after every store.
  function sendOutbox() {
    if (classSession === null || database === null) return;
    if (sending) {
      sendAgain = true;
      return;
    }
    if (retryTimer !== null) clearTimeout(retryTimer);
    retryTimer = null;
    sending = true;
    sendAgain = false;
    sendRound().then(function (outcome) {
      sending = false;
      if (outcome === 'gone') return;
      if (outcome === 'sent' || sendAgain) {
        retryMs = 0;
        sendOutbox();
      } else if (outcome === 'retry') {
        retryMs = Math.min(retryMs > 0 ? retryMs * 2 : kRetryFirstMs, kRetryMostMs);
        retryTimer = setTimeout(sendOutbox, retryMs);
      } else {
        retryMs = 0;
      }
    });
  }
  window.addEventListener('online', function () { sendOutbox(); });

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

  // What the program printed: the report on its standard output, and its
  // messages (a refused option, the report's warnings) on standard error.
  var output = [], messages = [];
  var address = new URLSearchParams(location.search);
  var classPage = address.get('class') === '1';
  var reportPage = !classPage && address.has('report');
  // The course of ?course=N (1 without it; a number the page holds no course
  // for is refused once the program asks for its folders).
  var courseNumber = address.has('course') ? (/^[1-9]$/.test(address.get('course')) ? Number(address.get('course')) : NaN) : 1;
  var csvDownload = document.getElementById('download');

  function ended(code) {
    if (exited !== null) return;
    exited = code;
    readyResolve();
    // "Try 'tutor --help'" (Spanish: "Pruebe «tutor --help»") leads nowhere on a page.
    var said = messages.filter(function (line) { return !/^(Try '|Pruebe «)/.test(line); });
    if (code !== 0 && said.length > 0 && status.hidden) note(said.join('\n'));
    if (code === 64) again.href = location.pathname;  // the page without the refused options
    if (reportPage && code === 0) showReport(said);
    store().then(function () {
      if (reportPage && code === 0) return;
      again.hidden = false;
      again.focus();
    });
  }

  // ------------------------------------------------------------ the report

  // ?report shows the report on the page, and the CSV form of it (from a
  // second run of the tutor, with --format=csv, in a hidden frame) as a file
  // to download; ?report&format=csv shows that form itself.
  var kCsvName = 'grafolin-calificaciones.csv';

  function offerCsv(csv) {
    csvDownload.href = URL.createObjectURL(new Blob([csv], { type: 'text/csv;charset=utf-8' }));
    csvDownload.download = kCsvName;
    csvDownload.hidden = false;
  }

  function showReport(warnings) {
    var text = output.length > 0 ? output.join('\n') + '\n' : '';
    document.getElementById('report-text').textContent = text;
    document.getElementById('report-warnings').textContent = warnings.join('\n');
    document.getElementById('report').hidden = false;
    var csv = address.get('format') === 'csv';
    // The hidden frame of a report page hands its CSV over.
    if (address.has('frame') && window.parent !== window) {
      window.parent.postMessage({ grafolinReport: text, csv: csv }, location.origin);
      return;
    }
    if (csv) {
      offerCsv(text);
      return;
    }
    var helper = document.createElement('iframe');
    helper.hidden = true;
    var query = new URLSearchParams(address);
    query.set('format', 'csv');
    query.set('frame', '');
    window.addEventListener('message', function (e) {
      if (e.source !== helper.contentWindow || e.origin !== location.origin || !e.data || !e.data.csv) return;
      offerCsv(e.data.grafolinReport);
      helper.remove();
    });
    helper.src = location.pathname + '?' + query.toString();
    document.body.appendChild(helper);
  }

  // ------------------------------------------------------------ the start

  // The tutor's options from the page's address, checked by the tutor as on
  // a command line: ?learner=NAME&exercise=N&show-answers&review, ?report (and
  // &format=csv), and ?adapter=ega of the machine layer. Other names in the
  // address are left alone.
  var kClassLearner = 'clase';
  var kValued = { learner: true, exercise: true, format: true, adapter: true };
  var kFlags = { 'show-answers': true, review: true, report: true };

  function argumentsOfAddress() {
    // In class mode the session says who learns, and the page keeps their
    // files: the tutor runs as a named learner (it keeps a record), under a
    // name of its own that every roster name may stand behind. Only the
    // adapter is chosen in the address.
    var args = classPage ? ['--learner=' + kClassLearner] : [];
    address.forEach(function (value, key) {
      if (classPage && key !== 'adapter') return;
      if (kValued[key]) args.push('--' + key + '=' + value);
      else if (kFlags[key]) args.push(value === '' ? '--' + key : '--' + key + '=' + value);
    });
    return args;
  }

  function prepareFiles() {
    FS.mkdir(kWork);
  }

  if (reportPage) stage.hidden = true;
  openAudio();
  Module['arguments'] = argumentsOfAddress();
  // The course package's loader may have put its own step here already.
  Module['preRun'] = (Module['preRun'] || []).concat([prepareFiles]);
  Module['onExit'] = ended;
  Module['print'] = function (line) {
    output.push(line);
    console.log(line);
  };
  Module['printErr'] = function (line) {
    console.error(line);
    messages.push(line);
    if (/^Runtime error/.test(line)) note(line);
  };
  Module['onAbort'] = function (what) {
    note('Error: ' + what);
    ended(-1);
  };

  window.grafolin = {
    ready: ready,
    // The text screen's 25 rows; on a graphic screen its text: the moving
    // letters (the title's circles) first, then its lines top to bottom.
    screenText: function () { return screenText; },
    // True while a graphic screen is shown.
    graphics: function () { return graphicShown; },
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
    stored: function () { return storing.then(function () {}); },
    // In class mode: the outbox's events, oldest first ({id, kind, line} or
    // {id, kind, data}), and the counts of posts and of events sent and
    // refused.
    outbox: function () {
      if (database === null || classSession === null) return Promise.resolve([]);
      return pendingEvents(Infinity).then(function (found) { return found.map(function (p) { return wireEvent(p.event); }); });
    },
    sendStats: function () { return Object.assign({}, sendStats); },
    // The page's counts: frames put on the canvas, waits and sleeps and
    // their time (waitMs, keyWaitMs, askedMs), blinks, firstScreenMs and
    // graphicsEndedMs (the page's clock when the screen last changed from
    // graphics to text: an answer within 750 ms of a title screen counts as
    // its second key).
    stats: function () { return Object.assign({}, stats); },
  };

  // Goes on with the paused program. Its end (exit) unwinds through here as
  // emscripten's ExitStatus, which is no error.
  function resume(wakeUp, value) {
    try {
      wakeUp(value || 0);
    } catch (e) {
      if (!(e instanceof ExitStatus)) throw e;
    }
  }

  return {
    resume: resume, store: store, folders: folders, sleep: sleep, frame: frame, cursor: cursor, blink: blink, text: text, wait: wait, nextInput: nextInput,
    graphicText: graphicText, takeScript: takeScript, speaker: speaker, shutdown: shutdown,
  };
})();
