// The web page's side of the machine, in parts loaded in this order before
// it (emscripten's --pre-js, see CMakeLists.txt): page_address.js (the
// options of the address, the report), page_screen.js (the screen, keys,
// waits and speaker), page_files.js (the learner's files in IndexedDB),
// page_class.js (class mode's session and outbox). This last part starts the
// program: its options, its end, window.grafolin for tests, and the calls of
// the web front end (library.js).
// The parts run before emscripten's own code in tutor.js, so Module is set
// up here, before the program starts.
var GrafolinPage = (function () {
  'use strict';
  var screen = GrafolinScreen;
  var again = document.getElementById('again');
  var exited = null;

  // What the program printed: the report on its standard output, and its
  // messages (a refused option, the report's warnings) on standard error.
  var output = [], messages = [];

  function ended(code) {
    if (exited !== null) return;
    exited = code;
    screen.closeKeys();
    screen.markReady();
    // "Try 'tutor --help'" (Spanish: "Pruebe «tutor --help»") leads nowhere on a page.
    var said = messages.filter(function (line) { return !/^(Try '|Pruebe «)/.test(line); });
    if (code !== 0 && said.length > 0 && !screen.noteShown()) screen.note(said.join('\n'));
    if (code === 64) again.href = location.pathname;  // the page without the refused options
    var report = GrafolinAddress.reportPage && code === 0;
    if (report) GrafolinAddress.showReport(output, said);
    GrafolinFiles.store().then(function () {
      if (report) return;
      again.hidden = false;
      again.focus();
    });
  }

  if (GrafolinAddress.reportPage) document.getElementById('stage').hidden = true;
  screen.openAudio();
  Module['arguments'] = GrafolinAddress.tutorArguments();
  // The course package's loader may have put its own step here already.
  Module['preRun'] = (Module['preRun'] || []).concat([GrafolinFiles.prepare]);
  Module['onExit'] = ended;
  Module['print'] = function (line) {
    output.push(line);
    console.log(line);
  };
  Module['printErr'] = function (line) {
    console.error(line);
    messages.push(line);
    if (/^Runtime error/.test(line)) screen.note(line);
  };
  Module['onAbort'] = function (what) {
    screen.note('Error: ' + what);
    ended(-1);
  };

  window.grafolin = {
    ready: screen.ready,
    // The text screen's 25 rows; on a graphic screen its text: the moving
    // letters (the title's circles) first, then its lines top to bottom.
    screenText: screen.screenText,
    // True while a graphic screen is shown.
    graphics: screen.graphics,
    exitStatus: function () { return exited; },
    // A key script (the headless front end's language) typed into the
    // program, one event at each wait for a key.
    typeScript: screen.typeScript,
    // The tones that sounded: Hz, start on the machine's clock and length
    // on the audio clock, in milliseconds.
    toneLog: screen.toneLog,
    // Settles when the program waits for a key with none to read.
    idle: screen.idle,
    // Settles once the learner's files are in the browser's storage.
    stored: GrafolinFiles.stored,
    // The course the page runs (its address's, or the class's once the
    // session answered).
    course: GrafolinFiles.course,
    // In class mode: the outbox's events, oldest first ({id, kind, line} or
    // {id, kind, data}), and the counts of posts and of events sent and
    // refused.
    outbox: GrafolinClass.outbox,
    sendStats: GrafolinClass.sendStats,
    // The page's counts: frames put on the canvas, waits and sleeps and
    // their time (waitMs, keyWaitMs, askedMs), blinks, firstScreenMs and
    // graphicsEndedMs (the page's clock when the screen last changed from
    // graphics to text: an answer within 750 ms of a title screen counts as
    // its second key).
    stats: screen.stats,
  };

  return {
    resume: screen.resume, store: GrafolinFiles.store, folders: GrafolinFiles.folders, course: GrafolinFiles.course,
    sleep: screen.sleep, frame: screen.frame, cursor: screen.cursor, blink: screen.blink, text: screen.text,
    wait: screen.wait, nextInput: screen.nextInput, graphicText: screen.graphicText, takeScript: screen.takeScript,
    speaker: screen.speaker, shutdown: screen.shutdown,
  };
})();
