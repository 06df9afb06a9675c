// The game's code comes in two parts: the first holds what the boot and the splash run, the
// later one comes while the splash shows. Held back here past the splash's second at every
// phone shape, with touches and a turn of the phone on the splash, the later part must keep
// the splash up, and the game must call none of its functions meanwhile (a call would name
// a function that web/tools/later_code.mjs should list again); once it has come, the start
// screen shows. When its fetch fails, the page says that the game could not be loaded and the
// start screen never shows. And should the game call into it early all the same (here, the
// page's call of the day's cells, which only the later part runs), the page loads again once
// it is in, and that load starts the game with the whole code; if it fails instead, the page
// says so rather than waiting for a load that never comes.
//
//   node tests/e2e/web/later_code_e2e.mjs <bundle dir>
//
// Exits 0 when every check passes; prints one line per check.
import {access} from 'node:fs/promises';
import {join} from 'node:path';
import {Browser, serve} from './chromium.mjs';
import {PHONE_SHAPES, asTouchPhone, check, checksExitCode, endHeldFetch, holdFetches, sleep, touch, trace, until,
        watchPage} from './game_page.mjs';

const [dist] = process.argv.slice(2);
if (!dist) {
  console.error('usage: node later_code_e2e.mjs <bundle dir>');
  process.exit(2);
}
try {
  await access(join(dist, 'morrowseed.later.wasm'));
} catch {
  check('the bundle has a later part of the code', false, 'no morrowseed.later.wasm');
  process.exit(checksExitCode());
}

const SPLASH_HELD_MS = 2500;  // well past the splash's second
const laterCode = () => `JSON.stringify([Module.morrowseedLaterCode, Module.morrowseedEarlyCalls || 0])`;

// A page whose fetch of the later part is paused: the browser, what the page said, and
// `release(how)`, which lets every paused fetch go on ('come') or fail ('fail'), now and
// from then on.
async function heldPage(shape) {
  const browser = await Browser.launch({width: shape.width, height: shape.height});
  const seen = watchPage(browser);
  let ending = null;
  browser.listeners.push((event) => {
    if (event.method === 'Fetch.requestPaused' && ending) endHeldFetch(browser, event.params.requestId, ending).catch(() => {});
  });
  await asTouchPhone(browser, shape.width, shape.height, shape.ratio);
  await holdFetches(browser, '*.later.wasm*');
  const release = async (how) => {
    ending = how;
    for (const requestId of seen.held) await endHeldFetch(browser, requestId, how).catch(() => {});
  };
  return {browser, seen, release};
}

const server = await serve(dist);
try {
  // The phone shapes, and the autoplay bot's page, which the other browser tests play.
  const pages = [...PHONE_SHAPES.map((shape) => ({shape, query: ''})),
                 {shape: {...PHONE_SHAPES[0], name: 'the bot\'s page'}, query: '?bot=1&seed=7'}];
  for (const {shape, query} of pages) {
    const {browser, seen, release} = await heldPage(shape);
    try {
      await browser.send('Page.navigate', {url: server.url + query});
      check(`${shape.name}: the first frame comes without the later code`, !!await until(browser, (r) => r.frame >= 1, 30000));
      await touch(browser, 'touchStart', shape.width / 2, shape.height / 2);
      await sleep(80);
      await touch(browser, 'touchMove', shape.width / 2 + 30, shape.height / 2);
      await touch(browser, 'touchEnd', shape.width / 2 + 30, shape.height / 2);
      await browser.send('Emulation.setDeviceMetricsOverride', {width: shape.height, height: shape.width, deviceScaleFactor: shape.ratio, mobile: true});
      await sleep(SPLASH_HELD_MS / 2);
      await browser.send('Emulation.setDeviceMetricsOverride', {width: shape.width, height: shape.height, deviceScaleFactor: shape.ratio, mobile: true});
      await sleep(SPLASH_HELD_MS / 2);
      const waiting = await trace(browser).catch(() => null);
      const [state, early] = JSON.parse(await browser.evaluate(laterCode()));
      check(`${shape.name}: the splash stays while the later code is held back`,
            waiting?.state === null && state === 'arriving' && seen.held.length === 1,
            `state ${waiting?.state}, later code ${state}, ${seen.held.length} held`);
      const placeholders = seen.lines.filter((line) => /placeholder/.test(line));
      check(`${shape.name}: the boot and the splash call none of it`, early === 0 && placeholders.length === 0,
            placeholders.join(' | ') || `${early} early calls`);
      await release('come');
      const ready = await until(browser, (r) => r.state === (query ? 'Runing' : 'Ready'), 30000);
      const [after] = JSON.parse(await browser.evaluate(laterCode()));
      check(`${shape.name}: once it has come, the start screen shows${query ? ' and the bot plays' : ''}`, !!ready && after === 'in', `later code ${after}`);
      check(`${shape.name}: the page reported no error`, seen.problems.length === 0, seen.problems.slice(0, 2).join(' | '));
    } finally {
      browser.close();
    }
  }

  {
    const {browser, seen, release} = await heldPage(PHONE_SHAPES[0]);
    try {
      await browser.send('Page.navigate', {url: server.url});
      await until(browser, (r) => r.frame >= 1, 30000);
      await release('fail');
      await sleep(SPLASH_HELD_MS);
      const status = await browser.evaluate(`document.getElementById('status').textContent`);
      const record = await trace(browser);
      check('the later code fails: the page says the game could not be loaded',
            /could not be loaded/.test(status) && record.state === null, `"${status}", state ${record.state}`);
      // A call into it afterwards (the day's proof does one once the later files are in).
      await browser.evaluate(`(() => { try { Module.ccall('morrowseed_daily_cells', 'string', ['string', 'number'], ['2026-12-25', 0]); } catch (e) {} })()`);
      await sleep(300);
      const still = await browser.evaluate(`document.getElementById('status').textContent`);
      check('the later code fails: a call into it afterwards leaves the message', /could not be loaded/.test(still), `"${still}"`);
      check('the later code fails: nothing else went wrong',
            seen.problems.every((p) => /later\.wasm|ERR_CONNECTION_RESET|Failed to fetch/.test(p)), seen.problems.slice(0, 2).join(' | '));
    } finally {
      browser.close();
    }
  }

  // An early call, then the later code comes or fails.
  for (const how of ['come', 'fail']) {
    const {browser, release} = await heldPage(PHONE_SHAPES[0]);
    try {
      await browser.send('Page.navigate', {url: server.url});
      await until(browser, (r) => r.frame >= 1, 30000);
      await browser.evaluate(`window.morrowseedFirstLoad = true`);
      const called = await browser.evaluate(`(() => { try {
          Module.ccall('morrowseed_daily_cells', 'string', ['string', 'number'], ['2026-12-25', 0]); return 'ran';
        } catch (e) { return 'threw: ' + e.message; } })()`);
      check(`${how}: an early call into the later code cannot go on`, /^threw: the game is still loading/.test(called), called);
      await sleep(500);
      await release(how);
      if (how === 'fail') {
        await sleep(1500);
        const status = await browser.evaluate(`document.getElementById('status').textContent`);
        const stayed = await browser.evaluate(`window.morrowseedFirstLoad === true`);
        check('after an early call, a failed later code is shown, not hidden behind the reload',
              /could not be loaded/.test(status) && stayed, `"${status}", same page ${stayed}`);
        continue;
      }
      const again = await until(browser, (r) => r.state === 'Ready', 30000);
      const reloaded = await browser.evaluate(`window.morrowseedFirstLoad === undefined`);
      const [state, early] = JSON.parse(await browser.evaluate(laterCode()));
      check('after an early call, the page loads again and starts with the whole code',
            !!again && reloaded && state === 'in' && early === 0, `reloaded ${reloaded}, later code ${state}, ${early} early calls`);
    } finally {
      browser.close();
    }
  }
} finally {
  await server.close().catch(() => {});
}
process.exit(checksExitCode());
