// Steering on a phone whose drawing resolution changes under the finger: in headless
// Chromium with touch at device pixel ratios 1, 2 and 3, a finger pressed and held while the
// page draws at another ratio (the QA hook pins it, as the adaptive drawing scale of a slow
// phone would lower it), then dragged 60 CSS pixels right, moves the swarm right by the
// same distance as with no change: a drag across the whole screen is the whole track.
//
//   node tests/e2e/web/drag_ratio_e2e.mjs <bundle dir>
//
// Exits 0 when every check passes; prints one line per check.
import {Browser, serve} from './chromium.mjs';
import {asTouchPhone, check, checksExitCode, sleep, tapToPlay, touch, trace, until} from './game_page.mjs';

const [dist] = process.argv.slice(2);
if (!dist) {
  console.error('usage: node drag_ratio_e2e.mjs <bundle dir>');
  process.exit(2);
}

const WIDTH = 390, HEIGHT = 844, DRAG = 60;
// The steering rule: |dx| x MaxOffset x OffsetSpeed / 375 in the play area's reference
// pixels, 750 across the screen (the first level's MaxOffset 3, OffsetSpeed 1).
const EXPECTED = (DRAG * 750 / WIDTH) * 3 / 375;
// Frames of the game, counted on its own trace.
async function frames(browser, count) {
  const start = await trace(browser);
  await until(browser, (r) => r.frame >= start.frame + count, 5000);
}

const stats = async (browser) => JSON.parse(await browser.evaluate(`Module.ccall('morrowseed_frame_stats', 'string')`));

// One press, hold, drag right; the swarm's sideways movement, or null.
async function steer(server, deviceRatio, pinnedRatios) {
  const browser = await Browser.launch({width: WIDTH, height: HEIGHT});
  try {
    await asTouchPhone(browser, WIDTH, HEIGHT, deviceRatio);
    await browser.send('Page.navigate', {url: server.url + '?seed=3'});
    if (!await until(browser, (r) => r.state === 'Ready', 30000)) return {error: 'never ready'};
    await tapToPlay(browser);
    // Held still from the start: the drawing scale itself must not change the ratio under us.
    await browser.evaluate(`Module.ccall('morrowseed_pin_drawing_ratio', null, ['number'], [${Math.min(deviceRatio, 2)}])`);
    await frames(browser, 2);
    const x0 = 300, y = HEIGHT * 0.7;
    await touch(browser, 'touchStart', x0, y);
    if (!await until(browser, (r) => r.state === 'Runing', 5000)) return {error: 'the press did not start the run'};
    await frames(browser, 3);
    const ratios = [];
    for (const ratio of pinnedRatios) {
      await browser.evaluate(`Module.ccall('morrowseed_pin_drawing_ratio', null, ['number'], [${ratio}])`);
      await frames(browser, 4);
      ratios.push((await stats(browser)).ratio);
    }
    const before = await trace(browser);
    for (let dx = 10; dx <= DRAG; dx += 10) {
      await touch(browser, 'touchMove', x0 + dx, y);
      await frames(browser, 1);
    }
    await frames(browser, 3);
    const after = await trace(browser);
    await touch(browser, 'touchEnd');
    return {moved: after.x - before.x, ratios, held: before.x};
  } finally {
    browser.close();
  }
}

const server = await serve(dist);
try {
  const cases = [
    {name: 'ratio 1', device: 1, pins: []},
    {name: 'ratio 2', device: 2, pins: []},
    {name: 'ratio 3', device: 3, pins: []},
    {name: 'ratio 2 lowered to 1.6 and 1.28 under the finger', device: 2, pins: [1.6, 1.28]},
    {name: 'ratio 3 lowered to 1 and raised to 1.5 under the finger', device: 3, pins: [1, 1.5]},
  ];
  for (const c of cases) {
    const result = await steer(server, c.device, c.pins);
    if (result.error) {
      check(c.name, false, result.error);
      continue;
    }
    check(`${c.name}: the held finger does not steer`, Math.abs(result.held) < 0.02, `x ${result.held.toFixed(3)}`);
    if (c.pins.length) {
      const drawn = result.ratios.map((r) => r.toFixed(2)).join(', ');
      check(`${c.name}: the page drew at the pinned ratios`,
          result.ratios.every((r, i) => Math.abs(r - c.pins[i]) < 1e-3), drawn);
    }
    check(`${c.name}: a ${DRAG} px drag right moves the swarm ${EXPECTED.toFixed(3)} right`,
        Math.abs(result.moved - EXPECTED) < EXPECTED * 0.03, `moved ${result.moved.toFixed(3)}`);
  }
} catch (error) {
  check('run', false, error.message);
} finally {
  await server.close().catch(() => {});
}
process.exit(checksExitCode());
