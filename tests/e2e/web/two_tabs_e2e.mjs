// The game open in two tabs of one browser (same origin, same storage), each saving its own
// wins: page B is opened first and stays at level 1 while page A wins two levels, then B wins
// one; and the other way round, B winning first. A page opened afterwards must find the
// furthest level either page reached and the money of every reward either page paid. The
// second page's start screen says that another copy is open.
//
// A page is held still with the debugger (its script paused) while the other plays; the bot
// (?bot=1) plays each level and collects the reward, logging "奖励：N" for each.
// While the pages are set up the game runs on the wall clock; a page let go to win runs its
// game's clock GAME_SPEED times faster (gameClock); the pages' copy detection counts with
// Date.now and is not touched.
//
//   node tests/e2e/web/two_tabs_e2e.mjs <bundle dir>
import {Browser, serve} from './chromium.mjs';
import {check, checksExitCode, gameClock, sleep} from './game_page.mjs';

const [dist] = process.argv.slice(2);
if (!dist) {
  console.error('usage: node two_tabs_e2e.mjs <bundle dir>');
  process.exit(2);
}

const WIDTH = 390, HEIGHT = 844, RATIO = 1;
const SHARED_NOTICE = 'Also open elsewhere: progress from both is kept';
const GAME_SPEED = 4;
async function trace(tab) {
  const text = await tab.evaluate(
      `typeof Module !== 'undefined' && Module.calledRun ? Module.ccall('morrowseed_trace', 'string') : 'null'`);
  return JSON.parse(text);
}

async function until(tab, test, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const record = await trace(tab).catch(() => null);
    if (record && test(record)) return record;
    await sleep(40);
  }
  return null;
}

// A page of the game with its console's rewards and uncaught errors recorded.
async function openGame(browser, url) {
  const tab = await browser.openTab();
  tab.rewards = [];
  tab.errors = [];
  tab.paused = false;
  tab.on((event) => {
    if (event.method === 'Debugger.paused') tab.paused = true;
    if (event.method === 'Debugger.resumed') tab.paused = false;
    if (event.method === 'Runtime.consoleAPICalled') {
      const line = event.params.args.map((a) => a.value ?? '').join(' ');
      const reward = /奖励：(\d+)/.exec(line);
      if (reward) tab.rewards.push(Number(reward[1]));
    } else if (event.method === 'Runtime.exceptionThrown') {
      tab.errors.push(event.params.exceptionDetails.text);
    }
  });
  await tab.send('Runtime.enable');
  await tab.send('Page.enable');
  await tab.send('Debugger.enable');
  await tab.send('Page.addScriptToEvaluateOnNewDocument', {source: gameClock(1)});
  await tab.send('Emulation.setDeviceMetricsOverride', {width: WIDTH, height: HEIGHT, deviceScaleFactor: RATIO, mobile: true});
  await tab.send('Page.navigate', {url});
  return tab;
}

// Holds the page's script still (at its next statement: the next animation frame at latest).
async function pause(tab) {
  await tab.send('Debugger.pause');
  for (let i = 0; i < 200 && !tab.paused; i++) await sleep(25);
  if (!tab.paused) throw new Error('the page did not pause');
}
async function resume(tab) {
  if (tab.paused) await tab.send('Debugger.resume');
}
// Lets the page run, its game on the fast clock.
async function play(tab) {
  await resume(tab);
  await tab.evaluate(`msGameClockSpeed(${GAME_SPEED})`);
}
const sum = (list) => list.reduce((a, b) => a + b, 0);

// Lets the bot of `tab` win until its saved level reaches `level`, then holds the page.
async function winUntil(tab, name, level) {
  const reached = await until(tab, (r) => r.level >= level, 240000);
  await pause(tab);
  check(`page ${name} reaches level ${level}`, !!reached, reached ? `money ${reached.money}, rewards ${tab.rewards.join(' + ')}` : '');
  return reached;
}

async function scenario(server, bWinsFirst) {
  const title = bWinsFirst ? 'B wins first' : 'A wins first';
  console.log(`-- ${title}`);
  const browser = await Browser.launch({width: WIDTH, height: HEIGHT});
  try {
    const url = server.url + '?bot=1&seed=3';
    const b = await openGame(browser, url);
    const bReady = await until(b, (r) => r.state !== null && r.frame >= 1, 60000);
    check('page B starts at level 1', !!bReady && bReady.level === 1, bReady ? `level ${bReady.level}` : '');
    // A waits on its start screen first, as a player would (the bot would start at once),
    // while B runs (a page held by the debugger cannot answer the other copy's call).
    const a = await openGame(browser, server.url);
    const notice = await until(a, (r) => r.state === 'Ready' && r.notice === SHARED_NOTICE, 30000);
    check('the second page says on its start screen that another copy is open', !!notice,
        notice ? notice.notice : JSON.stringify(await trace(a).catch(() => null)));
    // The new document's load, not the old one's start screen, ends the wait.
    const aLoaded = browser.waitFor('page A loaded',
        (e) => e.sessionId === a.session && e.method === 'Page.loadEventFired', 60000);
    await a.send('Page.navigate', {url});
    await aLoaded;
    const aReady = await until(a, (r) => r.state === 'Ready' || r.state === 'Runing', 60000);
    check('page A starts at level 1', !!aReady && aReady.level === 1, aReady ? `level ${aReady.level}` : '');
    await pause(b);
    const bHeld = await until(a, () => true, 1000);
    check('page B has not saved yet', !!bHeld && bHeld.level === 1 && b.rewards.length === 0, `${b.rewards.length} rewards`);

    let furthest = 1;
    if (bWinsFirst) {
      await pause(a);
      await play(b);
      furthest = Math.max(furthest, (await winUntil(b, 'B', 2))?.level ?? 0);
      await play(a);
      furthest = Math.max(furthest, (await winUntil(a, 'A', 3))?.level ?? 0);
    } else {
      await play(a);
      furthest = Math.max(furthest, (await winUntil(a, 'A', 3))?.level ?? 0);
      await play(b);
      // B saves once: its level becomes the furthest of both, or its own next one.
      const bSaved = await until(b, (r) => r.level > 1, 240000);
      await pause(b);
      check('page B (still at level 1) wins one', !!bSaved && b.rewards.length === 1, bSaved ? `level ${bSaved.level}, money ${bSaved.money}, rewards ${b.rewards.join(' + ')}` : '');
      furthest = Math.max(furthest, bSaved?.level ?? 0);
    }
    const paid = sum(a.rewards) + sum(b.rewards);

    const fresh = await openGame(browser, server.url);
    const read = await until(fresh, (r) => r.frame >= 1, 60000);
    check(`a fresh page reads the furthest level (${furthest})`, !!read && read.level === furthest, read ? `level ${read.level}` : '');
    check(`and every reward of both pages (${a.rewards.length + b.rewards.length} rewards, ${paid})`, !!read && read.money === paid,
        read ? `money ${read.money}` : '');
    const errors = [...a.errors, ...b.errors, ...fresh.errors];
    check('no uncaught error on any page', errors.length === 0, errors.join('; '));
  } finally {
    browser.close();
  }
}

const server = await serve(dist);
try {
  await scenario(server, false);
  await scenario(server, true);
} catch (error) {
  check('run', false, error.stack);
} finally {
  await server.close().catch(() => {});
}
process.exit(checksExitCode());
