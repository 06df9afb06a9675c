// Figures of the web build in headless Chromium, for reading (nothing is asserted):
//   frame time (median, 95th percentile of the animation-frame intervals) while the bot plays
//   a level at device scales 1, 2 and 3 and at scale 3 under 4x CPU throttling; the time of the
//   game's frame function inside the page (when the build reports it); the time to the first
//   frame (and the bytes fetched before it), to the start screen and to the last file that
//   comes after the first frame, locally and on a 1.6 Mbit/s, 150 ms link; the bundle's size
//   compressed; the frame function's time with the bot playing a level whose swarm is held
//   at 251 members (`?hold=251`), at 1x and 4x CPU throttling (hold251, not part of all).
//
//   node web/tools/measure_web.mjs <bundle dir> [frames|load|size|hold251|all]
import {readdir, readFile, stat} from 'node:fs/promises';
import {join} from 'node:path';
import {brotliCompressSync, constants, gzipSync} from 'node:zlib';
import {Browser, serve} from '../../tests/e2e/web/chromium.mjs';
import {sleep, trace} from '../../tests/e2e/web/game_page.mjs';

const [dist, what = 'all'] = process.argv.slice(2);
if (!dist) {
  console.error('usage: node measure_web.mjs <bundle dir> [frames|load|size|hold251|all]');
  process.exit(2);
}
const WIDTH = 390, HEIGHT = 844;
async function until(browser, test, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const record = await trace(browser).catch(() => null);
    if (record && test(record)) return record;
    await sleep(20);
  }
  return null;
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

async function page(scale) {
  const browser = await Browser.launch({width: WIDTH, height: HEIGHT});
  await browser.send('Runtime.enable');
  await browser.send('Page.enable');
  await browser.send('Emulation.setDeviceMetricsOverride', {width: WIDTH, height: HEIGHT, deviceScaleFactor: scale, mobile: true});
  await browser.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  return browser;
}

// Animation-frame intervals over `frames` frames while the bot runs a level.
async function frameTimes(server, scale, throttle) {
  const browser = await page(scale);
  try {
    if (throttle > 1) await browser.send('Emulation.setCPUThrottlingRate', {rate: throttle});
    await browser.send('Page.navigate', {url: server.url + '?bot=1&seed=7'});
    if (!await until(browser, (r) => r.state === 'Runing', 60000)) throw new Error('the run never started');
    await sleep(2000);  // let the drawing size settle
    const intervals = await browser.evaluate(`new Promise((done) => {
      const times = []; let last = 0;
      const step = (t) => { if (last) times.push(t - last); last = t;
        if (times.length < 300) requestAnimationFrame(step); else done(times); };
      requestAnimationFrame(step); })`);
    intervals.sort((a, b) => a - b);
    // The frame function's own time over the last 600 frames of the level (when the build
    // reports it).
    const stats = () => browser.evaluate(
        `Module.ccall && Module._morrowseed_frame_stats ? Module.ccall('morrowseed_frame_stats', 'string') : 'null'`).catch(() => 'null');
    let inside = await stats();
    for (let waited = 0; inside !== 'null' && JSON.parse(inside).count < 600 && waited < 60000; waited += 500) {
      await sleep(500);
      inside = await stats();
    }
    const canvas = await browser.evaluate(`(() => { const c = document.getElementById('canvas'); return c.width + 'x' + c.height; })()`);
    return {median: percentile(intervals, 0.5), p95: percentile(intervals, 0.95), canvas, inside: JSON.parse(inside)};
  } finally {
    browser.close();
  }
}

// The frame function's own time over the frames of a running level whose swarm is held at
// `members` (a phone's screen at scale 3, the CPU `throttle` times slower): the kept times
// are cleared once the members have swum to their places, and read for the last time while
// the level still runs, after `frames` frames or when it ends (a slow page, such as one
// drawn in software, runs fewer frames than that in a level).
async function heldTimes(server, members, throttle, frames = 600) {
  const browser = await page(3);
  try {
    if (throttle > 1) await browser.send('Emulation.setCPUThrottlingRate', {rate: throttle});
    await browser.send('Page.navigate', {url: server.url + `?bot=1&seed=7&hold=${members}`});
    const started = await until(browser, (r) => r.state === 'Runing', 120000);
    if (!started) throw new Error('the run never started');
    await until(browser, (r) => r.t >= started.t + 1.0, 60000);
    const sample = async () => JSON.parse(await browser.evaluate(`JSON.stringify([
        JSON.parse(Module.ccall('morrowseed_trace', 'string')),
        JSON.parse(Module.ccall('morrowseed_frame_stats', 'string'))])`));
    await browser.evaluate(`Module.ccall('morrowseed_clear_frame_stats', null, [], [])`);
    const [from] = await sample();
    let last = null, smallest = Infinity, to = from;
    for (const end = Date.now() + 180000; Date.now() < end; await sleep(50)) {
      const [record, stats] = await sample();
      if (record.state !== 'Runing') break;
      last = stats;
      to = record;
      smallest = Math.min(smallest, record.sperms);
      if (stats.count >= frames) break;
    }
    if (!last || last.count === 0) throw new Error('no frame of the held run was timed');
    // The world steps 1/60 s at a time, as many steps a frame as the frame's time asks for.
    const steps = (to.t - from.t) * 60 / Math.max(1, to.frame - from.frame);
    return {inside: last, fewest: smallest, steps};
  } finally {
    browser.close();
  }
}

// From asking for the page to the game's first frame, in a fresh browser.
async function firstFrame(server, link) {
  const browser = await page(3);
  try {
    await browser.send('Network.enable');
    await browser.send('Network.setCacheDisabled', {cacheDisabled: true});
    if (link) await browser.send('Network.emulateNetworkConditions', {offline: false, ...link});
    let bytes = 0;
    const urls = new Map();
    browser.listeners.push((e) => {
      if (e.method === 'Network.requestWillBeSent') urls.set(e.params.requestId, e.params.request.url.replace(server.url, ''));
      if (e.method === 'Network.loadingFinished') {
        bytes += e.params.encodedDataLength;
        if (process.env.MS_MEASURE_VERBOSE) console.log(`    ${urls.get(e.params.requestId)}: ${e.params.encodedDataLength} B`);
      }
    });
    const started = Date.now();
    await browser.send('Page.navigate', {url: server.url});
    const first = await until(browser, (r) => r.frame >= 1, 60000);
    const ms = first ? Date.now() - started : null;
    const before = bytes;  // what the first frame waited for
    // The start screen, and the last of the files that come after the first frame.
    let startScreen = null, arrived = null;
    for (const end = Date.now() + 60000; Date.now() < end && (startScreen === null || arrived === null); await sleep(20)) {
      const [state, arriving] = JSON.parse(await browser.evaluate(
          `JSON.stringify([JSON.parse(Module.ccall('morrowseed_trace', 'string')).state, Module.morrowseedFilesArriving === true])`).catch(() => '[null, true]'));
      if (startScreen === null && state === 'Ready') startScreen = Date.now() - started;
      if (arrived === null && !arriving) arrived = Date.now() - started;
    }
    return {ms, transferred: before, startScreen, arrived};
  } finally {
    browser.close();
  }
}

async function sizes() {
  let raw = 0, br = 0, gz = 0;
  const rows = [];
  const walk = async (dir) => {
    for (const name of await readdir(dir)) {
      const file = join(dir, name);
      if ((await stat(file)).isDirectory()) { await walk(file); continue; }
      if (/\.(br|gz)$/.test(name)) continue;
      const body = await readFile(file);
      const b = brotliCompressSync(body, {params: {[constants.BROTLI_PARAM_QUALITY]: 11}}).length;
      const g = gzipSync(body, {level: 9}).length;
      raw += body.length; br += b; gz += g;
      rows.push(`${file.slice(dist.length + 1)}: ${body.length} B, brotli ${b} B, gzip ${g} B`);
    }
  };
  await walk(dist);
  return {rows, raw, br, gz};
}

const server = await serve(dist);
try {
  if (what === 'all' || what === 'size') {
    const s = await sizes();
    for (const row of s.rows) console.log('  ' + row);
    console.log(`bundle: ${s.raw} B, brotli ${s.br} B, gzip ${s.gz} B`);
  }
  if (what === 'all' || what === 'frames') {
    for (const [scale, throttle] of [[1, 1], [2, 1], [3, 1], [3, 4]]) {
      const r = await frameTimes(server, scale, throttle);
      const inside = r.inside ? `; frame function median ${r.inside.median.toFixed(2)} ms, p95 ${r.inside.p95.toFixed(2)} ms over ${r.inside.count}` : '';
      console.log(`frames at scale ${scale}${throttle > 1 ? `, CPU ${throttle}x slower` : ''}: median ${r.median.toFixed(1)} ms, p95 ${r.p95.toFixed(1)} ms, canvas ${r.canvas}${inside}`);
    }
  }
  if (what === 'hold251') {
    for (const throttle of [1, 4]) {
      const r = await heldTimes(server, 251, throttle);
      console.log(`swarm held at 251${throttle > 1 ? `, CPU ${throttle}x slower` : ''}: frame function median ` +
                  `${r.inside.median.toFixed(2)} ms, p95 ${r.inside.p95.toFixed(2)} ms over ${r.inside.count} frames ` +
                  `(canvas ${r.inside.width}x${r.inside.height}, ${r.steps.toFixed(1)} steps of 1/60 s a frame, ` +
                  `so about ${(r.inside.median / Math.max(1, r.steps)).toFixed(2)} ms a step; fewest members seen ${r.fewest})`);
    }
  }
  if (what === 'all' || what === 'load') {
    const local = await firstFrame(server, null);
    const report = (where, r) => console.log(`first frame ${where}: ${r.ms} ms (${r.transferred} B before it); ` +
                                            `start screen ${r.startScreen} ms; every file in ${r.arrived} ms`);
    report('locally', local);
    report('on 1.6 Mbit/s, 150 ms', await firstFrame(server, {latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8}));
  }
} finally {
  await server.close().catch(() => {});
}
