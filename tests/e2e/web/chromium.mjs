// Headless Chromium driven over the DevTools protocol through a pipe (no packages needed),
// and a static file server for a web bundle. Used by the web end-to-end scripts.
import {spawn} from 'node:child_process';
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize, sep} from 'node:path';

const MIME = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// The compressed copy to send for a request, as web/serve.py chooses it: brotli, then gzip,
// when the browser accepts it and the bundle has it.
async function encodedCopy(file, accepted) {
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!new RegExp(`\\b${encoding}\\b`).test(accepted)) continue;
    try {
      return {encoding, body: await readFile(file + suffix)};
    } catch {}
  }
  return null;
}

// Serves `dir` on 127.0.0.1 at a free port, with the bundle's compressed copies where the
// browser takes them; resolves to {url, close}.
export function serve(dir) {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = normalize(join(dir, path.endsWith('/') ? path + 'index.html' : path));
    if (!file.startsWith(normalize(dir) + sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const headers = {'Content-Type': MIME[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding'};
      const encoded = await encodedCopy(file, req.headers['accept-encoding'] || '');
      const body = encoded ? encoded.body : await readFile(file);
      if (encoded) headers['Content-Encoding'] = encoded.encoding;
      res.writeHead(200, headers);
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  })));
}

export class Browser {
  static async launch({width = 405, height = 720} = {}) {
    const process = spawn('chromium', [
      '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--remote-debugging-pipe', '--no-first-run', '--no-default-browser-check', '--mute-audio',
      `--window-size=${width},${height}`, 'about:blank',
    ], {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
    const browser = new Browser(process);
    const {targetId} = await browser.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await browser.send('Target.attachToTarget', {targetId, flatten: true});
    browser.session = sessionId;
    return browser;
  }

  constructor(process) {
    this.process = process;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    let buffered = '';
    process.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        if (message.id && this.pending.has(message.id)) {
          const {resolve, reject, method} = this.pending.get(message.id);
          this.pending.delete(message.id);
          if (message.error) reject(new Error(`${method}: ${message.error.message}`));
          else resolve(message.result);
        } else if (message.method) {
          for (const listener of [...this.listeners]) listener(message);
        }
      }
    });
  }

  // A protocol command; page-level commands go to the attached page (or to `session`).
  send(method, params = {}, {browserLevel = false, session = this.session} = {}) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (session && !browserLevel && !method.startsWith('Target.')) message.sessionId = session;
    return new Promise((resolve, reject) => {
      this.pending.set(id, {resolve, reject, method});
      this.process.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // Resolves with the first event for which `match(event)` is true, or rejects after `ms`.
  waitFor(what, match, ms = 20000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.listeners = this.listeners.filter((l) => l !== listener);
        reject(new Error(`timed out after ${ms} ms waiting for ${what}`));
      }, ms);
      const listener = (event) => {
        if (!match(event)) return;
        clearTimeout(timer);
        this.listeners = this.listeners.filter((l) => l !== listener);
        resolve(event);
      };
      this.listeners.push(listener);
    });
  }

  // Resolves with the text of the first console line that matches `pattern`.
  async waitForConsole(pattern, ms) {
    const event = await this.waitFor(`console ${pattern}`, (e) => e.method === 'Runtime.consoleAPICalled' &&
        pattern.test(e.params.args.map((a) => a.value ?? '').join(' ')), ms);
    return event.params.args.map((a) => a.value ?? '').join(' ');
  }

  // Another page of the same browser (same origin, same storage): resolves to a Tab whose
  // send and evaluate act on it.
  // Each in a window of its own, so that every page stays visible and runs its frames.
  async openTab() {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank', newWindow: true});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    return new Tab(this, sessionId, targetId);
  }

  async evaluate(expression, session = this.session) {
    const {result, exceptionDetails} = await this.send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true}, {session});
    if (exceptionDetails) throw new Error(`evaluate ${expression}: ${exceptionDetails.text}`);
    return result.value;
  }

  close() {
    this.process.kill();
  }
}

// One page of a Browser, with its own protocol session.
export class Tab {
  constructor(browser, session, targetId) {
    this.browser = browser;
    this.session = session;
    this.targetId = targetId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, {session: this.session});
  }

  evaluate(expression) {
    return this.browser.evaluate(expression, this.session);
  }

  // Calls `listener` with each protocol event of this page.
  on(listener) {
    this.browser.listeners.push((event) => { if (event.sessionId === this.session) listener(event); });
  }

  close() {
    return this.browser.send('Target.closeTarget', {targetId: this.targetId});
  }
}
