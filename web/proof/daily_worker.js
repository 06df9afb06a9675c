// The day's level proven off the page's main thread. The page posts
// {date, files: [{path, bytes}]} (the game's resources as its file system holds them, under
// /resources); the worker runs the proof's own build (morrowseed_proof.js/.wasm, the same
// code as the desktop's proof) on them and posts back {report} (the JSON text of
// `morrowseed daily --json`) or {error}. One proof per worker.
'use strict';
self.onmessage = (event) => {
  const {date, files} = event.data || {};
  const lines = [];
  const fail = (what) => self.postMessage({error: String(what), log: lines.slice(-20)});
  self.Module = {
    // The levels' music may still be on its way to the page: a clip that is missing is
    // then silent, never a fault (the proof plays without sound anyway).
    morrowseedFilesArriving: true,
    print: (text) => lines.push(text),
    printErr: (text) => lines.push(text),
    preRun: [() => {
      for (const file of files || []) {
        const slash = file.path.lastIndexOf('/');
        self.Module.FS_createPath('/', file.path.slice(1, slash), true, true);
        self.Module.FS_createDataFile(file.path.slice(0, slash), file.path.slice(slash + 1),
                                      new Uint8Array(file.bytes), true, false, false);
      }
    }],
    onRuntimeInitialized: () => {
      try {
        const report = self.Module.ccall('morrowseed_prove_daily', 'string', ['string'], [date || '']);
        self.postMessage({report, log: lines.slice(-20)});
      } catch (error) {
        fail(error && error.message ? error.message : error);
      }
    },
    onAbort: (what) => fail('the proof stopped: ' + what),
  };
  try {
    importScripts('morrowseed_proof.js');
  } catch (error) {
    fail('the proof could not be loaded: ' + (error && error.message ? error.message : error));
  }
};
