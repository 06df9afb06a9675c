// The web build at three phone shapes in headless Chromium with touch: the screens it shows
// (start, play) as PNGs, and a press beside the track on a landscape screen starts the run.
//
//   node tests/e2e/web/screens_e2e.mjs <bundle dir> <screenshot dir>
import {writeFile} from 'node:fs/promises';
import {join} from 'node:path';
import {Browser, serve} from './chromium.mjs';
import {PHONE_SHAPES, asTouchPhone, check, checksExitCode, failedChecks, sleep, tapToPlay, touch, trace} from './game_page.mjs';

const [dist, shots] = process.argv.slice(2);
if (!dist || !shots) {
  console.error('usage: node screens_e2e.mjs <bundle dir> <screenshot dir>');
  process.exit(2);
}

const SHAPES = PHONE_SHAPES;
async function until(browser, test, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const record = await trace(browser).catch(() => null);
    if (record && test(record)) return record;
    await sleep(50);
  }
  return null;
}
async function shoot(browser, file) {
  const shot = await browser.send('Page.captureScreenshot', {format: 'png'});
  await writeFile(join(shots, file), Buffer.from(shot.data, 'base64'));
}
const server = await serve(dist);
try {
  for (const shape of SHAPES) {
    const browser = await Browser.launch({width: shape.width, height: shape.height});
    try {
      await asTouchPhone(browser, shape.width, shape.height, shape.ratio);
      await browser.send('Page.navigate', {url: server.url + '?seed=3'});
      const ready = await until(browser, (r) => r.state === 'Ready', 30000);
      check(`${shape.name}: the level is ready`, ready !== null);
      await tapToPlay(browser);
      await sleep(600);
      await shoot(browser, `web-${shape.name}-start.png`);
      const canvas = JSON.parse(await browser.evaluate(
          `JSON.stringify((({width, height}) => ({width, height}))(document.getElementById('canvas').getBoundingClientRect()))`));
      check(`${shape.name}: the canvas covers the page`,
            Math.abs(canvas.width - shape.width) < 1 && Math.abs(canvas.height - shape.height) < 1,
            `${canvas.width}x${canvas.height}`);
      // Near the left edge: beside the track on a landscape screen.
      const x = Math.round(shape.width * 0.06), y = Math.round(shape.height * 0.5);
      await touch(browser, 'touchStart', x, y);
      const running = await until(browser, (r) => r.state === 'Runing', 3000);
      check(`${shape.name}: a press at (${x}, ${y}) starts the run`, running !== null);
      await touch(browser, 'touchMove', x + 20, y);
      await sleep(1500);
      await touch(browser, 'touchEnd', x + 20, y);
      await shoot(browser, `web-${shape.name}-play.png`);
    } finally {
      await browser.close();
    }
  }
} finally {
  server.close();
}
console.log(failedChecks() === 0 ? 'all checks passed' : `${failedChecks()} check(s) failed`);
process.exit(checksExitCode());
