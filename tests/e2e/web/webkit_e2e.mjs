// The game's web build in WebKit (the engine of every browser on iOS), driven over the W3C
// WebDriver protocol: WebKitGTK's WebKitWebDriver runs its MiniBrowser (under Xvfb, as
// `xvfb-run -a node ...`). Boots the game at a phone's size, presses to start, drags right
// and sees the swarm steer right, lets go and plays the level to its result screen. Meanwhile
// the page proves a fixed date's level in a worker (the proof's own wasm): WebKit offers the
// desktop's candidate, and "Daily" on the next start screen plays it.
//
//   xvfb-run -a node tests/e2e/web/webkit_e2e.mjs <bundle dir> [SHOTS] [desktop report]
//
// SHOTS is taken for the same command line as the other browser tests and not used.
// `desktop report` is the JSON that `morrowseed daily --date 2026-12-25 --json` printed;
// without it the check uses that date's level as known here.
// Exits 0 when every check passes; prints one line per check.
import {spawn} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {createServer} from 'node:net';
import {serve} from './chromium.mjs';
import {check, checksExitCode, sleep} from './game_page.mjs';

const [dist, , desktopReport] = process.argv.slice(2);
if (!dist) {
  console.error('usage: xvfb-run -a node webkit_e2e.mjs <bundle dir> [SHOTS] [desktop report]');
  process.exit(2);
}

const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const WIDTH = 390, HEIGHT = 844;
// The day's level of this date, as the desktop proves it.
const DATE = '2026-12-25';
const DAILY = desktopReport ? JSON.parse(readFileSync(desktopReport, 'utf8')).level :
    {candidate: 0, look: 3, cells: ['1_02', '4_01', '3_08', '5_02', 'E_1_28']};
// A free port on the loopback interface for the driver.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const {port} = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The few WebDriver commands the test needs, over plain HTTP.
class WebDriver {
  constructor(port) {
    this.base = `http://127.0.0.1:${port}`;
  }
  async call(method, path, body) {
    const response = await fetch(this.base + path, {
      method, headers: {'Content-Type': 'application/json'},
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${reply.value?.error} ${reply.value?.message ?? ''}`);
    return reply.value;
  }
  async start() {
    for (let i = 0; i < 50; i++) {
      try {
        await this.call('GET', '/status');
        break;
      } catch {
        await sleep(100);
      }
    }
    const session = await this.call('POST', '/session', {capabilities: {alwaysMatch: {
      'webkitgtk:browserOptions': {binary: MINIBROWSER, args: ['--automation', '--enable-webgl=true']},
    }}});
    this.session = `/session/${session.sessionId}`;
    return session.capabilities;
  }
  navigate(url) { return this.call('POST', `${this.session}/url`, {url}); }
  setWindow(width, height) { return this.call('POST', `${this.session}/window/rect`, {width, height}); }
  run(script, args = []) { return this.call('POST', `${this.session}/execute/sync`, {script, args}); }
  actions(actions) { return this.call('POST', `${this.session}/actions`, {actions}); }
  end() { return this.call('DELETE', this.session).catch(() => {}); }
}

// The mouse as the one pointer: presses, moves and lifts at CSS pixels of the viewport.
const mouse = (steps) => [{type: 'pointer', id: 'finger', parameters: {pointerType: 'mouse'}, actions: steps}];

const trace = async (driver) => JSON.parse(await driver.run(
    `return typeof Module !== 'undefined' && Module.calledRun ? Module.ccall('morrowseed_trace', 'string') : 'null';`));

// The centre of a named UI object in CSS pixels of the viewport, or null when none shows.
async function centreOf(driver, name) {
  return JSON.parse(await driver.run(`
      const centre = JSON.parse(Module.ccall('morrowseed_ui_centre', 'string', ['string'], [arguments[0]]));
      if (!centre) return 'null';
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      const toCss = box.width / canvas.width;
      return JSON.stringify({x: Math.round(box.left + centre[0] * toCss),
                             y: Math.round(box.top + box.height - centre[1] * toCss)});`, [name]));
}
const click = (driver, at) => driver.actions(mouse([
  {type: 'pointerMove', x: at.x, y: at.y, origin: 'viewport'},
  {type: 'pointerDown', button: 0}, {type: 'pause', duration: 80}, {type: 'pointerUp', button: 0},
]));

async function until(driver, test, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const record = await trace(driver).catch(() => null);
    if (record && test(record)) return record;
    await sleep(100);
  }
  return null;
}

const server = await serve(dist);
const driverProcess = spawn('WebKitWebDriver', [`--port=${await freePort()}`, '--host=127.0.0.1'],
                            {stdio: ['ignore', 'ignore', 'pipe']});
const port = Number(driverProcess.spawnargs.find((a) => a.startsWith('--port=')).slice(7));
const driver = new WebDriver(port);
try {
  const capabilities = await driver.start();
  check('WebKit runs under the driver', !!capabilities, `${capabilities.browserName} ${capabilities.browserVersion}`);
  await driver.setWindow(WIDTH, HEIGHT).catch(() => {});
  const webgl2 = await driver.run(`const gl = document.createElement('canvas').getContext('webgl2');
      return gl ? gl.getParameter(gl.VERSION) : 'none';`);
  check('the browser has WebGL2', webgl2 !== 'none', webgl2);

  await driver.navigate(`${server.url}?seed=3&date=${DATE}`);
  const first = await until(driver, (r) => r.frame >= 1, 60000);
  check('the game runs its first frame', !!first);
  const ready = await until(driver, (r) => r.state === 'Ready', 30000);
  check('the level becomes ready', !!ready, ready ? `level ${ready.level}` : '');
  const view = JSON.parse(await driver.run(`const r = document.getElementById('canvas').getBoundingClientRect();
      return JSON.stringify({width: r.width, height: r.height,
                             loading: document.getElementById('loading').className});`));
  check('the canvas fills the window and the loading screen is gone', view.width > 0 && view.height > 0 &&
        /done/.test(view.loading), JSON.stringify(view));

  const x0 = Math.round(view.width * 0.3), y = Math.round(view.height * 0.7);
  await driver.actions(mouse([
    {type: 'pointerMove', x: x0, y, origin: 'viewport'},
    {type: 'pointerDown', button: 0},
    {type: 'pause', duration: 200},
  ]));
  const running = await until(driver, (r) => r.state === 'Runing', 5000);
  check('a press starts the run', !!running);
  const before = await trace(driver);
  const drag = Math.round(view.width * 0.2);
  const steps = [];
  for (let i = 1; i <= 10; i++) {
    steps.push({type: 'pointerMove', x: x0 + Math.round(drag * i / 10), y, origin: 'viewport', duration: 30});
  }
  steps.push({type: 'pause', duration: 200});
  await driver.actions(mouse(steps));
  const after = await trace(driver);
  // A fifth of the screen is 150 reference pixels: 1.2 of the track's 6 units.
  const moved = after.x - before.x;
  check('dragging right steers the swarm right', moved > 0.9 && moved < 1.5, `x ${before.x.toFixed(2)} -> ${after.x.toFixed(2)}`);
  await driver.actions(mouse([{type: 'pointerUp', button: 0}]));

  const result = await until(driver, (r) => r.screens.includes('GameWinUI') || r.screens.includes('GameLoseUI'), 120000);
  check('the level ends on its result screen', !!result, result ? result.screens.join(' ') : '');
  if (!result) throw new Error('no result screen');

  // The day's level, proven in the worker while the level played.
  let status = null;
  for (const end = Date.now() + 240000; Date.now() < end;) {
    status = JSON.parse(await driver.run('return JSON.stringify(window.morrowseedDaily || null);'));
    if (status && (status.state === 'offered' || status.state === 'refused')) break;
    await sleep(250);
  }
  check(`the worker proves the day's level of ${DATE}`, status?.state === 'offered',
        status ? `${status.state}${status.why ? ': ' + status.why : ''}, ${status.ms} ms` : 'no status');
  if (status?.state !== 'offered') throw new Error('not offered');
  const level = JSON.parse(status.report).level;
  check('the proof took the desktop\'s candidate, look and cells',
        level.candidate === DAILY.candidate && level.look === DAILY.look &&
        JSON.stringify(level.cells) === JSON.stringify(DAILY.cells),
        `${JSON.parse(status.report).date ?? ''} candidate ${level.candidate}, look ${level.look}, ${level.cells.join(' ')}`);
  // Past the result screen to the next start screen, then "Daily".
  await sleep(1500);
  const leave = (await centreOf(driver, 'RetryBtn')) || (await centreOf(driver, 'SkipBtn'));
  check('the result screen has a way on', !!leave);
  if (!leave) throw new Error('no button on the result screen');
  await click(driver, leave);
  let daily = null;
  for (const end = Date.now() + 10000; Date.now() < end && !daily;) {
    daily = await centreOf(driver, 'DailyBtn');
    if (!daily) await sleep(100);
  }
  check('the start screen shows "Daily"', !!daily);
  if (!daily) throw new Error('no Daily button');
  await click(driver, daily);
  let playing = '';
  for (const end = Date.now() + 10000; Date.now() < end && playing !== DATE;) {
    playing = await driver.run(`return Module.ccall('morrowseed_daily_playing', 'string');`);
    if (playing !== DATE) await sleep(100);
  }
  const dailyReady = playing === DATE ? await until(driver, (r) => r.state === 'Ready', 10000) : null;
  check('"Daily" starts the day\'s level', !!dailyReady, `playing "${playing}"`);
} catch (error) {
  check('run', false, error.message);
} finally {
  await driver.end();
  driverProcess.kill();
  await server.close().catch(() => {});
}
process.exit(checksExitCode());
