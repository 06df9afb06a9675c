// A quick tap on a result button in the web build clicks it: the finger goes down and up
// within 10 ms (as the page sees it), between two animation frames, and the game still sees the press and the
// release in order. Played in headless Chromium as a phone (portrait, pixel ratio 2, touch):
// start a level, steer into the hazards until the level is lost, tap Retry quickly, and
// find the level started again. Three rounds, since a lost tap used to depend on where
// the frames fell.
//
//   node tests/e2e/web/quick_tap_e2e.mjs <bundle dir>
//
// Exits 0 when every check passes; prints one line per check.
import {Browser, serve} from './chromium.mjs';
import {asTouchPhone, centreOf, check, checksExitCode, sleep, tapToPlay, trace, until} from './game_page.mjs';

const [dist] = process.argv.slice(2);
if (!dist) {
  console.error('usage: node quick_tap_e2e.mjs <bundle dir>');
  process.exit(2);
}

const WIDTH = 405, HEIGHT = 720, RATIO = 2;  // the phone's device pixel ratio
const ROUNDS = 3;
function touch(browser, type, x, y) {
  return browser.send('Input.dispatchTouchEvent', {type, touchPoints: type === 'touchEnd' ? [] : [{x, y}]});
}

const server = await serve(dist);
const browser = await Browser.launch({width: WIDTH, height: HEIGHT});
try {
  await asTouchPhone(browser, WIDTH, HEIGHT, RATIO);
  await browser.send('Page.navigate', {url: server.url});

  for (let round = 1; round <= ROUNDS; round++) {
    const ready = await until(browser, (r) => r.state === 'Ready', 30000);
    check(`round ${round}: the level is ready`, !!ready, ready ? `level ${ready.level}` : '');
    if (!ready) break;
    await tapToPlay(browser);

    // Start, then steer hard to one side into the hazards and let go.
    await touch(browser, 'touchStart', WIDTH / 2, HEIGHT * 0.7);
    const running = await until(browser, (r) => r.state === 'Runing', 5000);
    check(`round ${round}: a tap starts the run`, !!running);
    if (!running) break;
    for (let i = 1; i <= 12; i++) {
      await touch(browser, 'touchMove', WIDTH / 2 + i * 12, HEIGHT * 0.7);
      await sleep(30);
    }
    await touch(browser, 'touchEnd');
    const lost = await until(browser, (r) => r.screens.includes('GameLoseUI'), 90000);
    check(`round ${round}: the swarm is lost and the lose screen shows`, !!lost, lost ? `t ${lost.t.toFixed(2)}` : '');
    if (!lost) break;
    // The screen has settled: a second of the game's own time since it showed.
    await until(browser, (r) => r.t >= lost.t + 1.0, 10000);

    const retry = await centreOf(browser, 'RetryBtn');
    check(`round ${round}: the Retry button is on the screen`, !!retry, retry ? `at ${retry.x.toFixed(0)}, ${retry.y.toFixed(0)}` : '');
    if (!retry) break;
    // Down and up sent back to back: the page sees them a few milliseconds apart, both
    // between two animation frames. The hold is measured as the page saw it.
    await browser.evaluate(`window.__taps = [];
        for (const type of ['touchstart', 'touchend']) {
          window.addEventListener(type, (e) => window.__taps.push(e.timeStamp), {capture: true, once: true});
        }`);
    const down = touch(browser, 'touchStart', retry.x, retry.y);
    const up = touch(browser, 'touchEnd');
    await Promise.all([down, up]);
    const taps = await browser.evaluate('window.__taps');
    const heldMs = taps.length === 2 ? taps[1] - taps[0] : NaN;
    check(`round ${round}: the page saw the finger down under 10 ms`, heldMs < 10, `${heldMs.toFixed(1)} ms`);
    const again = await until(browser, (r) => r.state === 'Ready' && !r.screens.includes('GameLoseUI'), 5000);
    check(`round ${round}: the quick tap clicked Retry (the level starts again)`, !!again &&
        again.level === lost.level, again ? `level ${again.level}, screens ${again.screens.join(' ')}` : 'no new game');
    if (!again) break;
  }
} catch (error) {
  check('run', false, error.message);
} finally {
  browser.close();
  await server.close().catch(() => {});
}
process.exit(checksExitCode());
