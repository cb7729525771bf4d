// What the page's address asks for: the tutor's options, class mode, the
// course, and the report shown on the page. Loaded first of the page's
// parts (page.js starts the program with these options).
var GrafolinAddress = (function () {
  'use strict';
  var address = new URLSearchParams(location.search);
  var classPage = address.get('class') === '1';
  var reportPage = !classPage && address.has('report');
  // The course of ?course=N (1 without it; a number the page holds no course
  // for is refused once the program asks for its folders).
  var courseNumber = address.has('course') ? (/^[1-9]$/.test(address.get('course')) ? Number(address.get('course')) : NaN) : 1;

  // ------------------------------------------------------------ the options

  // The tutor's options from the page's address, checked by the tutor as on
  // a command line: ?learner=NAME&exercise=N&show-answers&review, ?report (and
  // &format=csv), and ?adapter=ega of the machine layer. Other names in the
  // address are left alone; ?course=N is the page's own (it chooses the
  // folders and then tells the tutor).
  var kClassLearner = 'clase';
  var kValued = { learner: true, exercise: true, format: true, adapter: true };
  var kFlags = { 'show-answers': true, review: true, report: true };

  function tutorArguments() {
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

  // ------------------------------------------------------------ the report

  // ?report shows the report on the page, and the CSV form of it (from a
  // second run of the tutor, with --format=csv, in a hidden frame) as a file
  // to download; ?report&format=csv shows that form itself.
  var kCsvName = 'grafolin-calificaciones.csv';
  var csvDownload = document.getElementById('download');

  function offerCsv(csv) {
    csvDownload.href = URL.createObjectURL(new Blob([csv], { type: 'text/csv;charset=utf-8' }));
    csvDownload.download = kCsvName;
    csvDownload.hidden = false;
  }

  // The report's lines as the program printed them, and its warnings.
  function showReport(output, warnings) {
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

  return {
    classPage: classPage,
    reportPage: reportPage,
    // The course asked for: a number, NaN for one that names none.
    courseNumber: courseNumber,
    // The course as written in the address, for the note that refuses it.
    courseAsked: function () { return address.get('course'); },
    tutorArguments: tutorArguments,
    showReport: showReport,
  };
})();
