// A browser that refuses every write to local storage (full, switched off, private mode): the
// game plays on through two won levels, its start screen says once that the progress could
// not be saved, and no uncaught error reaches the console.
//
//   node tests/e2e/web/save_refused_e2e.mjs <bundle dir>
import {Browser, serve} from './chromium.mjs';
import {check, checksExitCode, gameClock, sleep, trace} from './game_page.mjs';

const [dist] = process.argv.slice(2);
if (!dist) {
  console.error('usage: node save_refused_e2e.mjs <bundle dir>');
  process.exit(2);
}

const WIDTH = 390, HEIGHT = 844;
const REFUSED_NOTICE = 'Progress could not be saved on this device';
// Every write throws, as a full or switched-off storage does; reads still work.
const REFUSE_WRITES = `(() => {
  const refuse = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
  Storage.prototype.setItem = refuse;
  Storage.prototype.removeItem = refuse;
})();`;

// In the page: the start screens shown (one entry per Ready state) with their notice.
const WATCH_SCREENS = `(() => {
  window.msScreens = [];
  let last = null;
  const watch = () => {
    try {
      const r = JSON.parse(Module.ccall('morrowseed_trace', 'string'));
      if (r && r.state === 'Ready' && last !== 'Ready') window.msScreens.push({level: r.level, notice: r.notice});
      else if (r && r.state === 'Ready' && r.notice && window.msScreens.length) window.msScreens[window.msScreens.length - 1].notice = r.notice;
      last = r ? r.state : null;
    } catch (e) {}
    requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);
  return true;
})()`;

async function until(browser, test, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const record = await trace(browser).catch(() => null);
    if (record && test(record)) return record;
    await sleep(50);
  }
  return null;
}

const server = await serve(dist);
const browser = await Browser.launch({width: WIDTH, height: HEIGHT});
const uncaught = [];
const consoleErrors = [];
let toldInLog = 0;  // the start screen also logs the refusal notice it shows
browser.listeners.push((event) => {
  if (event.method === 'Runtime.consoleAPICalled' &&
      event.params.args.some((a) => String(a.value ?? '').includes('start screen notice: ' + REFUSED_NOTICE))) {
    toldInLog++;
  }
  if (event.method === 'Runtime.exceptionThrown') uncaught.push(event.params.exceptionDetails.text);
  if (event.method === 'Runtime.consoleAPICalled' && event.params.type === 'error') {
    consoleErrors.push(event.params.args.map((a) => a.value ?? '').join(' '));
  }
});
try {
  await browser.send('Runtime.enable');
  await browser.send('Page.enable');
  await browser.send('Emulation.setDeviceMetricsOverride', {width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, mobile: true});
  await browser.send('Page.addScriptToEvaluateOnNewDocument', {source: REFUSE_WRITES});
  // The bot's two levels on a game clock four times the wall clock.
  await browser.send('Page.addScriptToEvaluateOnNewDocument', {source: gameClock(4)});
  await browser.send('Page.navigate', {url: server.url + '?bot=1&seed=5'});
  const first = await until(browser, (r) => r.frame >= 1, 60000);
  check('the game starts', !!first);
  await browser.evaluate(WATCH_SCREENS);
  const later = await until(browser, (r) => r.level >= 3 && r.state === 'Runing', 300000);
  check('the game plays on through two won levels', !!later, later ? `level ${later.level}, money ${later.money}` : '');
  // The screens seen between display frames (a loaded machine may run a short start screen
  // within one display frame), and the notices the start screens logged.
  const screens = await browser.evaluate('window.msScreens');
  const seen = screens.filter((s) => s.notice === REFUSED_NOTICE);
  check('a start screen after a refused save says so, once', toldInLog === 1 && seen.length <= 1,
      `${toldInLog} told; seen ${JSON.stringify(screens)}`);
  const stored = await browser.evaluate('localStorage.length');
  check('nothing was stored', stored === 0, `${stored} items`);
  check('no uncaught error', uncaught.length === 0, uncaught.join('; '));
  const loud = consoleErrors.filter((line) => /uncaught|exception|abort/i.test(line));
  check('no error in the console but the save\'s own line', loud.length === 0, loud.join('; '));
} catch (error) {
  check('run', false, error.stack);
} finally {
  browser.close();
  await server.close().catch(() => {});
}
process.exit(checksExitCode());
