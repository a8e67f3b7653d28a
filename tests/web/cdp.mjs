// A small client of Chromium's DevTools protocol, over the pipe that
// --remote-debugging-pipe opens (the browser reads descriptor 3 and writes
// descriptor 4, each message JSON ended by a NUL): no port, no WebSocket,
// no package. Chromium is Debian's, found on PATH (or CHROMIUM names it).
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync, statSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const path = join(dir, name);
      try {
        const s = statSync(path);
        if (s.isFile() && (s.mode & 0o111) !== 0) return path;
      } catch {
        // not there
      }
    }
  }
  throw new Error('chromium is not on PATH (Debian: apt-get install chromium)');
}

export class Browser {
  // Starts a headless browser with a profile of its own.
  static async launch() {
    const profile = mkdtempSync(join(tmpdir(), 'selvorin-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync',
                  '--disable-default-apps', '--disable-extensions', '--mute-audio',
                  `--user-data-dir=${profile}`, '--remote-debugging-pipe', 'about:blank'];
    // Chromium will not start as root with its sandbox; users are not root.
    if (process.getuid?.() === 0) args.unshift('--no-sandbox');
    const child = spawn(chromiumPath(), args, {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
    const browser = new Browser(child, profile);
    await browser.send('Target.getTargets');
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.stderr = '';
    child.stderr.on('data', (d) => { this.stderr += d; });
    let buffered = '';
    child.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        this.received(message);
      }
    });
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    child.on('exit', () => {
      for (const {reject} of this.waiting.values()) reject(new Error('chromium ended:\n' + this.stderr));
      this.waiting.clear();
    });
  }

  received(message) {
    if (message.id !== undefined) {
      const waiter = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (!waiter) return;
      if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      else waiter.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, {resolve, reject, method});
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  on(listener) { this.listeners.push(listener); }

  // A new tab, its page and the workers it starts watched for errors.
  async newPage() {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    const page = new Page(this, sessionId);
    await page.watch(sessionId);
    await page.send('Page.enable');
    await page.send('Target.setAutoAttach', {autoAttach: true, waitForDebuggerOnStart: false, flatten: true});
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
    } catch {
      // already gone
    }
    const ended = (seconds) => Promise.race([this.exited.then(() => true),
                                            new Promise((r) => setTimeout(() => r(false), seconds * 1000))]);
    if (!(await ended(5))) {
      this.child.kill('SIGKILL');
      await ended(5);
    }
    for (const stream of this.child.stdio) stream?.destroy();
    rmSync(this.profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
  }
}

export class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    // What the page and its workers said as errors: console errors,
    // exceptions not caught, failed loads, the browser's own log.
    this.errors = [];
    this.console = [];
    browser.on((m) => {
      if (m.method === 'Target.attachedToTarget' && m.sessionId === this.sessionId) {
        this.watch(m.params.sessionId).catch(() => {});
      }
      if (!this.sessions?.has(m.sessionId)) return;
      if (m.method === 'Runtime.consoleAPICalled') {
        const text = m.params.args.map((a) => a.value ?? a.description ?? '').join(' ');
        this.console.push(`${m.params.type}: ${text}`);
        if (m.params.type === 'error' || m.params.type === 'assert') this.errors.push(`console: ${text}`);
      } else if (m.method === 'Runtime.exceptionThrown') {
        const d = m.params.exceptionDetails;
        this.errors.push(`exception: ${d.exception?.description ?? d.text}`);
      } else if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error') {
        this.errors.push(`log: ${m.params.entry.text} ${m.params.entry.url ?? ''}`);
      }
    });
  }

  async watch(sessionId) {
    this.sessions = this.sessions || new Set();
    this.sessions.add(sessionId);
    await this.browser.send('Runtime.enable', {}, sessionId);
    await this.browser.send('Log.enable', {}, sessionId).catch(() => {});
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async setWidth(width, height = 900) {
    await this.send('Emulation.setDeviceMetricsOverride',
                    {width, height, deviceScaleFactor: 1, mobile: width < 600});
  }

  async goto(url) {
    const loaded = new Promise((resolve) => {
      const listener = (m) => {
        if (m.sessionId === this.sessionId && m.method === 'Page.loadEventFired') resolve();
      };
      this.browser.on(listener);
    });
    const result = await this.send('Page.navigate', {url});
    if (result.errorText) throw new Error(`cannot load ${url}: ${result.errorText}`);
    await loaded;
  }

  // The value of an expression in the page (a promise awaited).
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true});
    if (r.exceptionDetails) throw new Error(`in the page: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Waits until the expression is true in the page, at most `seconds`.
  async waitFor(expression, seconds = 60) {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      if (await this.evaluate(`Boolean(${expression})`)) return;
      if (Date.now() > until) throw new Error(`timed out waiting for ${expression}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  async key(key, code = key, keyCode = 0, modifiers = 0) {
    const text = key.length === 1 ? key : key === 'Enter' ? '\r' : undefined;
    await this.send('Input.dispatchKeyEvent', {type: 'keyDown', key, code, windowsVirtualKeyCode: keyCode, text, modifiers});
    await this.send('Input.dispatchKeyEvent', {type: 'keyUp', key, code, windowsVirtualKeyCode: keyCode, modifiers});
  }

  // The page as the screen shows it, or the whole page.
  async screenshot(whole = false) {
    const {data} = await this.send('Page.captureScreenshot', {format: 'png', captureBeyondViewport: whole});
    return Buffer.from(data, 'base64');
  }
}
