// Writes web/later_code.txt, the list of the game's functions that neither the boot nor the
// splash runs, which the web build moves into the later part of its code (web/split_code.py).
//
//   node web/tools/later_code.mjs <web build dir> [<shared run code>]
//
// It instruments the whole wasm with names that the last web build kept
// (<build>/exe/morrowseed-web/morrowseed.named.wasm), serves a copy of the bundle with it, and
// plays the boot in headless Chromium in each way a player can meet it while the later part
// is held back: phone shapes and a desktop window, touches, a mouse and keys on the splash, a
// turn of the phone, a first visit and a returning player, a damaged saved record, the bot's
// and the held swarm's pages and, given a code, a shared run and a damaged one. Each page
// stays well past the splash's second. Every function that one of them ran stays in the first
// part; the rest is listed. Build the bundle again afterwards.
//
// After a change to what the boot or the splash runs, later_code_e2e.mjs fails, naming the
// function called before it came; run this tool, rebuild and commit the list.
import {execFileSync} from 'node:child_process';
import {cp, mkdtemp, readFile, readdir, rm, writeFile} from 'node:fs/promises';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {Browser, serve} from '../../tests/e2e/web/chromium.mjs';
import {asTouchPhone, holdFetches, sleep, touch, trace, until, watchPage} from '../../tests/e2e/web/game_page.mjs';

const [build, runCode] = process.argv.slice(2);
if (!build) {
  console.error('usage: node web/tools/later_code.mjs <web build dir> [<shared run code>]');
  process.exit(2);
}
const here = fileURLToPath(new URL('.', import.meta.url));
const list = join(here, '..', 'later_code.txt');
const named = join(build, 'exe', 'morrowseed-web', 'morrowseed.named.wasm');
const FEATURES = ['--enable-exception-handling', '--enable-mutable-globals', '--enable-sign-ext'];
const SPLASH_MS = 3500;  // the splash asks for 1 s; the page stays more than three times that

const scratch = await mkdtemp(join(tmpdir(), 'later-code-'));
const dist = join(scratch, 'dist');
// A copy of the built bundle in `dir` without the game's code, which the caller puts there.
async function bundleWithoutCode(dir) {
  await cp(join(build, 'dist'), dir, {recursive: true});
  for (const name of await readdir(dir)) {
    if (/^morrowseed\.(later\.)?wasm(\.br|\.gz)?$/.test(name)) await rm(join(dir, name));
  }
}
await bundleWithoutCode(dist);
// The bundle as built, beside it (the same origin, so the same saved record): a level played
// there leaves the record that a returning player's boot reads.
await cp(join(build, 'dist'), join(dist, 'built'), {recursive: true});
execFileSync('wasm-split', [...FEATURES, '--instrument', named, '-o', join(dist, 'morrowseed.wasm')]);

// What a page's splash meets: touches and a turn of the phone, or a mouse and keys.
async function useTheSplash(browser, shape) {
  if (shape.touch) {
    await touch(browser, 'touchStart', shape.width / 2, shape.height / 2);
    await sleep(80);
    await touch(browser, 'touchMove', shape.width / 2 + 40, shape.height / 2 + 10);
    await sleep(80);
    await touch(browser, 'touchEnd', shape.width / 2 + 40, shape.height / 2 + 10);
    await browser.send('Emulation.setDeviceMetricsOverride', {width: shape.height, height: shape.width, deviceScaleFactor: shape.ratio, mobile: true});
    await sleep(600);
    await browser.send('Emulation.setDeviceMetricsOverride', {width: shape.width, height: shape.height, deviceScaleFactor: shape.ratio, mobile: true});
  } else {
    for (const type of ['mouseMoved', 'mousePressed', 'mouseMoved', 'mouseReleased']) {
      await browser.send('Input.dispatchMouseEvent', {type, x: 200, y: 300, button: 'left', clickCount: 1});
    }
    for (const key of ['ArrowLeft', 'ArrowRight', 'Space', 'Escape']) {
      await browser.send('Input.dispatchKeyEvent', {type: 'keyDown', code: key, key});
      await browser.send('Input.dispatchKeyEvent', {type: 'keyUp', code: key, key});
    }
  }
}

// The profile of one boot: the functions that ran, each with the time of its first call.
async function profileOf(browser) {
  const bytes = await browser.evaluate(`(() => {
      const memory = Object.values(Module.asm).find((v) => v instanceof WebAssembly.Memory);
      const at = memory.grow(1) * 65536;  // a fresh page: nothing of the game's is there
      const length = Module.asm.__write_profile(at, 65536);
      return Array.from(new Uint8Array(memory.buffer, at, length)); })()`);
  return Buffer.from(bytes);
}

const PHONE = {width: 390, height: 844, ratio: 3, touch: true};
const SMALL = {width: 320, height: 568, ratio: 2, touch: true};
const DESKTOP = {width: 1280, height: 720, ratio: 1, touch: false};
const damaged = runCode && runCode.slice(0, -3) + (runCode.endsWith('AAA') ? 'BBB' : 'AAA');
const scenarios = [
  {name: 'a first visit on a phone', shape: PHONE},
  {name: 'a small phone', shape: SMALL},
  {name: 'a desktop window', shape: DESKTOP},
  {name: 'the bot', shape: PHONE, query: '?bot=1&seed=7'},
  {name: 'the held swarm', shape: PHONE, query: '?bot=1&seed=7&hold=251'},
  {name: 'a returning player', shape: PHONE, before: 'win'},
  {name: 'a damaged saved record', shape: PHONE, before: 'damage'},
  ...(runCode ? [{name: 'a shared run', shape: PHONE, hash: '#run=' + runCode},
                 {name: 'a damaged shared run', shape: PHONE, hash: '#run=' + damaged}] : []),
];

const server = await serve(dist);
const profiles = [];
try {
  for (const scenario of scenarios) {
    const {shape} = scenario;
    const browser = await Browser.launch({width: shape.width, height: shape.height});
    const {problems} = watchPage(browser);
    // A damaged shared run is told in a dialog: it is read and closed, as a player would.
    browser.listeners.push((event) => {
      if (event.method === 'Page.javascriptDialogOpening') browser.send('Page.handleJavaScriptDialog', {accept: true}).catch(() => {});
    });
    try {
      if (shape.touch) await asTouchPhone(browser, shape.width, shape.height, shape.ratio);
      else await Promise.all([browser.send('Runtime.enable'), browser.send('Page.enable')]);
      if (scenario.before) {
        // A level won by the bot in the bundle as built, so that the next boot finds a record.
        await browser.send('Page.navigate', {url: server.url + 'built/?bot=1&seed=7'});
        if (!await until(browser, (r) => r.state === 'Win', 180000)) throw new Error(`${scenario.name}: the bot won no level`);
        await sleep(500);
        if (scenario.before === 'damage') {
          await browser.evaluate(`for (let i = 0; i < localStorage.length; i++) {
              const key = localStorage.key(i); localStorage.setItem(key, '{"level": "x", ' + key); }`);
        }
      }
      await holdFetches(browser, '*.later.wasm*');
      await browser.send('Page.navigate', {url: server.url + (scenario.query ?? '') + (scenario.hash ?? '')});
      if (!await until(browser, (r) => r.frame >= 1, 30000)) throw new Error(`${scenario.name}: no first frame`);
      await useTheSplash(browser, shape);
      await sleep(SPLASH_MS);
      const record = await trace(browser);
      if (record.state !== null) throw new Error(`${scenario.name}: the splash did not hold (${record.state})`);
      if (problems.length) console.log(`  ${scenario.name}: the page said ${problems.slice(0, 2).join(' | ')}`);
      const file = join(scratch, `profile-${profiles.length}`);
      await writeFile(file, await profileOf(browser));
      profiles.push(file);
      console.log(`  ${scenario.name}: profiled`);
    } finally {
      browser.close();
    }
  }
} finally {
  await server.close().catch(() => {});
}

const merged = join(scratch, 'merged');
execFileSync('wasm-split', [...FEATURES, '--merge-profiles', ...profiles, '-o', merged]);
const first = join(scratch, 'first.wasm'), later = join(scratch, 'later.wasm');
execFileSync('wasm-split', [...FEATURES, '--split', `--profile=${merged}`, named, '-o1', first, '-o2', later, '--symbolmap']);
const splitCode = join(here, '..', 'split_code.py');
const cold = join(scratch, 'cold.txt');
console.log(execFileSync('python3', [splitCode, 'list', later, later + '.symbols', cold]).toString().trim());

// The play's hot functions stay in the first part too. The browser inlines small functions
// into their callers only inside one module: a call between the parts is a call through the
// table or an import, never inlined, and a level's frame spends most of its time in such
// small functions (glm's operators, the transform's getters). So a level is played with the
// parts split by the list so far, keeping their names, under the browser's sampling
// profiler; every function of the later part that the samples see (in itself or in what it
// calls) moves to the first part, and the level is played again, until no sample falls in
// the later part's functions: a function that the browser had inlined into a caller that
// moved shows up in the next round.
const escapeName = (name) => [...name].map((c) => /[0-9A-Za-z!#$%&'*+\-./:<=>?@^_`|~]/.test(c)
    ? c : '\\' + c.charCodeAt(0).toString(16).padStart(2, '0')).join('');
const hashOf = (names) => JSON.parse(execFileSync('python3', ['-c',
    'import json, sys; sys.path.insert(0, sys.argv[1]); import split_code; ' +
    'print(json.dumps([split_code.name_hash(n) for n in json.load(sys.stdin)]))', join(here, '..')],
    {input: JSON.stringify(names)}).toString());
const hot = join(scratch, 'hot');
const PLAYS = ['?bot=1&seed=7&hold=251', '?bot=1&seed=7'];
for (let round = 1; round <= 4; round++) {
  await rm(hot, {recursive: true, force: true});
  await bundleWithoutCode(hot);
  execFileSync('python3', [splitCode, 'split-with-names', named, cold, join(hot, 'morrowseed.wasm'),
                           join(hot, 'morrowseed.later.wasm')]);
  const laterNames = new Set(execFileSync('wasm-opt', [...FEATURES, join(hot, 'morrowseed.later.wasm'), '--print-function-map'], {maxBuffer: 1 << 26, stdio: ['ignore', 'pipe', 'ignore']})
      .toString().split('\n').map((line) => line.slice(line.indexOf(':') + 1)));
  const listed = new Set((await readFile(cold, 'utf8')).split('\n').filter((l) => l && !l.startsWith('#')));
  const seenNames = new Set();
  const playServer = await serve(hot);
  try {
    for (const query of PLAYS) {
      const browser = await Browser.launch({width: PHONE.width, height: PHONE.height});
      try {
        await asTouchPhone(browser, PHONE.width, PHONE.height, PHONE.ratio);
        await browser.send('Page.navigate', {url: playServer.url + query});
        if (!await until(browser, (r) => r.state === 'Runing', 60000)) throw new Error(`the run of ${query} never started`);
        await sleep(1000);
        await browser.send('Profiler.enable');
        await browser.send('Profiler.setSamplingInterval', {interval: 100});
        await browser.send('Profiler.start');
        await sleep(6000);
        const {profile} = await browser.send('Profiler.stop');
        for (const node of profile.nodes) {
          if (node.callFrame.url.startsWith('wasm://')) seenNames.add(escapeName(node.callFrame.functionName));
        }
      } finally {
        browser.close();
      }
    }
  } finally {
    await playServer.close().catch(() => {});
  }
  const inLater = [...seenNames].filter((name) => laterNames.has(name));
  const moving = new Set(hashOf(inLater).filter((h) => listed.has(h)));
  console.log(`  play, round ${round}: ${moving.size} of the later part's functions are hot`);
  if (moving.size === 0) break;
  const kept = [...listed].filter((h) => !moving.has(h)).sort();
  const header = (await readFile(cold, 'utf8')).split('\n').filter((l) => l.startsWith('#'));
  await writeFile(cold, [...header, ...kept].join('\n') + '\n');
}
await cp(cold, list);
console.log(`later_code.mjs: ${(await readFile(list, 'utf8')).split('\n').filter((l) => l && !l.startsWith('#')).length} functions listed in ${list}`);
await rm(scratch, {recursive: true});
