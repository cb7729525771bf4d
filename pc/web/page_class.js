// Class mode (?class=1): the session's learner and files from the class
// server, and the outbox (kept by page_files.js) sent to it. Uses
// page_files.js and page_screen.js (the notes).
var GrafolinClass = (function () {
  'use strict';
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
        GrafolinScreen.note('Esperando al servidor de la clase...');
        return new Promise(function (resolve) { setTimeout(resolve, delay); }).then(function () {
          delay = Math.min(delay * 2, kRetryMostMs);
          return attempt();
        });
      });
    }
    return attempt().then(function (answer) {
      GrafolinScreen.clearNote();
      return answer;
    });
  }

  // The session's learner and files, the outbox's events not yet committed
  // on top; settles with the class's course.
  function classFiles() {
    var course = 1;
    return untilAnswered('me').then(function (me) {
      classSession = me;
      course = Number(me.course) || 1;
      if (typeof me.learner === 'string') document.title = 'Grafolin: ' + me.learner;
      return untilAnswered('files');
    }).then(function (answer) {
      var files = {};
      if (typeof answer.paused === 'string') files[GrafolinFiles.kSavedFile] = GrafolinFiles.bytesOf(atob(answer.paused));
      if (answer.grades) files['Grades.csv'] = GrafolinFiles.withLines(GrafolinFiles.bytesOf(answer.grades), []);
      if (answer.reviews) files['Reviews.csv'] = GrafolinFiles.withLines(GrafolinFiles.bytesOf(answer.reviews), []);
      var me = classSession;
      return GrafolinFiles.openOutbox('/class/' + JSON.stringify([String(me.class), String(me.learner), course]), files);
    }).then(function (opened) {
      if (opened) sendOutbox();
      return course;
    });
  }

  function wireEvent(event) {
    return event.line !== undefined ? { id: event.id, kind: event.kind, line: event.line }
      : { id: event.id, kind: event.kind, data: event.data };
  }

  // One post of the oldest events: 'sent' (some left the outbox), 'empty',
  // 'retry' (the server is away or failed) or 'gone' (the session ended).
  function sendRound() {
    return GrafolinFiles.pendingEvents(batchSize).then(function (pending) {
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
          return GrafolinFiles.removeEvents(keys).then(function () {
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
    if (classSession === null || !GrafolinFiles.outboxOpen()) return;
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

  // The outbox's events, oldest first, as they are sent.
  function outbox() {
    if (!GrafolinFiles.outboxOpen() || classSession === null) return Promise.resolve([]);
    return GrafolinFiles.pendingEvents(Infinity).then(function (found) {
      return found.map(function (p) { return wireEvent(p.event); });
    });
  }

  return {
    files: classFiles, sendOutbox: sendOutbox, outbox: outbox,
    sendStats: function () { return Object.assign({}, sendStats); },
  };
})();
