// The web page in a real browser (Debian's chromium, headless, driven
// through the DevTools protocol): the page served on 127.0.0.1 and opened
// from file://, runs by URL and by the keyboard, their report, CSV and
// pictures against the native programs' bytes, refused inputs with
// selvorin-orbit's own messages, Stop, the phone's width, and no error in
// the console. Run by tests/web/run.sh, which says what the variables are.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {createServer} from 'node:http';
import {execFileSync, spawnSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, normalize, resolve, sep} from 'node:path';
import {pathToFileURL} from 'node:url';

import {Browser} from './cdp.mjs';

const site = resolve(process.env.SELVORIN_SITE);
const orbit = process.env.SELVORIN_ORBIT;
const plot = process.env.SELVORIN_PLOT;
const source = resolve(process.env.SELVORIN_SOURCE);
const reference = readFileSync(join(source, 'testdata/reference/selvorin.txt'));

let browser;
let server;
let origin;
const requested = [];
let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'selvorin-web-'));
  // A static server of the site's folder, as any would be: GET of a file
  // inside it, nothing else.
  server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    requested.push(path);
    const file = normalize(join(site, path === '/' ? 'index.html' : path));
    if (request.method !== 'GET' || !file.startsWith(site + sep)) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = readFileSync(file);
      const type = file.endsWith('.html') ? 'text/html; charset=utf-8' : 'application/octet-stream';
      response.writeHead(200, {'Content-Type': type}).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await Browser.launch();
});

after(async () => {
  await browser?.close();
  server?.closeAllConnections();
  server?.close();
  if (scratch) rmSync(scratch, {recursive: true, force: true});
});

// The native programs' files for the same options, in a folder of their own.
function native(args, plotArgs = []) {
  const dir = mkdtempSync(join(scratch, 'run-'));
  const ran = spawnSync(orbit, [...args, '-o', 'selvorin.txt', '--csv', 'orbit.csv'], {cwd: dir});
  const out = {status: ran.status, stderr: ran.stderr.toString()};
  // A run refused writes nothing; one ended early, its report so far.
  if (ran.status !== 0 && !existsSync(join(dir, 'selvorin.txt'))) return out;
  // A picture selvorin-plot refuses to draw is none.
  spawnSync(plot, ['selvorin.txt', ...plotArgs, '-o', 'selvorin.svg'], {cwd: dir});
  spawnSync(plot, ['selvorin.txt', '--frame', 'inertial', '-o', 'selvorin-inertial.svg'], {cwd: dir});
  for (const [key, name] of [['report', 'selvorin.txt'], ['csv', 'orbit.csv'],
                             ['svg', 'selvorin.svg'], ['inertial', 'selvorin-inertial.svg']]) {
    try {
      out[key] = readFileSync(join(dir, name));
    } catch {
      out[key] = null;
    }
  }
  return out;
}

// A page at `address`, waited for until a run is done or refused.
async function open(address, width = 1280) {
  const page = await browser.newPage();
  await page.setWidth(width);
  await page.goto(address);
  return page;
}

const finished = "['done', 'error'].includes(document.body.dataset.state)";

// What the page shows after a run: the report, the downloads' bytes.
async function shown(page) {
  const value = await page.evaluate(`(async () => {
    const get = async (id) => {
      const a = document.getElementById(id);
      return a.hasAttribute('href') ? await (await fetch(a.href)).text() : null;
    };
    return {
      state: document.body.dataset.state,
      error: document.getElementById('error').textContent,
      report: document.getElementById('report').textContent,
      svgs: document.querySelectorAll('#picture svg').length,
      csv: await get('download-csv'),
      reportFile: await get('download-report'),
      svg: await get('download-svg'),
      inertial: await get('download-inertial'),
      link: document.getElementById('link').href,
      jacobi: [...document.querySelectorAll('#jacobi dd')].map((d) => d.textContent),
      // Wider than the window: a picture that pushed the page out.
      overflow: document.documentElement.scrollWidth > window.innerWidth,
      command: document.getElementById('command').textContent,
    };
  })()`);
  return value;
}

function sameBytes(actual, expected, what) {
  if (expected === null) {
    assert.equal(actual, null, `${what}: the native program made none`);
    return;
  }
  assert.notEqual(actual, null, `${what}: the page has none`);
  assert.ok(Buffer.from(actual, 'utf8').equals(expected), `${what} differs from the native bytes`);
}

async function noErrors(page) {
  assert.equal(await page.evaluate('document.documentElement.scrollWidth > window.innerWidth'), false,
               'the page is wider than its window');
  // Errors a page logs late (a worker's) have a moment to arrive.
  await new Promise((r) => setTimeout(r, 100));
  assert.deepEqual(page.errors, [], 'the page logged errors');
}

test('the built-in run, served on 127.0.0.1: the reference report, the native CSV and SVGs', async () => {
  requested.length = 0;
  const page = await open(`${origin}/index.html?run=1`);
  await page.waitFor(finished);
  const got = await shown(page);
  assert.equal(got.state, 'done', got.error);
  assert.equal(got.command, 'selvorin-orbit');
  const want = native([]);
  assert.ok(want.report.equals(reference), 'the native report is the reference');
  sameBytes(got.report, reference, 'the report in #report');
  sameBytes(got.reportFile, reference, 'the report download');
  sameBytes(got.csv, want.csv, 'the CSV');
  sameBytes(got.svg, want.svg, 'the rotating picture');
  sameBytes(got.inertial, want.inertial, 'the inertial picture');
  assert.equal(got.svgs, 1, 'one inline <svg> in #picture');
  // The Jacobi constant from the CSV's column: its first and last, their
  // difference and the largest change from the first, in doubles.
  const column = want.csv.toString().trim().split('\n').slice(1).map((l) => l.split(',').at(-1));
  const c = column.map(Number);
  const largest = c.reduce((m, v) => (Math.abs(v - c[0]) > Math.abs(m) ? v - c[0] : m), 0);
  assert.deepEqual(got.jacobi, [column[0], column.at(-1), String(c.at(-1) - c[0]), String(largest)]);
  // The page loads nothing but itself.
  assert.deepEqual(requested, ['/index.html']);
  await noErrors(page);
});

test('other runs by URL: the native bytes, and the link each offers runs it again', async () => {
  const runs = [
    // Another start, backwards in time, a mass fraction of its own.
    {mu: '0.01215058560962404', start: '0.8,0,0,0.5', step: '-0.002', steps: '2500', every: '5'},
    // Another system, where the program has them.
    {system: 'sun-jupiter', start: '0.5,0,0,0.9', steps: '3000', every: '20'},
    // Arenstorf's orbit by the adaptive method, where the program has it.
    {system: 'earth-moon', mu: '0.012277471', method: 'dop853', tol: '1e-10',
     start: '0.994,0,0,-2.00158510637908252240537862224', until: '17.0652165601579625588917206249',
     'every-time': '0.05', 'csv-step-size': null},
  ];
  // An option without a value: null here, "=1" in the address.
  const argsOf = (params) => Object.entries(params).map(([k, v]) => (v === null ? `--${k}` : `--${k}=${v}`));
  const help = execFileSync(orbit, ['--help']).toString();
  for (const params of runs) {
    if (Object.keys(params).some((name) => !new RegExp(`--${name}[ \\n]`).test(help))) continue;
    const query = new URLSearchParams(
      Object.fromEntries([...Object.entries(params).map(([k, v]) => [k, v ?? '1']), ['run', '1']])).toString();
    const page = await open(`${origin}/index.html?${query}`);
    await page.waitFor(finished);
    const got = await shown(page);
    assert.equal(got.state, 'done', got.error);
    const want = native(argsOf(params));
    assert.equal(want.status, 0, want.stderr);
    sameBytes(got.report, want.report, `${query}: the report`);
    sameBytes(got.csv, want.csv, `${query}: the CSV`);
    sameBytes(got.svg, want.svg, `${query}: the rotating picture`);
    sameBytes(got.inertial, want.inertial, `${query}: the inertial picture`);
    // The Jacobi constant as the report gives it, where it does.
    const lines = want.report.toString().split('\r\n');
    const at = lines.indexOf('Jacobi constant over the run:');
    if (at >= 0) {
      const given = lines.slice(at + 2).filter((l, k, all) => !all.slice(0, k + 1).includes(''));
      assert.deepEqual(got.jacobi, given.map((l) => l.split(' : ')[1]), `${query}: the Jacobi constant`);
    }
    await noErrors(page);

    const again = await open(got.link);
    await again.waitFor(finished);
    sameBytes((await shown(again)).report, want.report, `${query}: the report of the link`);
    await noErrors(again);
  }
});

test('the README\'s link runs Arenstorf\'s orbit: the report of its selvorin-orbit command', async () => {
  const readme = readFileSync(join(source, 'README.md'), 'utf8');
  const link = /`index\.html(\?[^`]*&run=1)`/.exec(readme);
  assert.ok(link, 'the README gives a link');
  const page = await open(`${origin}/index.html${link[1]}`);
  await page.waitFor(finished);
  const got = await shown(page);
  assert.equal(got.state, 'done', got.error);
  sameBytes(got.report, readFileSync(join(source, 'testdata/plot/arenstorf.txt')), 'the report');
  await noErrors(page);
});

test('refused inputs: selvorin-orbit\'s message in #error and beside the field, nothing run', async () => {
  const cases = [
    {query: 'step=abc', field: 'step'},
    {query: 'step=0', field: 'step'},
    {query: 'mu=0.7', field: 'mu'},
    {query: 'steps=0', field: 'steps'},
    {query: 'start=1,2,3', field: 'x'},
    {query: 'start=1,0,zero,0', field: 'vx'},
    {query: 'steps=5&every=6', field: 'every'},
    // An option of the other method, as the address gives it (its field is
    // hidden with that method).
    {query: 'method=dop853&step=0.01', field: null, needs: '--method'},
  ];
  const help = execFileSync(orbit, ['--help']).toString();
  const page = await open(`${origin}/index.html`);
  await page.waitFor("document.body.dataset.state === 'ready'");
  for (const c of cases) {
    if (c.needs && !help.includes(c.needs)) continue;
    await page.goto(`${origin}/index.html?${c.query}&run=1`);
    await page.waitFor(finished);
    const got = await shown(page);
    const args = [...new URLSearchParams(c.query)].map(([k, v]) => `--${k}=${v}`);
    const want = native(args);
    assert.equal(want.status, 1, `${c.query}: natively refused`);
    assert.equal(got.state, 'error', c.query);
    assert.equal(got.error, want.stderr.split('\n')[0], c.query);
    assert.equal(got.report, '', `${c.query}: no report`);
    assert.equal(got.svgs, 0, `${c.query}: no picture`);
    if (c.field === null) continue;
    const field = await page.evaluate(`({
      invalid: document.getElementById('${c.field}').getAttribute('aria-invalid'),
      focused: document.activeElement.id,
      beside: document.getElementById(document.getElementById('${c.field}')
        .getAttribute('aria-describedby') || 'none')?.textContent,
    })`);
    assert.equal(field.invalid, 'true', `${c.query}: ${c.field} marked`);
    assert.equal(field.focused, c.field, `${c.query}: ${c.field} focused`);
    assert.equal(field.beside, got.error, `${c.query}: the message beside ${c.field}`);
  }
  await noErrors(page);
});

test('a run that ends inside the Moon: its report, CSV and pictures as natively, the impact told', async () => {
  // From near L4 with too large a step: the craft falls onto the Moon at
  // step 14706 (selvorin-orbit's status 4, its report written to there).
  const query = 'start=0.52,0.88,0,0&step=0.005&steps=20000';
  const page = await open(`${origin}/index.html?${query}&run=1`);
  await page.waitFor(finished);
  const got = await shown(page);
  const want = native([...new URLSearchParams(query)].map(([k, v]) => `--${k}=${v}`));
  assert.equal(want.status, 4, want.stderr);
  assert.equal(got.state, 'done', got.error);
  assert.equal(got.error, '');
  sameBytes(got.report, want.report, 'the report');
  sameBytes(got.csv, want.csv, 'the CSV');
  sameBytes(got.svg, want.svg, 'the rotating picture');
  sameBytes(got.inertial, want.inertial, 'the inertial picture');
  assert.equal(got.svgs, 1, 'one inline <svg> in #picture');
  const warnings = await page.evaluate("document.getElementById('warnings').textContent");
  assert.ok(warnings.includes(want.stderr.split('\n')[0]), `the impact told: ${warnings}`);
  await noErrors(page);
});

test('from file://: the built-in run, its worker made from the page itself', async () => {
  const page = await open(`${pathToFileURL(join(site, 'index.html'))}?run=1`);
  await page.waitFor(finished);
  const got = await shown(page);
  assert.equal(got.state, 'done', got.error);
  sameBytes(got.report, reference, 'the report');
  await noErrors(page);
});

test('by the keyboard alone: a field typed, Enter runs it, the frame toggled by Space', async () => {
  const page = await open(`${origin}/index.html`);
  await page.waitFor("document.body.dataset.state === 'ready'");
  // Tab from the page's start to the number of steps, as a user would.
  let focused = '';
  for (let i = 0; i < 20 && focused !== 'steps'; i++) {
    await page.key('Tab', 'Tab', 9);
    focused = await page.evaluate('document.activeElement.id');
  }
  assert.equal(focused, 'steps', 'Tab reaches the number of steps');
  await page.evaluate("document.getElementById('steps').select()");
  await page.send('Input.insertText', {text: '1500'});
  await page.key('Enter', 'Enter', 13);
  await page.waitFor(finished);
  const got = await shown(page);
  assert.equal(got.state, 'done', got.error);
  assert.equal(got.command, 'selvorin-orbit --steps=1500');
  const want = native(['--steps=1500']);
  sameBytes(got.report, want.report, 'the report');
  sameBytes(got.csv, want.csv, 'the CSV');

  const inline = "document.querySelector('#picture svg').outerHTML";
  const rotating = await page.evaluate(inline);
  await page.evaluate("document.getElementById('inertial').focus()");
  await page.key(' ', 'Space', 32);
  assert.equal(await page.evaluate("document.getElementById('inertial').checked"), true);
  const inertial = await page.evaluate(inline);
  assert.notEqual(inertial, rotating, 'the toggle shows the other picture');
  assert.ok(inertial.includes('nertial'), 'the inertial frame\'s picture');
  await noErrors(page);
});

test('the regions toggle: the picture drawn again without them, as selvorin-plot --no-regions', {
  skip: !execFileSync(plot, ['--help']).toString().includes('--no-regions'),
}, async () => {
  // Round the Earth, its Jacobi constant above L1's: a region in the picture.
  const args = ['--start=0.0878714372346877,0,0,3.0430422161254653', '--steps=3000'];
  const page = await open(`${origin}/index.html?start=0.0878714372346877,0,0,3.0430422161254653&steps=3000&run=1`);
  await page.waitFor(finished);
  const inline = "document.querySelector('#picture svg').outerHTML";
  assert.ok((await page.evaluate(inline)).includes('class="zero-velocity"'));
  sameBytes((await shown(page)).svg, native(args).svg, 'the picture with the regions');
  const before = await page.evaluate("document.getElementById('download-svg').href");
  await page.evaluate("document.getElementById('regions').focus()");
  await page.key(' ', 'Space', 32);
  await page.waitFor(`document.getElementById('download-svg').href !== '${before}'`);
  sameBytes((await shown(page)).svg, native(args, ['--no-regions']).svg, 'the picture without them');
  assert.ok(!(await page.evaluate(inline)).includes('class="zero-velocity"'));
  await noErrors(page);
});

test('Stop (Escape) ends a long run; the next run goes', async () => {
  const page = await open(`${origin}/index.html?steps=200000000&every=100000000&run=1`);
  await page.waitFor("document.getElementById('progress').value > 0", 60);
  assert.equal(await page.evaluate('document.body.dataset.state'), 'running');
  await page.key('Escape', 'Escape', 27);
  await page.waitFor("document.body.dataset.state === 'stopped'");
  await page.evaluate("document.getElementById('reset').click()");
  await page.evaluate("document.getElementById('run').click()");
  await page.waitFor(finished);
  sameBytes((await shown(page)).report, reference, 'the report after a stop');
  await noErrors(page);
});

test('a phone\'s width: nothing wider than the screen, every field labelled', async () => {
  const page = await open(`${origin}/index.html?run=1`, 400);
  await page.waitFor(finished);
  const layout = await page.evaluate(`({
    width: document.documentElement.scrollWidth,
    unlabelled: [...document.querySelectorAll('input')].filter((i) => i.labels.length === 0).map((i) => i.id),
    icon: document.querySelector('link[rel=icon]')?.getAttribute('href')?.slice(0, 19),
  })`);
  assert.ok(layout.width <= 400, `the page is ${layout.width} px wide`);
  assert.deepEqual(layout.unlabelled, []);
  assert.equal(layout.icon, 'data:image/svg+xml,');
  await noErrors(page);
});

test('the form shows a field where selvorin-orbit --help lists its option, of the method chosen', async () => {
  const help = execFileSync(orbit, ['--help']).toString();
  const listed = (option) => new RegExp(`^\\s+${option}[ =]`, 'm').test(help);
  const page = await open(`${origin}/index.html`);
  await page.waitFor("document.body.dataset.state === 'ready'");
  const fields = await page.evaluate(`[...document.querySelectorAll('.field')].map((f) => ({
    options: [...f.querySelectorAll('[data-option]')].map((c) => c.dataset.option),
    method: f.dataset.method || null,
    hidden: f.closest('[hidden]') !== null,
  }))`);
  assert.ok(fields.length >= 9);
  for (const f of fields) {
    const other = listed('--method') && f.method !== null && f.method !== 'rk4';
    assert.equal(f.hidden, !f.options.every(listed) || other, `the field of ${f.options}`);
  }
  if (listed('--list-systems')) {
    const list = execFileSync(orbit, ['--list-systems']).toString();
    const names = [...list.matchAll(/^([a-z0-9-]+):/gm)].map((m) => m[1]);
    // And none: the mass fraction alone.
    assert.deepEqual(await page.evaluate("[...document.getElementById('system').options].map((o) => o.value)"),
                     [...names, '']);
  }
  await noErrors(page);
});

// Pictures to look at: SELVORIN_SCREENSHOTS=DIR keeps the page after the
// built-in run, 1280 pixels wide as a laptop's screen shows it (900 high),
// and 400 wide as a phone's, the whole page.
test('screenshots', {skip: !process.env.SELVORIN_SCREENSHOTS}, async () => {
  for (const [width, whole] of [[1280, false], [400, true]]) {
    const page = await open(`${origin}/index.html?run=1`, width);
    await page.waitFor(finished);
    writeFileSync(join(process.env.SELVORIN_SCREENSHOTS, `web-${width}.png`), await page.screenshot(whole));
    await noErrors(page);
  }
});
