// The game's web build in headless Chromium as a phone plays it: a portrait screen at
// device pixel ratio 2 with touch. Taps to start, drags, reads the game's state through the
// page hook (the QA trace record), lets the autoplay bot finish a level, reloads, and finds
// the saved progress again.
//
//   node tests/e2e/web/game_e2e.mjs <bundle dir> [<screenshot dir>]
//
// Exits 0 when every check passes; prints one line per check and the measured times.
import {writeFile} from 'node:fs/promises';
import {join} from 'node:path';
import {Browser, serve} from './chromium.mjs';
import {asTouchPhone, check, checksExitCode, sleep, tapToPlay, touch, trace, until} from './game_page.mjs';

const [dist, shots] = process.argv.slice(2);
if (!dist) {
  console.error('usage: node game_e2e.mjs <bundle dir> [<screenshot dir>]');
  process.exit(2);
}

const WIDTH = 405, HEIGHT = 720, RATIO = 2;
const server = await serve(dist);
const browser = await Browser.launch({width: WIDTH, height: HEIGHT});
try {
  await asTouchPhone(browser, WIDTH, HEIGHT, RATIO);

  const started = Date.now();
  await browser.send('Page.navigate', {url: server.url});
  const first = await until(browser, (r) => r.frame >= 1, 30000);
  const firstMs = Date.now() - started;
  check('the game runs its first frame', !!first, `${firstMs} ms after the page was asked for`);
  const ready = await until(browser, (r) => r.state === 'Ready', 30000);
  check('the level becomes ready', !!ready, ready ? `entry ${ready.entry}, level ${ready.level}` : '');
  const level = ready ? ready.level : 1;
  check('the loading screen ends with "Tap to play" on a touch screen', await tapToPlay(browser));

  await touch(browser, 'touchStart', WIDTH / 2, HEIGHT * 0.7);
  const running = await until(browser, (r) => r.state === 'Runing', 5000);
  check('a tap starts the run', !!running);
  for (let i = 1; i <= 10; i++) {
    await touch(browser, 'touchMove', WIDTH / 2 + i * 8, HEIGHT * 0.7);
    await sleep(30);
  }
  await touch(browser, 'touchEnd');
  const later = await until(browser, (r) => r.z > (running ? running.z : 0) + 1, 5000);
  check('the swarm advances while the finger drags', !!later, later ? `z ${later.z.toFixed(2)}` : '');
  const scrolled = await browser.evaluate('window.scrollY + document.scrollingElement.scrollTop');
  check('dragging does not scroll the page', scrolled === 0, `scroll ${scrolled}`);
  if (shots) {
    const shot = await browser.send('Page.captureScreenshot', {format: 'png'});
    await writeFile(join(shots, 'web-phone.png'), Buffer.from(shot.data, 'base64'));
  }

  // The bot plays the level to its end and collects; the saved level moves on.
  await browser.send('Page.navigate', {url: server.url + '?bot=1'});
  const next = await until(browser, (r) => r.level > level, 120000);
  check('the bot finishes a level and the progress is saved', !!next, next ? `level ${next.level}, money ${next.money}` : '');

  await browser.send('Page.reload', {ignoreCache: false});
  await sleep(500);
  const reloaded = await until(browser, (r) => r.frame >= 1, 30000);
  check('after a reload the saved progress is there', !!reloaded && !!next && reloaded.level === next.level &&
      reloaded.money === next.money, reloaded ? `level ${reloaded.level}, money ${reloaded.money}` : '');
} catch (error) {
  check('run', false, error.message);
} finally {
  browser.close();
  await server.close().catch(() => {});
}
process.exit(checksExitCode());
