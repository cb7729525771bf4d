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
    return persist().then(function () {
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

  // The working folder /grafolin holds links to the course (/course, packed
  // with the page) and the learner's own files, which are kept in the
  // browser's storage and put back at start: the single learner's in the
  // IndexedDB database of /saved, a named learner's in one of their own,
  // /learners/NAME, so that two learners in two tabs never write over each
  // other's files.
  var kWork = '/grafolin', kCourse = '/course', kSaved = '/saved', kLearners = '/learners';
  var savedDir = null;  // where this run's learner's files are kept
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

  // Writes one IndexedDB folder (populate: reads it) in one transaction.
  function syncFolder(dir, populate) {
    return new Promise(function (resolve, reject) {
      var mount = FS.lookupPath(dir).node.mount;
      mount.type.syncfs(mount, populate, function (err) {
        if (err) reject(err);
        else resolve();
      });
    });
  }

  // Makes `dir` and reads its IndexedDB database into it.
  function mountSaved(dir) {
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
    return syncFolder(dir, true);
  }

  // Copies the learner's files to their folder and writes that to IndexedDB
  // in one transaction, when they changed since the last time. Runs at
  // every wait and after every save and grade, so no save of the program is
  // in progress.
  function store() {
    if (!storageOk || savedDir === null) return Promise.resolve();
    var files = learnerFiles();
    var signature = signatureOf(files);
    if (signature === storedSignature) return storing;
    storedSignature = signature;
    var names = {};
    files.forEach(function (f) {
      names[f.name] = true;
      FS.writeFile(savedDir + '/' + f.name, FS.readFile(kWork + '/' + f.name));
    });
    FS.readdir(savedDir).forEach(function (name) {
      var path = savedDir + '/' + name;
      if (name !== '.' && name !== '..' && !names[name] && FS.isFile(FS.lstat(path).mode)) FS.unlink(path);
    });
    var dir = savedDir;
    storing = storing.then(function () {
      return syncFolder(dir, false).catch(storageFailed);
    });
    return storing;
  }

  // A store whose failure is noted; the program goes on either way.
  function persist() {
    var stored;
    try {
      stored = store();
    } catch (err) {
      stored = Promise.reject(err);
    }
    return stored.catch(storageFailed);
  }

  // The named learners that have a folder in this browser: the databases
  // /learners/NAME (a browser that cannot list its databases shows none).
  function learnerNames() {
    if (typeof indexedDB === 'undefined' || !indexedDB.databases) return Promise.resolve([]);
    return indexedDB.databases().then(function (list) {
      return list.map(function (db) { return db.name; }).filter(function (name) {
        if (typeof name !== 'string' || name.indexOf(kLearners + '/') !== 0) return false;
        var learner = name.slice(kLearners.length + 1);
        return learner !== '' && learner !== '.' && learner !== '..' && learner.indexOf('/') < 0;
      });
    });
  }

  // Called by the program once its options are checked (so a refused name
  // never reaches the storage): the learner's saved files (the single
  // learner's when `learner` is ""), or for the report every named learner's
  // folder under /learners, then links to the course.
  function folders(learner, report) {
    var loading;
    if (report) {
      FS.mkdir(kLearners);
      loading = learnerNames().then(function (names) {
        return Promise.all(names.map(function (name) {
          return mountSaved(name).catch(function (err) {
            console.warn('grafolin: the folder ' + name + ' cannot be read', err);
          });
        }));
      });
    } else {
      var dir = learner === '' ? kSaved : kLearners + '/' + learner;
      loading = (typeof IDBFS === 'undefined' ? Promise.reject(new Error('no IDBFS')) : Promise.resolve())
        .then(function () { return mountSaved(dir); })
        .then(function () {
          savedDir = dir;
          FS.readdir(dir).forEach(function (name) {
            if (name === '.' || name === '..') return;
            if (FS.isFile(FS.lstat(dir + '/' + name).mode)) {
              FS.writeFile(kWork + '/' + name, FS.readFile(dir + '/' + name));
            }
          });
        });
    }
    return loading.catch(function (err) {
      storageOk = false;
      if (!report) note('No se pudo guardar en este navegador.');
      console.warn('grafolin: the browser\'s storage cannot be read', err);
    }).then(linkCourse);
  }

  // Links to every course file the learner has no file of the same name for.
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

  // What the program printed: the report on its standard output, and its
  // messages (a refused option, the report's warnings) on standard error.
  var output = [], messages = [];
  var address = new URLSearchParams(location.search);
  var reportPage = address.has('report');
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
  // a command line: ?learner=NAME&exercise=N&show-answers, ?report (and
  // &format=csv), and ?adapter=ega of the machine layer. Other names in the
  // address are left alone.
  var kValued = { learner: true, exercise: true, format: true, adapter: true };
  var kFlags = { 'show-answers': true, report: true };

  function argumentsOfAddress() {
    var args = [];
    address.forEach(function (value, key) {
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
    stored: function () { return storing; },
    // The page's counts: frames put on the canvas, waits and sleeps and
    // their time (waitMs, keyWaitMs, askedMs), blinks, firstScreenMs and
    // graphicsEndedMs (the page's clock when the screen last changed from
    // graphics to text: an answer within 750 ms of a title screen counts as
    // its second key).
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
    resume: resume, persist: persist, folders: folders, sleep: sleep, frame: frame, cursor: cursor, blink: blink, text: text, wait: wait, nextInput: nextInput,
    graphicText: graphicText, takeScript: takeScript, speaker: speaker, shutdown: shutdown,
  };
})();
