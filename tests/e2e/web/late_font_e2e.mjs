// The first package holds only the splash's glyphs of the texts' font; the whole atlas comes
// in a package of its own while the splash shows. Held back here past the splash's second,
// it must keep the splash up (no start screen with missing glyphs) and the later package
// waiting behind it; once it has come (or its fetch has failed), the start screen shows, and
// the game's file system holds the whole atlas (or the splash's, when it failed), without a
// console error.
//
//   node tests/e2e/web/late_font_e2e.mjs <bundle dir>
//
// Exits 0 when every check passes; prints one line per check.
import {readFile} from 'node:fs/promises';
import {join} from 'node:path';
import {Browser, serve} from './chromium.mjs';
import {HASH_IN_PAGE, asTouchPhone, check, checksExitCode, endHeldFetch, hashBytes, holdFetches, sleep, trace, until,
        watchPage} from './game_page.mjs';

const [dist] = process.argv.slice(2);
if (!dist) {
  console.error('usage: node late_font_e2e.mjs <bundle dir>');
  process.exit(2);
}

const index = JSON.parse(await readFile(join(dist, 'morrowseed-font.json'), 'utf8'));
const packaged = await readFile(join(dist, 'morrowseed-font.data'));
const [font] = index.files;
const wholeAtlas = hashBytes(packaged.subarray(font.start, font.end));

// How the held fetch of the font's package ends, and which atlas the game then draws with.
const ENDINGS = [
  {name: 'the font comes', how: 'come', whole: true},
  {name: 'the font fails', how: 'fail', whole: false},
];

const server = await serve(dist);
try {
  for (const ending of ENDINGS) {
    const browser = await Browser.launch({width: 390, height: 844});
    const {problems, held} = watchPage(browser);
    const flags = () => browser.evaluate(
        `JSON.stringify(window.Module ? [Module.morrowseedFontArriving, Module.morrowseedFilesArriving] : null)`).then(JSON.parse);
    const atlasInGame = () => browser.evaluate(`(${HASH_IN_PAGE})(Module.FS.readFile('/resources/fonts/ui.msfont'))`);
    try {
      await asTouchPhone(browser, 390, 844, 2);
      await holdFetches(browser, '*-font.data*');
      await browser.send('Page.navigate', {url: server.url});
      const first = await until(browser, (r) => r.frame >= 1, 30000);
      check(`${ending.name}: the first frame comes`, !!first);
      await sleep(2500);  // well past the splash's second
      const waiting = await trace(browser);
      check(`${ending.name}: the splash stays while the font is held back`, waiting.state === null && held.length === 1,
            `state ${waiting.state}, ${held.length} held`);
      check(`${ending.name}: the later package waits behind the font`,
            JSON.stringify(await flags()) === '[true,true]', JSON.stringify(await flags()));
      check(`${ending.name}: the game has the splash's atlas meanwhile`, await atlasInGame() !== wholeAtlas);

      await endHeldFetch(browser, held[0], ending.how);
      const ready = await until(browser, (r) => r.state === 'Ready', 15000);
      check(`${ending.name}: then the start screen shows`, !!ready);
      let landed = false;
      for (const end = Date.now() + 15000; !landed && Date.now() < end; await sleep(50)) {
        landed = JSON.stringify(await flags()) === '[false,false]';
      }
      check(`${ending.name}: and the later files come`, landed, JSON.stringify(await flags()));
      check(`${ending.name}: the game's atlas is the ${ending.whole ? 'whole' : "splash's"} one`,
            (await atlasInGame() === wholeAtlas) === ending.whole);
      check(`${ending.name}: no console error`, problems.length === 0, problems.slice(0, 3).join(' | '));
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
