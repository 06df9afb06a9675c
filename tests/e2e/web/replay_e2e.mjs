// A shared run opens from the page's address and plays back in the browser: the level of
// the code is played to its win without a touch, the page's saved progress stays as it
// was, and a damaged code is refused with the page's own game played instead. On a phone's
// canvas of another size (390x844, pixel ratios 1 and 2) the same code still comes out as
// recorded: the game reads the input on the recorded screen, whatever the page's.
//
//   node tests/e2e/web/replay_e2e.mjs <bundle dir> <code>
//
// The code must have been made at the page's canvas size (405x720 at pixel ratio 1), e.g.
//   morrowseed --headless --bot --size 405x720 --frames 9000 --share-out codes.txt
// Exits 0 when every check passes; prints one line per check.
import {Browser, serve} from './chromium.mjs';
import {check, checksExitCode, gameClock, sleep, until} from './game_page.mjs';

const [dist, code] = process.argv.slice(2);
if (!dist || !code) {
  console.error('usage: node replay_e2e.mjs <bundle dir> <code>');
  process.exit(2);
}
const server = await serve(dist);
const browser = await Browser.launch({width: 405, height: 720});
try {
  await browser.send('Runtime.enable');
  await browser.send('Page.enable');
  await browser.send('Emulation.setDeviceMetricsOverride', {width: 405, height: 720, deviceScaleFactor: 1, mobile: true});
  await browser.send('Page.navigate', {url: server.url + '#run=' + code});
  const won = await until(browser, (r) => r.state === 'Win', 120000);
  check('the shared run plays to its win without a touch', !!won, won ? `level ${won.level}, ${won.sperms} left` : '');
  const saved = await browser.evaluate(
      `JSON.stringify(Object.keys(localStorage).filter((k) => k.includes('SAVE_DATA') || k.includes('GHOSTS')).map((k) => k + '=' + localStorage.getItem(k)))`);
  check('the page\'s saved progress and ghosts are untouched', saved === '[]', saved);

  // A damaged code: the page says why (its alert, kept here instead of shown) and plays its
  // own game.
  await browser.send('Page.addScriptToEvaluateOnNewDocument',
                     {source: 'window.alert = (text) => { window.lastAlert = String(text); };'});
  const damaged = code.slice(0, 20) + (code[20] === 'A' ? 'B' : 'A') + code.slice(21);
  await browser.send('Page.navigate', {url: server.url + '?x=1#run=' + damaged});
  await sleep(500);
  const ready = await until(browser, (r) => r.state === 'Ready', 30000);
  check('a damaged code leaves the page\'s own game to play', !!ready, ready ? `level ${ready.level}` : '');
  const told = await browser.evaluate(`String(window.lastAlert)`);
  check('the page says the code is damaged', told.includes('damaged'), told);
} finally {
  await browser.close();
}

// A phone's canvas of another size and pixel ratio: the game reads the recorded input on the
// recorded screen, so the run comes out as recorded (played at 4x the wall clock).
try {
  for (const ratio of [1, 2]) {
    const phone = await Browser.launch({width: 390, height: 844});
    try {
      await phone.send('Runtime.enable');
      await phone.send('Page.enable');
      await phone.send('Emulation.setDeviceMetricsOverride', {width: 390, height: 844, deviceScaleFactor: ratio, mobile: true});
      await phone.send('Page.addScriptToEvaluateOnNewDocument', {source: gameClock(4)});
      const outcome = phone.waitForConsole(/^replay: /, 120000).catch((error) => error.message);
      await phone.send('Page.navigate', {url: server.url + '#run=' + code});
      const line = await outcome;
      check(`on a 390x844 canvas at pixel ratio ${ratio} the run comes out as recorded`, / won as recorded: /.test(line), line);
    } finally {
      await phone.close();
    }
  }
} finally {
  server.close();
}
process.exit(checksExitCode());
