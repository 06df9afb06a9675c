// The files that the game reads only once the splash is over (the screens after it, their
// sprites, the effects) come in a package of their own, fetched as soon as the game runs. The
// first package holds none of them; held back here past the splash's second, the package must
// keep the splash up: the game reads none of them, so no screen is built from missing files. Once it
// has come, the start screen shows and the game's file system holds each of its files byte
// for byte; when its fetch fails, the page says that the game could not be loaded and the
// start screen never shows.
//
//   node tests/e2e/web/game_files_e2e.mjs <bundle dir>
//
// Exits 0 when every check passes; prints one line per check.
import {readFile} from 'node:fs/promises';
import {join} from 'node:path';
import {Browser, serve} from './chromium.mjs';
import {HASH_IN_PAGE, asTouchPhone, check, checksExitCode, endHeldFetch, hashBytes, holdFetches, sleep, trace, until,
        watchPage} from './game_page.mjs';

const [dist] = process.argv.slice(2);
if (!dist) {
  console.error('usage: node game_files_e2e.mjs <bundle dir>');
  process.exit(2);
}

const index = JSON.parse(await readFile(join(dist, 'morrowseed-game.json'), 'utf8'));
const packaged = await readFile(join(dist, 'morrowseed-game.data'));
const expected = index.files.map((f) => [f.filename, hashBytes(packaged.subarray(f.start, f.end))]);
check('the package holds the start screen', expected.some(([name]) => /\/UI\/GameStartUI\.json$/.test(name)),
      `${expected.length} files`);

// Each file of the package as the game's file system has it: its hash, or null when absent.
const inGame = (browser) => browser.evaluate(`JSON.stringify(${JSON.stringify(expected.map(([name]) => name))}.map((name) => {
  try { return (${HASH_IN_PAGE})(Module.FS.readFile(name)); } catch (e) { return null; } }))`).then(JSON.parse);

// How the held fetch of the package ends.
const ENDINGS = [
  {name: 'the files come', how: 'come', comes: true},
  {name: 'the files fail', how: 'fail', comes: false},
];

const server = await serve(dist);
try {
  for (const ending of ENDINGS) {
    const browser = await Browser.launch({width: 390, height: 844});
    const {problems, lines, held} = watchPage(browser);  // lines: the game's reports of files it could not read
    const status = () => browser.evaluate(`document.getElementById('status').textContent`);
    try {
      await asTouchPhone(browser, 390, 844, 2);
      await holdFetches(browser, '*-game.data*');
      await browser.send('Page.navigate', {url: server.url});
      const first = await until(browser, (r) => r.frame >= 1, 30000);
      check(`${ending.name}: the first frame comes`, !!first);
      await sleep(2500);  // well past the splash's second
      const waiting = await trace(browser);
      check(`${ending.name}: the splash stays while the files are held back`, waiting.state === null && held.length === 1,
            `state ${waiting.state}, ${held.length} held`);
      const complaints = lines.filter((line) => /fail|missing|cannot|not found|does not load/i.test(line));
      check(`${ending.name}: the game reads none of them meanwhile`, complaints.length === 0, complaints.slice(0, 2).join(' | '));
      const before = await inGame(browser);
      check(`${ending.name}: none of them is in the game meanwhile`, before.every((h) => h === null),
            `${before.filter((h) => h !== null).length} there`);

      await endHeldFetch(browser, held[0], ending.how);
      if (ending.comes) {
        const ready = await until(browser, (r) => r.state === 'Ready', 15000);
        check(`${ending.name}: then the start screen shows`, !!ready);
        const after = await inGame(browser);
        const wrong = expected.filter(([, h], i) => after[i] !== h).map(([name]) => name);
        check(`${ending.name}: every file is in the game as packaged`, wrong.length === 0, wrong.slice(0, 3).join(', '));
        check(`${ending.name}: no console error`, problems.length === 0, problems.slice(0, 3).join(' | '));
      } else {
        let told = '';
        for (const end = Date.now() + 15000; !told && Date.now() < end; await sleep(50)) {
          told = /could not be loaded/.test(await status()) ? await status() : '';
        }
        check(`${ending.name}: the page says the game could not be loaded`, !!told, await status());
        await sleep(1500);
        const after = await trace(browser);
        check(`${ending.name}: the start screen never shows`, after.state === null, `state ${after.state}`);
      }
    } catch (error) {
      check(`${ending.name}: run`, false, error.message);
    } finally {
      browser.close();
    }
  }
} finally {
  await server.close().catch(() => {});
}
process.exit(checksExitCode());
