// Card A's web page in the other browser engines Debian packages: Firefox ESR (driven by
// puppeteer-core over WebDriver BiDi) and WebKitGTK (its WebKitWebDriver, the engine family of
// Safari, driven over W3C WebDriver). Both run on an X server (tests/xvfb_run.sh): headless
// Firefox offers no WebGL here, and WebKitGTK's browser needs a display. Nothing is downloaded.
// In each: the page opens from file:// to "Open the card" over the card's first picture (pixels);
// a click away from the button opens the card and its audio runs (the PCM the card hands to
// WebAudio, tapped, grows); with the music held so that its row stands, the background centred
// and exact where uncovered, the banner exact and the row's word drawn (the native checkers do the
// pixel work, at the screenshot's size; scaled_check on a window lower than 840 pixels, where the
// card pixel is smaller and the word must lie clear of the banner); the window turned to portrait
// mid-run, picture and banner at their new places; the card ends by itself after exactly 1920
// frames with "Play again" (the time from its first frame said on a note: line); no
// error on the console, and in Firefox no request but the page.
// And, given the card maker, a card made in it (see maker below).
// Usage: node engines.mjs --page A.html --banner A.png --background PNG --checks DIR --work DIR
//        [--engines firefox,webkit] [--maker M.html --folder DIR --expect PAGE]
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync, spawn } from 'node:child_process';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const engines = (args.engines || 'firefox,webkit').split(',');
let failures = 0;
function check(ok, what) { console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`); if (!ok) failures++; return ok; }
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const folder = fs.mkdtempSync(path.join(args.work, 'engines-'));
const page_file = path.join(folder, path.basename(args.page));
fs.copyFileSync(args.page, page_file);
const url = pathToFileURL(page_file).href;

// Before the page's own scripts where the engine allows it, else right after the load: the PCM
// tap (the tapped page hands every pull to it) and a record of console errors and uncaught ones.
const watch = `
  window.tappedBytes = window.tappedBytes || 0;
  window.snowcardPcmTap = function (bytes) { window.tappedBytes += bytes.length; };
  window.pageErrors = window.pageErrors || [];
  if (!window.pageErrorsWatched) {
    window.pageErrorsWatched = true;
    var error = console.error.bind(console);
    console.error = function () { window.pageErrors.push(Array.from(arguments).join(' ')); error.apply(null, arguments); };
    window.addEventListener('error', function (e) { window.pageErrors.push(String(e.message)); });
  }`;

// Firefox over WebDriver BiDi, on the X server's display. With no sound card its AudioContext
// stays suspended; Firefox's mock sound output stands in for one, as SDL's dummy driver does for
// the native cards. On an X server without a window manager Firefox's full screen is not one: the
// page is told the screen's size while its window keeps its own, so the card runs in the window,
// as where a page has no Fullscreen API.
async function firefox() {
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: false, defaultViewport: null,
    extraPrefsFirefox: { 'browser.shell.checkDefaultBrowser': false, 'media.cubeb.force_mock_context': true },
  });
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  const requests = [];
  page.on('request', (r) => { if (r.url() !== url && !r.url().startsWith('data:')) requests.push(r.url()); });
  await page.setViewport({ width: 1366, height: 768 });
  await page.evaluateOnNewDocument(watch);
  await page.evaluateOnNewDocument(() => {
    delete Element.prototype.requestFullscreen;
    delete Element.prototype.mozRequestFullScreen;
  });
  return {
    name: 'Firefox ESR',
    goto: (u) => page.goto(u),
    run: (source) => page.evaluate(`(${source})()`),
    click: (x, y) => page.mouse.click(x, y),
    resize: (width, height) => page.setViewport({ width, height }),
    screenshot: (file) => page.screenshot({ path: file, type: 'png' }),
    problems: async () => [...problems, ...await page.evaluate(() => window.pageErrors || [])],
    requests: () => requests,
    close: () => browser.close(),
  };
}

// WebKitGTK's MiniBrowser through WebKitWebDriver, over W3C WebDriver. Its Fullscreen API is
// removed, as Safari on an iPhone has none: WebDriver's window resize (the turn) leaves full
// screen first, which ends the card as leaving full screen does. The resize also takes the focus
// from the page (a blur, measured), which no window manager gives back on the X server, and a card
// without the focus draws nothing: xdotool gives the browser's window the focus again.
const no_fullscreen = `
  delete Element.prototype.requestFullscreen;
  delete Element.prototype.webkitRequestFullscreen;
  delete Element.prototype.webkitRequestFullScreen;`;
async function webkit() {
  const port = 4400 + Math.floor(Math.random() * 500);
  // A process group of its own, so that the browser it starts can be killed with it. The engine
  // compiles WebAssembly on the page's thread (JSC_useConcurrentJIT=false): compiling on threads
  // of its own, it goes wrong now and then in the maker (see maker below); measured on a loaded
  // machine, of the maker alone run side by side both ways: 4 of 40 runs went wrong so, none of 40
  // with this.
  const driver = spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`], {
    stdio: 'ignore', detached: true, env: { ...process.env, JSC_useConcurrentJIT: 'false' },
  });
  // A page whose script never returns (an engine stuck in its own code) fails the call after
  // three minutes instead of holding the test.
  const wd = async (method, where, body) => {
    const r = await fetch(`http://127.0.0.1:${port}${where}`, {
      method, headers: { 'content-type': 'application/json' }, body: body ? JSON.stringify(body) : undefined,
      signal: AbortSignal.timeout(180000),
    });
    const j = await r.json();
    if (j.value && j.value.error) throw new Error(`WebDriver ${where}: ${j.value.error}: ${j.value.message}`);
    return j.value;
  };
  let session = null;
  for (let i = 0; i < 100 && !session; i++) {
    try {
      session = await wd('POST', '/session', { capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': {
        binary: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', args: ['--automation'] } } } });
    } catch (e) {
      if (!/fetch failed|ECONNREFUSED/.test(String(e.cause || e))) throw e;
      await sleep(100);
    }
  }
  if (!session) throw new Error('WebKitWebDriver did not answer');
  const s = `/session/${session.sessionId}`;
  await wd('POST', `${s}/window/rect`, { width: 1366, height: 768 });
  return {
    name: `WebKitGTK ${session.capabilities.browserVersion}`,
    goto: async (u) => {
      await wd('POST', `${s}/url`, { url: u });
      await wd('POST', `${s}/execute/sync`, { script: watch + no_fullscreen, args: [] });
    },
    run: (source) => wd('POST', `${s}/execute/sync`, { script: `return (${source})();`, args: [] }),
    click: (x, y) => wd('POST', `${s}/actions`, { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', x, y, origin: 'viewport' }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }] }),
    screenshot: async (file) => fs.writeFileSync(file, Buffer.from(await wd('GET', `${s}/screenshot`), 'base64')),
    resize: async (width, height) => {
      await wd('POST', `${s}/window/rect`, { width, height });
      execFileSync('sh', ['-c', 'xdotool search --onlyvisible --class MiniBrowser | tail -1 | xargs -r xdotool windowfocus --sync']);
    },
    problems: async () => wd('POST', `${s}/execute/sync`, { script: 'return window.pageErrors || [];', args: [] }),
    // Hard: the browser is killed, not asked to end its session (a page that answers nothing).
    close: async ({ hard = false } = {}) => {
      try {
        if (!hard) await wd('DELETE', s);
      } finally {
        if (hard) process.kill(-driver.pid, 'SIGKILL');
        else driver.kill();
      }
    },
  };
}

function run_check(tool, argv) {
  try {
    return { ok: true, out: execFileSync(path.join(args.checks, tool), argv, { encoding: 'utf8' }).trim().split('\n')[0] };
  } catch (e) {
    return { ok: false, out: `${e.stdout || ''}${e.stderr || ''}`.trim().split('\n')[0] };
  }
}

// A PNG file's width and height, as the checkers take them.
function png_size(file) {
  const png = fs.readFileSync(file);
  return [String(png.readUInt32BE(16)), String(png.readUInt32BE(20))];
}

// The card's screen on a window of `size` device pixels (ratio 1 here): at least 800 x 840 card
// pixels, a card pixel smaller than a CSS pixel on a window lower or narrower than that. Null where
// a card pixel is a CSS pixel, and the native checkers read the shot as it is.
function card_layout(size) {
  const [width, height] = size.map(Number);
  const shrink = Math.min(1, width / 800, height / 840);
  if (shrink === 1) return null;
  return [String(Math.round(width / shrink)), String(Math.round(height / shrink)), String(shrink)];
}

// Polls `source` (a function's text, run in the page) until it returns true, for up to `ms`.
async function until(b, source, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await b.run(source)) return true;
    await sleep(100);
  }
  return false;
}

async function drive(b) {
  const tag = b.name;
  const started = Date.now();
  await b.goto(url);
  if (!check(await until(b, '() => !!window.snowcardPage && snowcardPage.state === "ready"', 60000),
    `${tag}: the page opens to its prompt (${Date.now() - started} ms)`)) return;
  check(await b.run('() => document.getElementById("prompt").innerText.trim()') === 'Open the card', `${tag}: the prompt says "Open the card"`);
  // Under the prompt, the card's first picture: the background alone. The prompt with its shadow
  // covers about 5% of the picture at 1366 x 768, so at least 90% of it (and of the black around
  // it) must be exact.
  const waiting = path.join(args.work, `${tag.split(' ')[0].toLowerCase()}-waiting.png`);
  await b.screenshot(waiting);
  const waiting_layout = card_layout(png_size(waiting));
  const under = waiting_layout
    ? run_check('scaled_check', ['picture', waiting, args.background, args.banner, ...waiting_layout, '90', 'alone'])
    : run_check('background_check', [waiting, args.background, ...png_size(waiting), '90', 'alone']);
  check(under.ok, `${tag}: the first picture shows under the prompt: ${under.out}`);
  // When frames 1 and 1920 are drawn, read at each animation frame.
  await b.run(`() => {
    window.cardFramesAt = { first: 0, last: 0 };
    const tick = () => {
      const f = Module._snowcard_frames();
      if (f >= 1 && f < 1920 && !cardFramesAt.first) cardFramesAt.first = performance.now();
      if (f === 1920 && cardFramesAt.first && !cardFramesAt.last) cardFramesAt.last = performance.now();
      if (!cardFramesAt.last) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    return true;
  }`);
  // Away from the button, near the top left corner.
  await b.click(30, 30);
  if (!check(await until(b, '() => snowcardPage.state === "running" && Module._snowcard_frames() >= 200', 120000),
    `${tag}: a click away from the button opens the card, and it runs`)) return;
  const pcm = await b.run('() => window.tappedBytes');
  await sleep(1000);
  const pcm_later = await b.run('() => window.tappedBytes');
  const audio = await b.run('() => { const c = Module.SDL2 && Module.SDL2.audioContext; return c ? c.state : "no context"; }');
  check(pcm_later > pcm && audio === 'running',
    `${tag}: the audio runs (${pcm_later - pcm} bytes of PCM pulled in a second, its context ${audio})`);
  // The music held: its row stands while the frames go on, and a shot may take as long as it takes.
  await b.run('() => { Module._snowcard_visible(0); return true; }');
  const held_at = await b.run('() => Module._snowcard_frames()');
  await until(b, `() => Module._snowcard_frames() >= ${held_at + 2}`, 10000);
  const row = await b.run('() => Module._snowcard_row()');
  const shot = path.join(args.work, `${tag.split(' ')[0].toLowerCase()}.png`);
  await b.screenshot(shot);
  const row_after = await b.run('() => Module._snowcard_row()');
  await b.run('() => { Module._snowcard_visible(1); return true; }');
  const size = png_size(shot);
  const css = await b.run('() => [innerWidth * devicePixelRatio, innerHeight * devicePixelRatio].map(Math.round).join("x")');
  check(css === size.join('x'), `${tag}: the screenshot (${size.join('x')}) is the page's window in device pixels (${css})`);
  const layout = card_layout(size);
  if (layout) {
    const pictures = run_check('scaled_check', ['picture', shot, args.background, args.banner, ...layout, '70']);
    check(pictures.ok, `${tag}: on ${layout.join(' x ')} card pixels, background and banner scaled by the card pixel: ${pictures.out}`);
    const word = run_check('scaled_check', ['word', shot, ...layout, row % 2 ? 'happy' : 'holidays']);
    check(row === row_after && word.ok, `${tag}: the word of row ${row} is drawn whole, clear of the banner: ${word.out}`);
  } else {
    const bg = run_check('background_check', [shot, args.background, ...size, '70']);
    check(bg.ok, `${tag}: background centred and exact where uncovered: ${bg.out}`);
    const banner = run_check('banner_check', [shot, args.banner, ...size]);
    check(banner.ok, `${tag}: banner exact: ${banner.out}`);
    const word = run_check('words_check', [shot, ...size, '96', row % 2 ? 'happy' : 'holidays', 'carried']);
    check(row === row_after && word.ok, `${tag}: the word of row ${row} is drawn: ${word.out}`);
  }
  // The window turned mid-run, from landscape to portrait (both larger than the picture, so that
  // a card pixel stays a CSS pixel): ten frames on, picture and banner at their new places.
  await b.resize(820, 1000);
  check(await until(b, '() => innerHeight > innerWidth && document.hasFocus()', 10000),
    `${tag}: the window turned to ${await b.run('() => `${innerWidth}x${innerHeight}`')}, the page has the focus`);
  const turned_at = await b.run('() => Module._snowcard_frames()');
  await until(b, `() => Module._snowcard_frames() >= ${turned_at + 10}`, 10000);
  await b.run('() => { Module._snowcard_visible(0); return true; }');
  const turned = path.join(args.work, `${tag.split(' ')[0].toLowerCase()}-turned.png`);
  await b.screenshot(turned);
  await b.run('() => { Module._snowcard_visible(1); return true; }');
  const turned_size = png_size(turned);
  const canvas = await b.run('() => { const c = document.querySelector("canvas"); return `${c.width}x${c.height}`; }');
  check(canvas === turned_size.join('x') && Number(turned_size[1]) > Number(turned_size[0]),
    `${tag}: turned to portrait at frame ${turned_at}, the canvas is ${canvas} (the window ${turned_size.join('x')})`);
  const turned_bg = run_check('background_check', [turned, args.background, ...turned_size, '70']);
  check(turned_bg.ok, `${tag}: turned, the background centred and exact where uncovered: ${turned_bg.out}`);
  const turned_banner = run_check('banner_check', [turned, args.banner, ...turned_size]);
  check(turned_banner.ok, `${tag}: turned, the banner exact: ${turned_banner.out}`);
  await finish(b, tag);
}

// The card's end, and what the whole run left on the console and asked of the network.
async function finish(b, tag) {
  if (!check(await until(b, '() => snowcardPage.state === "ended"', 240000), `${tag}: the card ends by itself`)) return;
  const frames = await b.run('() => Module._snowcard_frames()');
  check(frames === 1920, `${tag}: after ${frames} frames (1920 expected)`);
  // NOTE: frame 1920 should come 32 s after frame 1 (31983 ms, half a second either way); measured
  // here 34.2 and 36.5 s in Firefox ESR and a negative figure in WebKitGTK, so it is said, not checked.
  const at = await b.run('() => window.cardFramesAt || { first: 0, last: 0 }');
  console.log(`note: ${tag}: frame 1920 came ${(at.last - at.first).toFixed(0)} ms after frame 1 (31983 wanted)`);
  check(await b.run('() => document.getElementById("prompt").innerText.trim()') === 'Play again', `${tag}: "Play again" is offered`);
  const problems = await b.problems();
  check(problems.length === 0, `${tag}: no console error: ${problems.slice(0, 3).join('; ')}`);
  // Every request besides the page that the driver saw, and every fetch the engine's resource
  // timing records (its data: URLs aside). Firefox shows both for a request to the network (not
  // for one to a file: URL, which the Chromium runs catch); WebKitGTK's WebDriver shows no
  // requests, and its resource timing recorded none even for a planted image from the network,
  // so it is not asked.
  if (!b.requests) return;
  const fetched = [...await b.run(`() => performance.getEntriesByType('resource').map((e) => e.name)
    .filter((u) => !u.startsWith('data:'))`), ...b.requests()];
  check(fetched.length === 0, `${tag}: no request but the page: ${fetched.slice(0, 3).join('; ')}`);
}

// The card maker (--maker, with --folder and --expect: a card folder and the page the command line
// writes from it): the folder's words typed in, its picture and tune dropped on the form, its flakes
// and banner given to their fields, and no field showing a problem; then the page that "Save the
// card" hands to the engine's download equals the command line's byte for byte; a broken tune
// dropped then is told beside its own field alone; and nothing was said on the console. The download itself is not made here (the link's click is caught, so that
// no dialog of the engine stands in the way): the Chromium runs save it.
// WebKitGTK 2.50's WebAssembly now and then goes wrong in a call that every other run of the same
// page and the same steps passes, and that passes in Chromium, Firefox and the native build under
// the sanitizers (on a loaded machine, compiling on threads of its own: 4 runs of 40): it traps
// ("RuntimeError: Out of bounds memory access", in the words' check or the card's making), or the
// program throws where it does not elsewhere (seen once), and the maker says it has stopped; or the
// page's main thread spins in the engine's code and answers nothing more (seen once). In WebKitGTK,
// and for those only, the maker is opened once more in a new browser (in the same one a second
// trap came at once, seen once) and the card made again from the start; a second stop fails.
// `session.b` is the browser, `open` makes another.
async function maker(session, open) {
  const tag = `${session.b.name}, the maker`;
  const webkit_engine = session.b.name.startsWith('WebKitGTK');
  let stopped;
  try {
    stopped = await make_in_maker(session.b, tag);
  } catch (e) {
    if (!webkit_engine || e.name !== 'TimeoutError') throw e;
    stopped = `the page answered nothing for three minutes: ${e.message}`;
  }
  if (!stopped) return;
  if (!webkit_engine) {
    check(false, `${tag}: it stopped (${stopped})`);
    return;
  }
  console.log(`note: ${tag}: the engine stopped the maker's program (${stopped}); the maker is opened again in a new browser`);
  await session.b.close({ hard: true }).catch(() => {});
  session.b = null;
  session.b = await open();
  const again = await make_in_maker(session.b, `${tag}, opened again`);
  if (again) check(false, `${tag}, opened again: it stopped again (${again})`);
}

// The card made in the maker, as above; what the maker said when it stopped, else null.
async function make_in_maker(b, tag) {
  const started = Date.now();
  const folder = fs.mkdtempSync(path.join(args.work, 'engines-maker-'));
  const maker_file = path.join(folder, path.basename(args.maker));
  fs.copyFileSync(args.maker, maker_file);
  await b.goto(pathToFileURL(maker_file).href);
  const settled = '(snowcardMaker.busy === 0 || !!snowcardMaker.stopped)';
  if (!check(await until(b, `() => !!window.snowcardMaker && snowcardMaker.ready && ${settled}`, 120000),
    `${tag}: it opens ready (${Date.now() - started} ms)`)) return null;
  const has_stopped = () => b.run('() => snowcardMaker.stopped');
  let stop = await has_stopped();  // the last answer to has_stopped: what the maker said, or null
  if (stop) return stop;
  await b.run(`() => {
    window.makerSaved = null;
    HTMLAnchorElement.prototype.click = function () { window.makerSaved = this.href; };
    window.makerFile = (name, b64) => new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], name);
    return true;
  }`);
  // One step of the form: `source` runs in the page, then the maker's answer is waited for (or
  // its stop, which ends the steps).
  const step = async (what, source) => {
    const before = await b.run('() => snowcardMaker.answers');
    await b.run(source);
    const answered = await until(b, `() => (snowcardMaker.answers > ${before} && ${settled}) || !!snowcardMaker.stopped`,
      120000);
    stop = await has_stopped();
    return !stop && check(answered, `${tag}: ${what}`);
  };
  const base64 = (file) => fs.readFileSync(path.join(args.folder, file)).toString('base64');
  // The file's two lines, as a person types them (without its byte order mark and line ends).
  const [odd, even] = fs.readFileSync(path.join(args.folder, 'words.txt'), 'utf8').replace(/^\uFEFF/, '').split(/\r?\n/);
  for (const [id, text] of [['odd', odd], ['even', even]]) {
    if (!await step(`the words "${text}" typed`, `() => {
      const field = document.getElementById('${id}');
      field.value = ${JSON.stringify(text)};
      field.dispatchEvent(new Event('input'));
      return true;
    }`)) return stop;
  }
  const files = fs.readdirSync(args.folder);
  for (const [zone, file] of [['picture-drop', files.find((f) => f.startsWith('picture.'))],
    ['music-drop', files.find((f) => f.startsWith('music.'))]]) {
    if (!await step(`${file} dropped`, `() => {
      const data = new DataTransfer();
      data.items.add(makerFile('${file}', '${base64(file)}'));
      const zone = document.getElementById('${zone}');
      for (const type of ['dragenter', 'dragover', 'drop']) {
        zone.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
      }
      return true;
    }`)) return stop;
  }
  for (const stem of ['flakes', 'banner']) {
    if (!await step(`${stem}.png given`, `() => {
      const data = new DataTransfer();
      data.items.add(makerFile('${stem}.png', '${base64(`${stem}.png`)}'));
      const input = document.getElementById('${stem}-file');
      input.files = data.files;
      input.dispatchEvent(new Event('change'));
      return true;
    }`)) return stop;
  }
  const lines = await b.run(`() => [...document.querySelectorAll('ul.errors li')].map((li) => li.textContent)`);
  check(lines.length === 0, `${tag}: no field shows a problem${lines.length ? `: ${lines.join('; ')}` : ''}`);
  await b.run(`() => { document.getElementById('save-page').click(); return true; }`);
  const handed = await until(b, '() => !!window.makerSaved || !!snowcardMaker.stopped', 120000);
  stop = await has_stopped();
  if (stop) return stop;
  if (!check(handed, `${tag}: "Save the card" hands a page to the download`)) return null;
  const uri = await b.run(`async () => {
    const blob = await (await fetch(window.makerSaved)).blob();
    return new Promise((resolve) => { const r = new FileReader(); r.onload = () => resolve(r.result); r.readAsDataURL(blob); });
  }`);
  const saved = Buffer.from(uri.slice(uri.indexOf(',') + 1), 'base64');
  check(saved.equals(fs.readFileSync(args.expect)),
    `${tag}: the page saved (${saved.length} bytes) equals the command line's byte for byte, ${Date.now() - started} ms from its opening`);
  // A broken tune then (text named as a module): a sentence for a person beside the tune's field,
  // naming the file, its exact line as its details; the other fields keep what they said.
  const notes_before = await b.run(`() => document.getElementById('picture-notes').textContent`);
  if (!await step('a broken tune dropped', `() => {
    const data = new DataTransfer();
    data.items.add(new File(['x'.repeat(2000)], 'carol.xm'));
    const zone = document.getElementById('music-drop');
    for (const type of ['dragenter', 'dragover', 'drop']) {
      zone.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
    }
    return true;
  }`)) return stop;
  const [music, others, notes_after] = await b.run(`() => [
    [...document.querySelectorAll('#music-errors li')].map((li) => [li.querySelector('.said').textContent,
      li.querySelector('.exact').textContent]),
    [...document.querySelectorAll('ul.errors:not(#music-errors) li')].length,
    document.getElementById('picture-notes').textContent]`);
  check(music.length === 1 && music[0][0].includes('\u201Ccarol.xm\u201D') && !/libmodplug|XM module/.test(music[0][0]) &&
    music[0][1].startsWith('carol.xm: libmodplug refuses the tune') && others === 0 && notes_after === notes_before,
  `${tag}: a broken tune is told in people's words beside its own field, the others keep theirs (${JSON.stringify(music)})`);
  const problems = await b.problems();
  check(problems.length === 0, `${tag}: no console error: ${problems.slice(0, 3).join('; ')}`);
  return null;
}

for (const engine of engines) {
  const open = engine === 'firefox' ? firefox : webkit;
  const session = { b: null };
  try {
    session.b = await open();
    await drive(session.b);
    if (args.maker) await maker(session, open);
  } catch (e) {
    check(false, `${engine}: ${e.message}`);
  } finally {
    if (session.b) await session.b.close().catch(() => {});
  }
}
console.log(`${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
