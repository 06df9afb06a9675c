// The day's level on the web. Proving it plays the level a dozen times (about a second on
// the desktop, several in the page): that would freeze the page, so it runs in a worker
// (daily_worker.js) once the game runs and its later files are in. The worker gets the
// game's resources from the game's own file system (nothing is downloaded twice) and posts
// back the proof's report, which the page hands to the game; the start screen shows "Daily"
// from then on. A failure, or a proof that takes longer than TIME_LIMIT_MS, leaves the
// button hidden and says why on the console.
//
// `?date=YYYY-MM-DD` proves that day's level instead of today's (UTC), as `--date` does on
// the desktop. window.morrowseedDaily tells scripts how it went:
// {state: 'waiting' | 'proving' | 'offered' | 'refused', date, report, why, ms}.
'use strict';
(function () {
  const TIME_LIMIT_MS = 300000;  // a slow phone under load; the worker costs the page nothing
  const asked = /[?&]date=(\d{4}-\d{2}-\d{2})(?:&|$)/.exec(location.search);
  const status = window.morrowseedDaily = {state: 'waiting', date: asked ? asked[1] : ''};

  function refuse(why) {
    status.state = 'refused';
    status.why = why;
    console.warn("The day's level is not offered: " + why);
  }

  // Every file under /resources, each with its own copy of the bytes (moved to the worker).
  function resourceFiles() {
    const FS = Module.FS;
    const files = [];
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        if (FS.isDir(FS.stat(path).mode)) {
          walk(path);
        } else {
          const bytes = FS.readFile(path);
          files.push({path, bytes: bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength)});
        }
      }
    };
    walk('/resources');
    return files;
  }

  function prove() {
    status.state = 'proving';
    const started = performance.now();
    let worker;
    let files;
    try {
      files = resourceFiles();
      worker = new Worker('daily_worker.js');
    } catch (error) {
      refuse('the proof could not start: ' + error.message);
      return;
    }
    const stop = () => {
      clearTimeout(timer);
      worker.terminate();
      status.ms = Math.round(performance.now() - started);
    };
    const timer = setTimeout(() => {
      stop();
      refuse('its proof took longer than ' + TIME_LIMIT_MS / 1000 + ' s');
    }, TIME_LIMIT_MS);
    worker.onerror = (event) => {
      event.preventDefault();
      stop();
      refuse('the proof failed: ' + (event.message || 'the worker did not load'));
    };
    worker.onmessage = (event) => {
      stop();
      const {report, error, log} = event.data || {};
      status.report = report;
      if (error || !report) {
        refuse('the proof failed: ' + (error || 'no report') + (log && log.length ? '\n' + log.join('\n') : ''));
        return;
      }
      let parsed = {};
      try { parsed = JSON.parse(report); } catch (e) {}
      if (parsed.error) {
        refuse('the proof of ' + parsed.date + ' failed: ' + parsed.error);
        return;
      }
      const why = Module.ccall('morrowseed_offer_daily', 'string', ['string'], [report]);
      if (why) {
        refuse(why);
        return;
      }
      status.state = 'offered';
      status.date = parsed.date;
      console.log("The day's level " + parsed.date + ' is offered (candidate ' + parsed.level.candidate +
                  ', proven in ' + status.ms + ' ms)');
    };
    worker.postMessage({date: status.date, files}, files.map((f) => f.bytes));
  }

  // After the later files, so that the proof's download competes with nothing of the game's.
  (function wait() {
    if (typeof Module !== 'undefined' && Module.calledRun && !Module.morrowseedFilesArriving) {
      prove();
    } else {
      setTimeout(wait, 250);
    }
  })();
})();
