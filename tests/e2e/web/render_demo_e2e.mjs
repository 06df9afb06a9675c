// The render demo's web bundle in headless Chromium as a phone would run it: a portrait
// screen at device pixel ratio 2 with touch, then offline from the service worker's cache.
//
//   node tests/e2e/web/render_demo_e2e.mjs <bundle dir> [<screenshot dir>]
//
// Exits 0 when every check passes; prints one line per check.
import {writeFile} from 'node:fs/promises';
import {join} from 'node:path';
import {Browser, serve} from './chromium.mjs';

const [dist, shots = '.'] = process.argv.slice(2);
if (!dist) {
  console.error('usage: node render_demo_e2e.mjs <bundle dir> [<screenshot dir>]');
  process.exit(2);
}

const WIDTH = 405, HEIGHT = 720, RATIO = 2;
let failures = 0;
function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
}

const server = await serve(dist);
const browser = await Browser.launch({width: WIDTH, height: HEIGHT});
try {
  await browser.send('Runtime.enable');
  await browser.send('Page.enable');
  await browser.send('Network.enable');
  await browser.send('Emulation.setDeviceMetricsOverride', {width: WIDTH, height: HEIGHT, deviceScaleFactor: RATIO, mobile: true});
  await browser.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});

  const firstFrame = browser.waitForConsole(/^frame 1:/);
  await browser.send('Page.navigate', {url: server.url});
  const line = await firstFrame;
  check('the game draws its first frame', true, line);
  const size = /screen (\d+)x(\d+)/.exec(line);
  check('the canvas fills the portrait screen at the device pixel ratio', size && Number(size[1]) === WIDTH * RATIO &&
      Number(size[2]) === HEIGHT * RATIO, size ? size[0] : line);

  // A finger at CSS (100, 600) is framebuffer (200, (720 - 600) * 2) with y up.
  const pressed = browser.waitForConsole(/^pointer pressed/);
  await browser.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: 100, y: 600}]});
  const press = await pressed;
  check('a touch presses the pointer where the finger is', /\(200, 240\)/.test(press), press);
  const released = browser.waitForConsole(/^pointer released/);
  await browser.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{x: 150, y: 500}]});
  await browser.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  const release = await released;
  check('lifting the finger releases it where it moved to', /\(300, 440\)/.test(release), release);
  const scrolled = await browser.evaluate('window.scrollY + document.scrollingElement.scrollTop');
  check('dragging does not scroll the page', scrolled === 0, `scroll ${scrolled}`);

  const shot = await browser.send('Page.captureScreenshot', {format: 'png'});
  await writeFile(join(shots, 'render_demo_web.png'), Buffer.from(shot.data, 'base64'));
  check('screenshot written', true, join(shots, 'render_demo_web.png'));

  const active = await browser.evaluate('navigator.serviceWorker.ready.then((r) => !!r.active)');
  check('the service worker is active', active === true);
  const cached = await browser.evaluate(
      `caches.keys().then((k) => Promise.all(k.map((n) => caches.open(n).then((c) => c.keys())))).then((l) => l.flat().length)`);
  check('the service worker cached the bundle', cached >= 6, `${cached} entries`);

  // Offline: the server goes away and the network is cut; the reload must come from the cache.
  await server.close();
  await browser.send('Network.emulateNetworkConditions', {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
  const offlineFrame = browser.waitForConsole(/^frame 1:/);
  await browser.send('Page.reload', {ignoreCache: false});
  check('the game starts again offline', !!(await offlineFrame));
} catch (error) {
  check('run', false, error.message);
} finally {
  browser.close();
  await server.close().catch(() => {});
}
process.exit(failures === 0 ? 0 : 1);
