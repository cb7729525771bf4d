// The page's services that the web front end (web_front_end.cpp) calls. The
// waits, the store and the folders pause the program (asyncify) until their
// promise settles; the rest are plain calls into GrafolinPage (page.js and its parts).
mergeInto(LibraryManager.library, {
  grafolin_web_now: function () {
    return performance.now();
  },
  grafolin_web_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      GrafolinPage.sleep(ms, wakeUp);
    });
  },
  grafolin_web_wait: function (timeoutMs) {
    return Asyncify.handleSleep(function (wakeUp) {
      GrafolinPage.wait(timeoutMs).then(function () { GrafolinPage.resume(wakeUp); });
    });
  },
  // 0: stored; 1: the storage is full; 2: it failed otherwise.
  grafolin_web_store: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      GrafolinPage.store().then(function (code) { GrafolinPage.resume(wakeUp, code); });
    });
  },
  // 0, or 64 when the page refused the course asked for (and said why).
  grafolin_web_folders: function (learner, report) {
    var name = UTF8ToString(learner);
    return Asyncify.handleSleep(function (wakeUp) {
      GrafolinPage.folders(name, report !== 0).then(function (code) { GrafolinPage.resume(wakeUp, code); });
    });
  },
  // The course the page runs once its folders are ready: the address's
  // ?course=N, or in class mode the class's.
  grafolin_web_course: function () {
    return GrafolinPage.course();
  },
  grafolin_web_next_input: function () {
    return GrafolinPage.nextInput();
  },
  grafolin_web_take_script: function (buffer, size) {
    return GrafolinPage.takeScript(buffer, size);
  },
  grafolin_web_frame: function (layer, rgba, width, height, x, y, w, h) {
    GrafolinPage.frame(layer, rgba, width, height, x, y, w, h);
  },
  grafolin_web_blink: function (on) {
    GrafolinPage.blink(on !== 0);
  },
  grafolin_web_cursor: function (x, y, w, h, rgb) {
    GrafolinPage.cursor(x, y, w, h, rgb);
  },
  grafolin_web_text: function (utf8) {
    GrafolinPage.text(UTF8ToString(utf8));
  },
  grafolin_web_graphic_text: function (moving, still) {
    GrafolinPage.graphicText(UTF8ToString(moving), UTF8ToString(still));
  },
  grafolin_web_speaker: function (hz, stampMicros) {
    GrafolinPage.speaker(hz, stampMicros);
  },
  grafolin_web_shutdown: function () {
    GrafolinPage.shutdown();
  },
});
