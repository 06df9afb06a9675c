// The levels' music comes after the game's first frame, in a package of its own: held back
// here until the start screen shows and the sound runs, it must leave the game silent and
// without a console error meanwhile, and start the level's music once it has come.
//
//   node tests/e2e/web/late_music_e2e.mjs <bundle dir>
//
// Exits 0 when every check passes; prints one line per check.
import {Browser, serve} from './chromium.mjs';
import {check, checksExitCode, endHeldFetch, holdFetches, sleep, tapToPlay, trace, watchPage} from './game_page.mjs';

const [dist] = process.argv.slice(2);
if (!dist) {
  console.error('usage: node late_music_e2e.mjs <bundle dir>');
  process.exit(2);
}

const WIDTH = 390, HEIGHT = 844;
// Counts the buffers scheduled on the page's audio contexts.
const PROBE = `(() => {
  window.__bufferStarts = 0;
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function(...args) {
    window.__bufferStarts++;
    return start.apply(this, args);
  };
})();`;

async function until(test, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const value = await test().catch(() => null);
    if (value) return value;
    await sleep(50);
  }
  return null;
}

const server = await serve(dist);
const browser = await Browser.launch({width: WIDTH, height: HEIGHT});
const {problems, held} = watchPage(browser);
const arriving = () => browser.evaluate('window.Module ? Module.morrowseedFilesArriving : null');
try {
  await browser.send('Runtime.enable');
  await browser.send('Page.enable');
  await browser.send('Page.addScriptToEvaluateOnNewDocument', {source: PROBE});
  await browser.send('Emulation.setDeviceMetricsOverride', {width: WIDTH, height: HEIGHT, deviceScaleFactor: 2, mobile: true});
  await browser.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  await holdFetches(browser, '*-late.data*');

  await browser.send('Page.navigate', {url: server.url});
  const ready = await until(async () => (await trace(browser)).state === 'Ready', 30000);
  check('the start screen shows while the music is held back', !!ready && held.length === 1 && await arriving() === true,
        `${held.length} held, arriving ${await arriving()}`);
  check('the loading screen asks for a tap', await tapToPlay(browser));
  await sleep(1000);
  const silent = await browser.evaluate('window.__bufferStarts');
  check('no music before it has come', silent === 0, `${silent} buffer starts`);

  for (const requestId of held) await endHeldFetch(browser, requestId, 'come');
  const came = await until(async () => await arriving() === false, 15000);
  check('the music comes', !!came);
  const playing = await until(async () => await browser.evaluate('window.__bufferStarts') > 0, 5000);
  check('the level\'s music starts once it has come', !!playing, `${await browser.evaluate('window.__bufferStarts')} buffer starts`);
  check('still on the start screen', (await trace(browser)).state === 'Ready');
  check('no console error', problems.length === 0, problems.slice(0, 3).join(' | '));
} catch (error) {
  check('run', false, error.message);
} finally {
  browser.close();
  await server.close().catch(() => {});
}
process.exit(checksExitCode());
