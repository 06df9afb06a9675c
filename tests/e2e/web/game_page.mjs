// What every browser test of the game does with its page: read the game's trace record,
// wait for a state, touch the canvas.

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The game's QA trace record of the last display frame, or null before the game runs.
export async function trace(browser) {
  const text = await browser.evaluate(
      `typeof Module !== 'undefined' && Module.calledRun ? Module.ccall('morrowseed_trace', 'string') : 'null'`);
  return JSON.parse(text);
}

// Polls the trace until `test` accepts it; resolves with the record, or null after `ms`.
export async function until(browser, test, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const record = await trace(browser).catch(() => null);
    if (record && test(record)) return record;
    await sleep(50);
  }
  return null;
}

// One touch event on the page at (x, y) in CSS pixels; touchEnd lifts every finger.
export async function touch(browser, type, x, y) {
  await browser.send('Input.dispatchTouchEvent', {type, touchPoints: type === 'touchEnd' ? [] : [{x, y}]});
}
