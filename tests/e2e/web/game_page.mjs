// What every browser test of the game does with its page: read the game's trace record,
// wait for a state, touch the canvas.

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The checks of one test: each prints "ok" or "FAIL" with what it checked; the test ends
// with process.exit(checksExitCode()), failing when any check failed.
let failures = 0;
export function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
}
export function failedChecks() {
  return failures;
}
export function checksExitCode() {
  return failures === 0 ? 0 : 1;
}

// A script for Page.addScriptToEvaluateOnNewDocument that runs the game's clock `speed` times
// the wall clock; the page's msGameClockSpeed(s) changes the rate from then on. The host reads
// performance.now each display frame, and the world runs the same fixed simulation steps, only
// more of them per frame (a frame longer than the world's clamp is cut: a slow machine plays
// slower, never differently). Date.now is untouched.
export function gameClock(speed) {
  return `(() => {
    const wall = performance.now.bind(performance);
    let base = wall(), at = base, rate = ${speed};
    window.msGameClockSpeed = (s) => { const w = wall(); at += (w - base) * rate; base = w; rate = s; };
    performance.now = () => at + (wall() - base) * rate;
  })();`;
}

// The game's QA trace record of the last display frame, or null before the game runs.
export async function trace(browser) {
  const text = await browser.evaluate(
      `typeof Module !== 'undefined' && Module.calledRun ? Module.ccall('morrowseed_trace', 'string') : 'null'`);
  return JSON.parse(text);
}

// Polls the trace until `test` accepts it; resolves with the record, or null after `ms`.
export async function until(browser, test, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const record = await trace(browser).catch(() => null);
    if (record && test(record)) return record;
    await sleep(50);
  }
  return null;
}

// One touch event on the page at (x, y) in CSS pixels; touchEnd lifts every finger.
export async function touch(browser, type, x, y) {
  await browser.send('Input.dispatchTouchEvent', {type, touchPoints: type === 'touchEnd' ? [] : [{x, y}]});
}

// On a touch screen the loading screen ends with "Tap to play", whose tap starts the sound;
// taps it (a touch that lands and lifts on it) and waits until the game's own screen is
// uncovered. Does nothing on a page that does not ask for the tap.
export async function tapToPlay(browser, ms = 30000) {
  const end = Date.now() + ms;
  const where = `(() => {
    const play = document.getElementById('play');
    const loading = document.getElementById('loading');
    if (!play || !loading || loading.classList.contains('done')) return 'none';
    if (!loading.classList.contains('ready')) return 'wait';
    const r = play.getBoundingClientRect();
    return JSON.stringify({x: r.left + r.width / 2, y: r.top + r.height / 2});
  })()`;
  while (Date.now() < end) {
    const at = await browser.evaluate(where);
    if (at === 'none') return false;
    if (at !== 'wait') {
      const {x, y} = JSON.parse(at);
      await touch(browser, 'touchStart', x, y);
      await touch(browser, 'touchEnd');
      while (Date.now() < end && await browser.evaluate(where) !== 'none') await sleep(30);
      return true;
    }
    await sleep(50);
  }
  throw new Error('the loading screen never offered "Tap to play"');
}

// The centre of the named UI object in CSS pixels of the page, or null. The canvas's
// drawing ratio may change while the game runs (it is lowered while frames come late), so
// the conversion reads the canvas's size at the time.
export async function centreOf(browser, name) {
  const text = await browser.evaluate(`(() => {
      const centre = JSON.parse(Module.ccall('morrowseed_ui_centre', 'string', ['string'], [${JSON.stringify(name)}]));
      if (!centre) return 'null';
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      const toCss = box.width / canvas.width;
      return JSON.stringify({x: box.left + centre[0] * toCss, y: box.top + box.height - centre[1] * toCss});
    })()`);
  return JSON.parse(text);
}

// Makes the browser's page a touch phone of the given CSS size and device pixel ratio, with
// the page's console and load events reported (Runtime, Page).
export async function asTouchPhone(browser, width, height, ratio) {
  await browser.send('Runtime.enable');
  await browser.send('Page.enable');
  await browser.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor: ratio, mobile: true});
  await browser.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
}

// The phone shapes the screen tests and screenshots play at: portrait, a small portrait and
// landscape, each at a device pixel ratio such phones have.
export const PHONE_SHAPES = [
  {name: '390x844', width: 390, height: 844, ratio: 3},
  {name: '320x568', width: 320, height: 568, ratio: 2},
  {name: '844x390', width: 844, height: 390, ratio: 3},
];

// What the page says while a test holds some of its fetches back: `problems` (console errors
// and uncaught exceptions, as text), `lines` (every console line) and `held` (the request ids
// that the browser's Fetch domain paused, in order).
export function watchPage(browser) {
  const seen = {problems: [], lines: [], held: []};
  browser.listeners.push((event) => {
    if (event.method === 'Runtime.consoleAPICalled') {
      const text = event.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
      seen.lines.push(text);
      if (event.params.type === 'error') seen.problems.push('console: ' + text);
    } else if (event.method === 'Runtime.exceptionThrown') {
      const details = event.params.exceptionDetails;
      seen.problems.push('exception: ' + (details.exception?.description ?? details.text));
    } else if (event.method === 'Fetch.requestPaused') {
      seen.held.push(event.params.requestId);
    }
  });
  return seen;
}

// Pauses the page's fetches whose address matches `urlPattern` (a glob), before they are sent;
// each paused request's id lands in watchPage's `held`, to be ended with endHeldFetch.
export function holdFetches(browser, urlPattern) {
  return browser.send('Fetch.enable', {patterns: [{urlPattern, requestStage: 'Request'}]});
}

// Ends a held fetch: 'come' lets it go on, 'fail' fails it as a dropped connection would.
export function endHeldFetch(browser, requestId, how) {
  return how === 'come'
    ? browser.send('Fetch.continueRequest', {requestId})
    : browser.send('Fetch.failRequest', {requestId, errorReason: 'ConnectionReset'});
}

// The same hash in the page and here, FNV-1a over the bytes: HASH_IN_PAGE is its source, for
// an expression evaluated in the page; hashBytes is it here.
export const HASH_IN_PAGE = `(bytes) => { let h = 2166136261; for (const b of bytes) h = Math.imul(h ^ b, 16777619) >>> 0; return h; }`;
export const hashBytes = eval(HASH_IN_PAGE);
