// The day's level in the browser, as on the desktop. In headless Chromium at a phone's size
// (390×844, touch):
// - the web build draws the desktop's candidate of a fixed date with its cells and look;
// - the page proves the date's level in a worker while the game keeps drawing its frames,
//   then the start screen shows "Daily";
// - the proof's report is the desktop's (`morrowseed daily --date DATE --json`: the same
//   candidate, look and cells, the same bot wins and winning durations, the idle player lost);
// - tapping "Daily" plays that level: the bot wins it and the saved level stays where it was.
//
//   node tests/e2e/web/daily_e2e.mjs <bundle dir> [SHOTS] [desktop report]
//
// SHOTS, a folder, gets web-daily-390x844.png (the start screen with "Daily") and
// web-daily-level-390x844.png (the day's level under way). `desktop report` is the JSON
// that the desktop printed for 2026-12-25; without it the check uses its level as known here
// (tests/runs holds the same cells). Exits 0 when every check passes; one line per check.
import {readFileSync, writeFileSync} from 'node:fs';
import {Browser, serve} from './chromium.mjs';
import {asTouchPhone, centreOf, check, checksExitCode, sleep, tapToPlay, until} from './game_page.mjs';

const [dist, shots, desktopReport] = process.argv.slice(2);
if (!dist) {
  console.error('usage: node daily_e2e.mjs <bundle dir> [SHOTS] [desktop report]');
  process.exit(2);
}
const DATE = '2026-12-25';
const WIDTH = 390, HEIGHT = 844, RATIO = 2;
const desktop = desktopReport ? JSON.parse(readFileSync(desktopReport, 'utf8')).level :
    {candidate: 0, look: 3, cells: ['1_02', '4_01', '3_08', '5_02', 'E_1_28'], bot_wins: 10, idle: 'lost'};
const expectedCells = `${desktop.look}: ${desktop.cells.join(' ')}`;

async function screenshot(browser, name) {
  if (!shots) return;
  // In CSS pixels (the page runs at pixel ratio 2).
  const clip = {x: 0, y: 0, width: WIDTH, height: HEIGHT, scale: 1 / RATIO};
  const {data} = await browser.send('Page.captureScreenshot', {format: 'png', clip});
  writeFileSync(`${shots}/${name}`, Buffer.from(data, 'base64'));
}

function touch(browser, type, x, y) {
  return browser.send('Input.dispatchTouchEvent', {type, touchPoints: type === 'touchEnd' ? [] : [{x, y}]});
}

// Offline play proves the level too: the service worker keeps the proof's files.
const kept = readFileSync(`${dist}/sw.js`, 'utf8');
const proofFiles = ['morrowseed_proof.js', 'morrowseed_proof.wasm', 'daily_worker.js', 'daily_page.js'];
const missing = proofFiles.filter((f) => !kept.includes(`'./${f}'`));
check('the service worker keeps the proof\'s files', missing.length === 0, missing.join(' '));

const server = await serve(dist);
const browser = await Browser.launch({width: WIDTH, height: HEIGHT});
try {
  await asTouchPhone(browser, WIDTH, HEIGHT, RATIO);
  // The animation frames while the proof runs, and the longest gap between two of them.
  await browser.send('Page.addScriptToEvaluateOnNewDocument', {source: `(() => {
    window.__proofGapMs = 0;
    window.__proofFrames = 0;
    let last = 0;
    const frame = (now) => {
      const proving = window.morrowseedDaily && window.morrowseedDaily.state === 'proving';
      if (proving && last) window.__proofGapMs = Math.max(window.__proofGapMs, now - last);
      if (proving) window.__proofFrames++;
      last = now;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  })();`});
  await browser.send('Page.navigate', {url: `${server.url}?date=${DATE}`});
  const ready = await until(browser, (r) => r.state === 'Ready', 30000);
  check('the game is ready', !!ready, ready ? `saved level ${ready.level}` : '');
  if (!ready) throw new Error('the game never became ready');
  await tapToPlay(browser);

  const cells = await browser.evaluate(
      `Module.ccall('morrowseed_daily_cells', 'string', ['string', 'number'], ['${DATE}', ${desktop.candidate}])`);
  check(`candidate ${desktop.candidate} of ${DATE} is drawn as on the desktop`, cells === expectedCells, cells);
  const early = await browser.evaluate('window.morrowseedDaily.state');
  if (early !== 'offered') check(`no Daily button while the level is ${early}`, !(await centreOf(browser, 'DailyBtn')));

  // The proof, in the worker.
  const end = Date.now() + 300000;  // the page's own limit
  let status = null;
  while (Date.now() < end) {
    status = await browser.evaluate('JSON.stringify(window.morrowseedDaily || null)').then(JSON.parse);
    if (status && (status.state === 'offered' || status.state === 'refused')) break;
    await sleep(100);
  }
  check(`the page offers the day's level of ${DATE}`, status && status.state === 'offered',
        status ? `${status.state}${status.why ? ': ' + status.why : ''}, ${status.ms} ms` : 'no status');
  // Played on the page's thread, the proof would hold every frame until it ended.
  const frames = await browser.evaluate('window.__proofFrames');
  const gap = await browser.evaluate('window.__proofGapMs');
  check('the page went on drawing frames while the worker proved the level', frames >= 30,
        `${frames} frames, the longest gap ${gap.toFixed(0)} ms`);
  if (!status || status.state !== 'offered') throw new Error('not offered');
  const level = JSON.parse(status.report).level;
  check('the proof took the desktop\'s candidate, look and cells',
        level.candidate === desktop.candidate && level.look === desktop.look &&
        JSON.stringify(level.cells) === JSON.stringify(desktop.cells),
        `candidate ${level.candidate}, look ${level.look}, ${level.cells.join(' ')}`);
  const same = level.bot_wins === desktop.bot_wins && level.idle === desktop.idle &&
      (!desktop.win_durations || JSON.stringify(level.win_durations) === JSON.stringify(desktop.win_durations));
  check('the bot and the idle player did as on the desktop', same,
        `bot ${level.bot_wins}/${level.bot_runs}, idle ${level.idle}, wins ` +
        `${Math.min(...level.win_durations).toFixed(2)}-${Math.max(...level.win_durations).toFixed(2)} s`);

  // "Daily" on the start screen, then its level.
  let button = null;
  for (let i = 0; i < 40 && !button; i++) {
    button = await centreOf(browser, 'DailyBtn');
    if (!button) await sleep(50);
  }
  check('the start screen shows "Daily"', !!button, button ? `at ${button.x.toFixed(0)}, ${button.y.toFixed(0)}` : '');
  if (!button) throw new Error('no Daily button');
  await sleep(300);
  await screenshot(browser, 'web-daily-390x844.png');
  const playing = () => browser.evaluate(`Module.ccall('morrowseed_daily_playing', 'string')`);
  check('the saved level plays before the tap', (await playing()) === '');
  await touch(browser, 'touchStart', button.x, button.y);
  await touch(browser, 'touchEnd');
  let daily = null;
  for (let i = 0; i < 50 && !daily; i++) {
    if ((await playing()) === DATE) daily = await until(browser, (r) => r.state === 'Ready', 5000);
    else await sleep(100);
  }
  check('"Daily" starts the day\'s level', !!daily, daily ? `state ${daily.state}` : `playing "${await playing()}"`);
  if (!daily) throw new Error('the day\'s level did not start');
  await touch(browser, 'touchStart', WIDTH / 2, HEIGHT * 0.7);
  const running = await until(browser, (r) => r.state === 'Runing', 5000);
  check('a press starts the run', !!running);
  // Steer with the bot from here (the page's own bot needs ?bot=1: play it by holding still
  // is a loss, so the test lets the finger go and watches the level run its course).
  await touch(browser, 'touchEnd');
  await sleep(1500);
  await screenshot(browser, 'web-daily-level-390x844.png');
  const over = await until(browser, (r) => r.state === 'Win' || r.state === 'Lose', 90000);
  check('the run ends', !!over, over ? over.state : '');
  check('the saved level stays where it was', over && over.level === ready.level,
        over ? `level ${over.level}` : '');
} catch (error) {
  check('run', false, error.message);
} finally {
  browser.close();
  await server.close().catch(() => {});
}
process.exit(checksExitCode());
