// The web build's every screen at four sizes in headless Chromium with touch, as PNGs: the
// start screen, the first gate's flash, play, a barrier, the endless finale and the win
// screen of level 1 played by the autoplay bot, and the lose screen of level 3 played by a
// single press that never steers.
//
//   node tests/e2e/web/every_screen_e2e.mjs <bundle dir> <screenshot dir> [size,...]
import {writeFile} from 'node:fs/promises';
import {join} from 'node:path';
import {Browser, serve} from './chromium.mjs';
import {PHONE_SHAPES, asTouchPhone, check, checksExitCode, failedChecks, sleep, tapToPlay, touch, until} from './game_page.mjs';

const [dist, shots, only] = process.argv.slice(2);
if (!dist || !shots) {
  console.error('usage: node every_screen_e2e.mjs <bundle dir> <screenshot dir> [size,...]');
  process.exit(2);
}

const ALL_SHAPES = [
  ...PHONE_SHAPES,
  {name: '1920x1080', width: 1920, height: 1080, ratio: 1},
];
const SHAPES = only ? ALL_SHAPES.filter((s) => only.split(',').includes(s.name)) : ALL_SHAPES;
// The saved record under the web store's key, as an earlier session leaves it.
const SAVE_KEY = 'morrowseed:Morrowseed_SAVE_DATA';
async function shoot(browser, file) {
  const shot = await browser.send('Page.captureScreenshot', {format: 'png'});
  await writeFile(join(shots, file), Buffer.from(shot.data, 'base64'));
}

// Loads the page with the record for `level` saved and `query` in the address.
async function load(browser, server, level, query) {
  await browser.send('Page.navigate', {url: server.url + '?seed=3'});
  await until(browser, (r) => r.state === 'Ready', 30000);
  await browser.evaluate(`localStorage.setItem(${JSON.stringify(SAVE_KEY)}, ${
      JSON.stringify(JSON.stringify({money: 120, level}))}); 'ok'`);
  await browser.send('Page.navigate', {url: server.url + '?seed=3' + query});
  return until(browser, (r) => r.state === 'Ready' || r.state === 'Runing', 30000);
}

const server = await serve(dist);
try {
  for (const shape of SHAPES) {
    const browser = await Browser.launch({width: shape.width, height: shape.height});
    const at = (what) => `${shape.name}: ${what}`;
    try {
      await asTouchPhone(browser, shape.width, shape.height, shape.ratio);

      check(at('level 1 is ready'), (await load(browser, server, 1, '')) !== null);
      await tapToPlay(browser);  // the loading's "Tap to play" opens the sound, then the start screen
      await sleep(600);
      await shoot(browser, `web-start-${shape.name}.png`);

      check(at('the bot plays level 1'), (await load(browser, server, 1, '&bot=1')) !== null);
      const moments = [
        ['gate', (r) => r.sperms > 1, 100],
        ['play', (r) => r.z >= 42, 0],
        ['barrier', (r) => r.z >= 68, 0],
        ['finale', (r) => r.z >= 80, 0],
        ['win', (r) => (r.screens || []).includes('GameWinUI'), 0],
      ];
      for (const [name, test, settle] of moments) {
        const record = await until(browser, test, 90000);
        check(at(`the ${name} screen shows`), record !== null);
        if (record === null) break;
        if (settle > 0) await sleep(settle);
        await shoot(browser, `web-${name}-${shape.name}.png`);
      }

      check(at('level 3 is ready'), (await load(browser, server, 3, '')) !== null);
      // A touch page ends its loading with "Tap to play" (it opens the sound); then one press.
      await tapToPlay(browser);
      const x = Math.round(shape.width / 2), y = Math.round(shape.height * 0.6);
      await touch(browser, 'touchStart', x, y);
      await sleep(100);
      await touch(browser, 'touchEnd', x, y);
      const lost = await until(browser, (r) => (r.screens || []).includes('GameLoseUI'), 60000);
      check(at('the lose screen shows'), lost !== null);
      if (lost !== null) {
        await sleep(400);
        await shoot(browser, `web-lose-${shape.name}.png`);
      }
    } finally {
      await browser.close();
    }
  }
} finally {
  server.close();
}
console.log(failedChecks() === 0 ? 'all checks passed' : `${failedChecks()} check(s) failed`);
process.exit(checksExitCode());
