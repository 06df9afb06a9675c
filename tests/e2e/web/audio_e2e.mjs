// Sound and vibration in the web build, as a phone's browser allows them: nothing may start
// before the page's first user gesture (no audio context, no vibrate call the browser
// refuses), and the loading screen's "Tap to play" starts the audio, with no console error,
// before the run starts.
//
//   node tests/e2e/web/audio_e2e.mjs <bundle dir>
//
// Exits 0 when every check passes; prints one line per check.
import {Browser, serve} from './chromium.mjs';
import {check, checksExitCode, sleep, tapToPlay, touch, trace} from './game_page.mjs';

const [dist] = process.argv.slice(2);
if (!dist) {
  console.error('usage: node audio_e2e.mjs <bundle dir>');
  process.exit(2);
}

const WIDTH = 390, HEIGHT = 844, RATIO = 2;
// Installed before the page's own scripts: counts the audio contexts made (and the state
// each was in when made), the buffers scheduled on them, and the vibrate calls that reached
// the browser, each with whether the page had had its user activation.
const PROBE = `(() => {
  const probe = window.__probe = {contexts: [], bufferStarts: 0, vibrates: [], early: 0};
  const Native = window.AudioContext || window.webkitAudioContext;
  if (Native) {
    window.AudioContext = window.webkitAudioContext = class extends Native {
      constructor(...args) {
        super(...args);
        probe.contexts.push({ctx: this, stateAtCreation: this.state,
                             activated: !!(navigator.userActivation && navigator.userActivation.hasBeenActive)});
      }
    };
  }
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function(...args) {
    probe.bufferStarts++;
    return start.apply(this, args);
  };
  if (typeof navigator.vibrate === 'function') {
    const vibrate = navigator.vibrate.bind(navigator);
    navigator.vibrate = (ms) => {
      const active = !!(navigator.userActivation && navigator.userActivation.hasBeenActive);
      probe.vibrates.push(active);
      return vibrate(ms);
    };
  }
})();`;

async function until(browser, test, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const record = await trace(browser).catch(() => null);
    if (record && test(record)) return record;
    await sleep(50);
  }
  return null;
}

const probe = (browser, expression) => browser.evaluate(`(() => { const p = window.__probe; return ${expression}; })()`);

const server = await serve(dist);
const browser = await Browser.launch({width: WIDTH, height: HEIGHT});
// Every error the page reports, and every refusal of the browser's (interventions such as
// "Blocked call to navigator.vibrate", the autoplay warning of an audio context).
const problems = [];
browser.listeners.push((event) => {
  if (event.method === 'Runtime.consoleAPICalled' && event.params.type === 'error') {
    problems.push('console: ' + event.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
  } else if (event.method === 'Runtime.exceptionThrown') {
    problems.push('exception: ' + (event.params.exceptionDetails.exception?.description ?? event.params.exceptionDetails.text));
  } else if (event.method === 'Log.entryAdded') {
    const {level, source, text} = event.params.entry;
    const audio = /AudioContext|vibrate/i.test(text);
    if (level === 'error' || source === 'intervention' || audio) problems.push(`${source} ${level}: ${text}`);
  }
});
try {
  await browser.send('Runtime.enable');
  await browser.send('Log.enable');
  await browser.send('Page.enable');
  await browser.send('Page.addScriptToEvaluateOnNewDocument', {source: PROBE});
  await browser.send('Emulation.setDeviceMetricsOverride', {width: WIDTH, height: HEIGHT, deviceScaleFactor: RATIO, mobile: true});
  await browser.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});

  // 1. The bot plays without any user gesture: the game vibrates on its gates, diamonds and
  //    losses, but no call may reach the browser, and no audio context may be made.
  await browser.send('Page.navigate', {url: server.url + '?bot=1'});
  const played = await until(browser, (r) => r.state === 'Runing' && r.z > 40, 60000);
  check('the bot plays without a gesture', !!played, played ? `z ${played.z.toFixed(1)}` : '');
  // Another second and a half of the game's time, through more gates.
  if (played) await until(browser, (r) => r.t >= played.t + 1.5, 15000);
  check('no audio context before the first gesture', await probe(browser, 'p.contexts.length') === 0);
  check('no vibrate call before the first gesture', await probe(browser, 'p.vibrates.length') === 0,
        `${await probe(browser, 'p.vibrates.length')} calls`);
  check('nothing refused or failed while playing without a gesture', problems.length === 0, problems.slice(0, 3).join(' | '));
  problems.length = 0;

  // 2. A fresh page on a touch screen: the loading screen's "Tap to play" starts the audio
  //    before the start screen shows; then the first press, held without lifting, starts
  //    the run, with the sound already running.
  await browser.send('Page.navigate', {url: server.url});
  const ready = await until(browser, (r) => r.state === 'Ready', 30000);
  check('the level becomes ready', !!ready);
  if (ready) await until(browser, (r) => r.t >= ready.t + 0.3, 5000);  // the start screen waits
  check('still no audio context while "Tap to play" waits', await probe(browser, 'p.contexts.length') === 0);
  check('the loading screen asks for a tap', await tapToPlay(browser));
  const tapped = await trace(browser);
  await until(browser, (r) => r.t >= tapped.t + 0.3, 5000);
  const beforeRun = await probe(browser, 'p.contexts.map((c) => ({state: c.ctx.state, activated: c.activated}))');
  const stillReady = await trace(browser);
  check('the audio context runs before the run starts', stillReady.state === 'Ready' && beforeRun.length === 1 &&
        beforeRun[0].activated && beforeRun[0].state === 'running', `${stillReady.state}, ${JSON.stringify(beforeRun)}`);
  await touch(browser, 'touchStart', WIDTH / 2, HEIGHT * 0.6);
  const running = await until(browser, (r) => r.state === 'Runing', 5000);
  check('the first press, held, starts the run', !!running);
  if (running) await until(browser, (r) => r.t >= running.t + 1.0, 10000);  // a second of play
  const contexts = await probe(browser, 'p.contexts.map((c) => ({state: c.ctx.state, atCreation: c.stateAtCreation, activated: c.activated, time: c.ctx.currentTime}))');
  check('one audio context, made inside the gesture', contexts.length === 1 && contexts[0].activated,
        JSON.stringify(contexts));
  check('the audio context runs while the finger is still down', contexts.length === 1 && contexts[0].state === 'running' && contexts[0].time > 0.2,
        contexts.length ? `${contexts[0].state}, ${contexts[0].time.toFixed(2)} s` : '');
  await touch(browser, 'touchEnd');
  check('the music plays (buffers are scheduled)', await probe(browser, 'p.bufferStarts') > 0,
        `${await probe(browser, 'p.bufferStarts')} buffer starts`);

  // A context the browser suspends (a call, the page in the background) resumes at the next
  // tap, every time (twice: the library's own resume listens to one event only).
  for (const round of [1, 2]) {
    await probe(browser, 'p.contexts[0].ctx.suspend().then(() => p.contexts[0].ctx.state)');
    const suspended = await probe(browser, 'p.contexts[0].ctx.state');
    await touch(browser, 'touchStart', WIDTH / 2, HEIGHT * 0.7);
    await sleep(30);
    await touch(browser, 'touchEnd');
    let resumed = await probe(browser, 'p.contexts[0].ctx.state');
    for (let i = 0; i < 60 && resumed !== 'running'; i++) {
      await sleep(50);
      resumed = await probe(browser, 'p.contexts[0].ctx.state');
    }
    check(`a suspended audio context resumes at the next tap (${round})`,
          suspended === 'suspended' && resumed === 'running', `${suspended} -> ${resumed}`);
  }

  // 3. Steer through the first gates: vibration now reaches the browser, and is not refused.
  for (let i = 1; i <= 40; i++) {
    await touch(browser, i === 1 ? 'touchStart' : 'touchMove', WIDTH / 2 + 60 * Math.sin(i / 6), HEIGHT * 0.7);
    await sleep(50);
  }
  await touch(browser, 'touchEnd');
  await until(browser, (r) => r.z > 30 || r.state !== 'Runing', 15000);
  const vibrates = await probe(browser, 'p.vibrates');
  check('vibrate calls after the gesture reach the browser', vibrates.length > 0 && vibrates.every((v) => v),
        `${vibrates.length} calls`);
  check('no console error, refusal or audio warning after the first tap', problems.length === 0,
        problems.slice(0, 3).join(' | '));
} catch (error) {
  check('run', false, error.message);
} finally {
  browser.close();
  await server.close().catch(() => {});
}
process.exit(checksExitCode());
