// The day's level is drawn alike on the web and on the desktop: the web build's candidate
// of a fixed date, read in headless Chromium, has the desktop's cells and look.
//
//   node tests/e2e/web/daily_e2e.mjs <bundle dir> [expected]
//
// `expected` defaults to the desktop's candidate 1 of 2026-12-25 (runs_tests holds the same
// text). Exits 0 when every check passes; prints one line per check.
import {Browser, serve} from './chromium.mjs';
import {until} from './game_page.mjs';

const [dist, expectedArg] = process.argv.slice(2);
if (!dist) {
  console.error('usage: node daily_e2e.mjs <bundle dir> [expected]');
  process.exit(2);
}
const DATE = '2026-12-25';
const expected = expectedArg || '5: 1_01 6_05 5_05 3_06 E_2_09';
let failures = 0;
function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
}

const server = await serve(dist);
const browser = await Browser.launch({width: 405, height: 720});
try {
  await browser.send('Runtime.enable');
  await browser.send('Page.enable');
  await browser.send('Page.navigate', {url: server.url});
  const ready = await until(browser, (r) => r.state === 'Ready', 30000);
  check('the game is ready', !!ready);
  const cells = await browser.evaluate(
      `Module.ccall('morrowseed_daily_cells', 'string', ['string', 'number'], ['${DATE}', 1])`);
  check(`candidate 1 of ${DATE} as on the desktop`, cells === expected, cells);
  const again = await browser.evaluate(
      `Module.ccall('morrowseed_daily_cells', 'string', ['string', 'number'], ['${DATE}', 1])`);
  check('the same on a second call', again === cells, again);
} finally {
  await browser.close();
  server.close();
}
process.exit(failures === 0 ? 0 : 1);
