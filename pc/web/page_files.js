// The learner's files in the browser's storage (IndexedDB): put into the
// working folder at start, and what the program wrote kept before it goes on.
// In class mode the same database is the outbox, which page_class.js sends
// to the server. Uses page_address.js and page_screen.js (the notes).
var GrafolinFiles = (function () {
  'use strict';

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
  // The course the page runs: the address's, in class mode the class's.
  var courseNumber = GrafolinAddress.courseNumber;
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
        GrafolinScreen.clearNote(kBlockedNote);
        // Another tab with a newer page may need to upgrade it.
        db.onversionchange = function () { db.close(); };
        resolve(db);
      };
      request.onerror = function () { reject(request.error); };
      // A tab of an older page holds it open: the upgrade waits for it.
      request.onblocked = function () { GrafolinScreen.note(kBlockedNote); };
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
      } else if (GrafolinAddress.classPage) {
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
        GrafolinClass.sendOutbox();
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
    if (GrafolinAddress.classPage) {
      loading = GrafolinClass.files().then(function (course) { courseNumber = course; });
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
        GrafolinScreen.note('No se pudo guardar en este navegador.');
        console.warn('grafolin: the browser\'s storage cannot be read', err);
      });
    }
    return loading.then(function () {
      var course = courseFolder(courseNumber);
      if (!FS.analyzePath(course).exists) {
        GrafolinScreen.note('Esta página no tiene el curso ' + (GrafolinAddress.classPage ? courseNumber : GrafolinAddress.courseAsked()) + '.');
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

  // ------------------------------------------------------------ the outbox

  // Class mode: the server's copy of the learner's `files`, with the events
  // of the outbox `name` not yet committed on top (with the server away at
  // the last run, they never reached it). Settles with true once the outbox
  // is open.
  function openOutbox(name, files) {
    return openDatabase(name).then(function (db) {
      return readDatabase(db).then(function (found) {
        database = db;
        putLearnerFiles(applyEvents(files, found.events, true));
        return true;
      });
    }, function (err) {
      putLearnerFiles(files);
      GrafolinScreen.note('No se pudo guardar en este navegador.');
      console.warn('grafolin: the browser\'s storage cannot be read', err);
      return false;
    });
  }

  function outboxOpen() {
    return database !== null;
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

  // The working folder, made before the program starts.
  function prepare() {
    FS.mkdir(kWork);
  }

  return {
    prepare: prepare, folders: folders, store: store,
    // Settles once the learner's files are in the browser's storage.
    stored: function () { return storing.then(function () {}); },
    course: function () { return courseNumber; },
    // For page_class.js.
    kSavedFile: kSavedFile, bytesOf: bytesOf, withLines: withLines,
    openOutbox: openOutbox, outboxOpen: outboxOpen, pendingEvents: pendingEvents, removeEvents: removeEvents,
  };
})();
