// The cards' web pages in headless Chromium (Debian's /usr/bin/chromium, driven by puppeteer-core;
// nothing downloads a browser). Each page is copied alone into an empty folder and opened from
// there as file://. Any request other than the page itself fails the test, and so does any console
// error or uncaught exception. Checks, for card A at each viewport given and card B at the first:
// - the first picture waits under "Open the card"; a click starts the card, and the first picture
//   it presents (the card stopped there) is the background alone, exact to the pixel;
// - a screenshot while it runs, with the music held (as when the tab is in the background) so that
//   its row stands: the background centred and exact where nothing covers it, the banner exact,
//   and the greeting word that row asks for; a second one 30 frames on: snow outside the picture
//   and the banner in both, and moved (the native checkers do the pixel work);
// - the PCM the card hands to WebAudio (tapped in the platform's pull) equals libmodplug's
//   rendering for 10 s, byte for byte (card A, first viewport);
// - the card ends by itself after exactly 1920 frames and offers "Play again";
// - played again, Escape ends it sooner.
// Card A's WebGL context lost and given back (every picture again within a second), and lost for
// good (the card runs to its end): the frames and the music go on without it.
// At devicePixelRatio 2 (card A, 1366 x 768): the first picture, background, banner, the word
// whole and snow, in card pixels scaled to the device's.
// And once: a key opens the card, and neither Escape nor a key's repeat does (nor opens it again
// once it has ended); without WebGL, and without DecompressionStream (the page carries its program
// gzip-compressed), the page says so in one line; and all the requests the pages
// made were for the pages themselves.
// Usage: node page_test.mjs --page A.html --banner A.png --page-b B.html --banner-b B.png --work DIR
//        --checks DIR --background PNG --reference RAW [--viewports 1366x768,1920x1080] [--bench FILE]
//        [--only a,b,density,keys,context,no-webgl]
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const viewports = (args.viewports || '1366x768,1920x1080').split(',').map((v) => v.split('x').map(Number));
const tenSeconds = 44100 * 4 * 10;
let failures = 0;
const bench = {};

function pass(what) { console.log(`ok: ${what}`); }
function fail(what) { console.log(`FAIL: ${what}`); failures++; }
function check(ok, what) { (ok ? pass : fail)(what); return ok; }

// Each page alone in a folder of its own.
function card(name, page, banner) {
  const folder = fs.mkdtempSync(path.join(args.work, `page-${name}-`));
  const page_file = path.join(folder, path.basename(page));
  fs.copyFileSync(page, page_file);
  return { name, banner, url: pathToFileURL(page_file).href };
}
const card_a = card('a', args.page, args.banner);
const card_b = card('b', args['page-b'], args['banner-b']);
// Every request any page made, the pages' own included.
const requested = new Set();

const flags = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

async function browser_with(extra = []) {
  const profile = fs.mkdtempSync(path.join(args.work, 'profile-'));
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, pipe: true,
    args: [...flags, `--user-data-dir=${profile}`, ...extra], defaultViewport: null,
  });
}

// A page that records console errors, uncaught exceptions and requests for anything but itself.
async function open_page(browser, card, width, height) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    const u = r.url();
    if (!u.startsWith('data:')) requested.add(u);
    if (u === card.url || u.startsWith('data:')) { r.continue(); return; }
    problems.push(`request: ${u}`);
    r.abort();
  });
  await page.evaluateOnNewDocument(() => {
    window.tappedPcm = [];
    window.tappedBytes = 0;
    window.snowcardPcmTap = (bytes) => {
      if (window.tappedBytes < 44100 * 4 * 11) { window.tappedPcm.push(bytes); window.tappedBytes += bytes.length; }
    };
    window.frameTimes = [];
    const tick = (t) => { window.frameTimes.push(t); requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
    // On request, the card's main loop is paused in the animation frame of its first pass, whose
    // present shows the picture drawn at start-up; the pass's own drawing waits for the next one.
    window.pauseAfterFirstPass = false;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((t) => {
      callback(t);
      if (window.pauseAfterFirstPass && typeof Module === 'object' && Module._snowcard_frames &&
        Module._snowcard_frames() >= 1) {
        window.pauseAfterFirstPass = false;
        Module.pauseMainLoop();
      }
    });
  });
  return { page, problems };
}

async function wait_state(page, state, ms) {
  try {
    await page.waitForFunction((s) => window.snowcardPage && snowcardPage.state === s, { timeout: ms, polling: 50 }, state);
    return true;
  } catch { return false; }
}

const frames = (page) => page.evaluate(() => Module._snowcard_frames());
const row = (page) => page.evaluate(() => Module._snowcard_row());
const state = (page) => page.evaluate(() => snowcardPage.state);
// Resolves after the page has drawn `count` more animation frames.
const animation_frames = (page, count) => page.evaluate((n) => new Promise((done) => {
  const tick = () => { if (--n <= 0) done(); else requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
}), count);

function run_check(tool, argv) {
  try {
    return { ok: true, out: execFileSync(path.join(args.checks, tool), argv, { encoding: 'utf8' }).trim() };
  } catch (e) {
    return { ok: false, out: `${e.stdout || ''}${e.stderr || ''}`.trim() };
  }
}

function percentile(sorted, p) { return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))]; }
function intervals(times) {
  const d = [];
  for (let i = 1; i < times.length; i++) d.push(times[i] - times[i - 1]);
  return d.sort((a, b) => a - b);
}

async function viewport_run(browser, card, width, height, with_pcm) {
  const tag = `${card.name} ${width}x${height}`;
  const size = [`${width}`, `${height}`];
  const { page, problems } = await open_page(browser, card, width, height);
  const loading = Date.now();
  await page.goto(card.url);
  if (!check(await wait_state(page, 'ready', 60000), `${tag}: the first picture waits under the prompt`)) return;
  bench[`${tag} load to prompt (ms)`] = Date.now() - loading;
  check(await page.evaluate(() => document.getElementById('prompt').innerText.trim()) === 'Open the card',
    `${tag}: the prompt says "Open the card"`);

  const clicked = Date.now();
  await page.evaluate(() => { window.pauseAfterFirstPass = true; });
  await page.mouse.click(width / 2, height / 2);
  await page.waitForFunction(() => Module._snowcard_frames() >= 1, { timeout: 60000, polling: 'raf' });
  const first_frame_ms = Date.now() - clicked;
  const opened = await page.evaluate(() => performance.now() - snowcardPage.openedAt);
  // The first picture the card presents is the background alone (under the prompt the canvas is
  // still black: nothing is presented before the first pass): every pixel is checked.
  const first_shot = path.join(args.work, `${card.name}-${width}x${height}-first.png`);
  await animation_frames(page, 2);
  const paused_at = await frames(page);
  await page.screenshot({ path: first_shot, type: 'png' });
  await page.evaluate(() => Module.resumeMainLoop());
  const first_bg = run_check('background_check', [first_shot, args.background, ...size, '100', 'alone']);
  check(first_bg.ok && paused_at === 1,
    `${tag}: the first picture presented is the background alone, centred and exact (card stopped at frame ${paused_at}): ${first_bg.out.split('\n')[0]}`);
  bench[`${tag} click to first snow frame (ms)`] = Math.round(opened);
  pass(`${tag}: the card runs (first frame ${first_frame_ms} ms after the click)`);

  await page.waitForFunction(() => Module._snowcard_frames() >= 200, { timeout: 120000, polling: 100 });
  // The music held, as the page holds it while the tab is in the background: its row stands while
  // the frames go on, so every picture from two frames on shows that row's word, and a shot may
  // take as long as it takes. The rows read around the shot must agree.
  await page.evaluate(() => Module._snowcard_visible(0));
  await animation_frames(page, 2);
  const row_before = await row(page);
  const shot = path.join(args.work, `${card.name}-${width}x${height}.png`);
  await page.screenshot({ path: shot, type: 'png' });
  const row_after = await row(page);
  const shot_frame = await frames(page);
  await page.evaluate(() => Module._snowcard_visible(1));
  const bg = run_check('background_check', [shot, args.background, ...size, '70']);
  check(bg.ok, `${tag}: background centred and exact where uncovered: ${bg.out.split('\n')[0]}`);
  const banner = run_check('banner_check', [shot, card.banner, ...size]);
  check(banner.ok, `${tag}: banner exact: ${banner.out.split('\n')[0]}`);
  const happy = run_check('words_check', [shot, ...size, '96', 'happy', 'carried']);
  const holidays = run_check('words_check', [shot, ...size, '96', 'holidays', 'carried']);
  const shown = happy.ok && !holidays.ok ? 1 : holidays.ok && !happy.ok ? 0 : -1;
  check(row_before === row_after && shown === row_before % 2,
    `${tag}: rows ${row_before} and ${row_after} read around the shot, the word shown: ` +
    `${shown < 0 ? 'neither or both' : shown ? '" Happy"' : '"Holidays !!!"'} (${(shown ? happy : holidays).out.split('\n')[0]})`);
  // Snow: a second shot 30 frames on.
  await page.waitForFunction((f) => Module._snowcard_frames() >= f + 30, { timeout: 60000, polling: 'raf' }, shot_frame);
  const later = path.join(args.work, `${card.name}-${width}x${height}-later.png`);
  await page.screenshot({ path: later, type: 'png' });
  const snow = run_check('snow_check', [shot, later, ...size]);
  check(snow.ok, `${tag}: snow drawn and falling: ${snow.out.split('\n')[0]}`);

  if (!check(await wait_state(page, 'ended', 240000), `${tag}: the card ends by itself`)) return;
  check(await frames(page) === 1920, `${tag}: after ${await frames(page)} frames (1920 expected)`);
  check(await page.evaluate(() => document.getElementById('prompt').innerText.trim()) === 'Play again',
    `${tag}: "Play again" is offered`);
  const times = await page.evaluate(() => window.frameTimes);
  const d = intervals(times.slice(-1900));
  bench[`${tag} rAF interval p50/p95/p99 (ms)`] = [0.5, 0.95, 0.99].map((p) => percentile(d, p).toFixed(2)).join(' / ');

  if (with_pcm) {
    const pcm = Buffer.concat((await page.evaluate(() => window.tappedPcm.map((b) => Array.from(b)))).map((a) => Buffer.from(a)));
    const reference = fs.readFileSync(args.reference);
    let differ = -1;
    for (let i = 0; i < tenSeconds; i++) if (pcm[i] !== reference[i]) { differ = i; break; }
    check(pcm.length >= tenSeconds && differ < 0,
      `${tag}: PCM handed to WebAudio equals libmodplug's for 10 s (${pcm.length} bytes tapped${differ >= 0 ? `, first difference at byte ${differ}` : ''})`);
  }

  // Played again, Escape ends it sooner.
  await page.mouse.click(width / 2, height / 2);
  // The ended run's count (1920) stands until the new run has started: wait for the new run's own
  // frames, or the Escape could be pressed before the card is there to see it.
  await page.waitForFunction(() => snowcardPage.state === 'running' && Module._snowcard_frames() >= 60 &&
    Module._snowcard_frames() < 1920, { timeout: 60000, polling: 100 });
  await page.keyboard.down('Escape');
  const ended = await wait_state(page, 'ended', 10000);
  await page.keyboard.up('Escape');
  const at = await frames(page);
  check(ended && at < 1920, `${tag}: played again, Escape ends it at frame ${at}`);
  check(problems.length === 0, `${tag}: no console error, no request but the page: ${problems.slice(0, 3).join('; ')}`);
  await page.close();
}

// The card on a high-density screen (devicePixelRatio `ratio`): laid out in card pixels of
// `ratio` device pixels each, so on a W x H window (CSS pixels) it is the card of a W x H desktop,
// drawn at the device's full resolution; on a window smaller than the 800 x 600 picture (a
// phone's) the card pixel is smaller, so that the picture fits whole: `layout` names the card's
// screen in card pixels and the device pixels a card pixel takes. The first picture it presents (the card stopped there)
// is the background alone, every pixel equal to the picture as the renderer scales it. A shot
// while it runs, the music held as above: the
// background where uncovered and the banner equal to the pictures as the renderer scales them
// (linear sampling; tolerance and reasons in scaled_check), the word of the music's row whole
// (every column and row its 96-dpi sprite inks is inked), and snow falling outside the picture.
// The snow is the native card's on a W x H screen: the card seeds and moves it from the screen
// size it is given, the same size that places the picture checked here, and draws it in card
// pixels (tests/app's CardAtARenderScale: the draws at scale 2 are those at scale 1).
async function high_density_run(browser, card, width, height, ratio, layout) {
  const tag = `${card.name} ${width}x${height} at ratio ${ratio} (card ${layout.card.join('x')} x ${layout.scale})`;
  const size = [`${layout.card[0]}`, `${layout.card[1]}`, `${layout.scale}`];
  const { page, problems } = await open_page(browser, card, width, height);
  await page.setViewport({ width, height, deviceScaleFactor: ratio });
  await page.goto(card.url);
  if (!check(await wait_state(page, 'ready', 60000), `${tag}: the first picture waits under the prompt`)) return;
  await page.evaluate(() => { window.pauseAfterFirstPass = true; });
  await page.mouse.click(width / 2, height / 2);
  await page.waitForFunction(() => Module._snowcard_frames() >= 1, { timeout: 60000, polling: 'raf' });
  await animation_frames(page, 2);
  const paused_at = await frames(page);
  const first_shot = path.join(args.work, `${card.name}-${width}x${height}-ratio${ratio}-first.png`);
  await page.screenshot({ path: first_shot, type: 'png' });
  await page.evaluate(() => Module.resumeMainLoop());
  const first = run_check('scaled_check', ['picture', first_shot, args.background, card.banner, ...size, '100', 'alone']);
  check(first.ok && paused_at === 1,
    `${tag}: the first picture presented is the background alone, scaled (card stopped at frame ${paused_at}): ` +
    first.out.split('\n')[0]);
  await page.waitForFunction(() => Module._snowcard_frames() >= 200, { timeout: 120000, polling: 100 });
  await page.evaluate(() => Module._snowcard_visible(0));
  await animation_frames(page, 2);
  const row_before = await row(page);
  const shot = path.join(args.work, `${card.name}-${width}x${height}-ratio${ratio}.png`);
  await page.screenshot({ path: shot, type: 'png' });
  const row_after = await row(page);
  const shot_frame = await frames(page);
  await page.evaluate(() => Module._snowcard_visible(1));
  const pictures = run_check('scaled_check', ['picture', shot, args.background, card.banner, ...size, '70']);
  check(pictures.ok, `${tag}: background and banner scaled by the card pixel: ${pictures.out.split('\n')[0]}`);
  const happy = run_check('scaled_check', ['word', shot, ...size, 'happy']);
  const holidays = run_check('scaled_check', ['word', shot, ...size, 'holidays']);
  const shown = happy.ok && !holidays.ok ? 1 : holidays.ok && !happy.ok ? 0 : -1;
  check(row_before === row_after && shown === row_before % 2,
    `${tag}: rows ${row_before} and ${row_after} read around the shot, the word shown whole: ` +
    `${shown < 0 ? 'neither or both' : shown ? '" Happy"' : '"Holidays !!!"'} ` +
    `(${happy.out.split('\n')[0]}; ${holidays.out.split('\n')[0]})`);
  await page.waitForFunction((f) => Module._snowcard_frames() >= f + 30, { timeout: 60000, polling: 'raf' }, shot_frame);
  const later = path.join(args.work, `${card.name}-${width}x${height}-ratio${ratio}-later.png`);
  await page.screenshot({ path: later, type: 'png' });
  const snow = run_check('scaled_check', ['snow', shot, later, ...size]);
  check(snow.ok, `${tag}: snow drawn and falling: ${snow.out.split('\n')[0]}`);
  await page.keyboard.down('Escape');
  check(await wait_state(page, 'ended', 10000), `${tag}: Escape ends the card`);
  await page.keyboard.up('Escape');
  check(problems.length === 0, `${tag}: no console error, no request but the page: ${problems.slice(0, 3).join('; ')}`);
  await page.close();
}

async function empty_page_pacing(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1920, height: 1080, deviceScaleFactor: 1 });
  await page.goto('about:blank');
  const times = await page.evaluate(() => new Promise((done) => {
    const t = [];
    const tick = (now) => { t.push(now); if (t.length < 1921) requestAnimationFrame(tick); else done(t); };
    requestAnimationFrame(tick);
  }));
  const d = intervals(times);
  bench['empty page rAF interval p50/p95/p99 (ms)'] = [0.5, 0.95, 0.99].map((p) => percentile(d, p).toFixed(2)).join(' / ');
  await page.close();
}

// A key opens the card; Escape does not, nor does a key's repeat (puppeteer marks a second press
// of a key held down as a repeat), at the prompt or after the end. Each key's handler has run when
// the press returns, and opening changes the page's state at once.
async function key_start(browser, card, width, height) {
  const tag = `${card.name} ${width}x${height} keys`;
  const { page, problems } = await open_page(browser, card, width, height);
  await page.goto(card.url);
  if (!check(await wait_state(page, 'ready', 60000), `${tag}: the first picture waits under the prompt`)) return;
  await page.keyboard.press('Escape');
  check(await state(page) === 'ready', `${tag}: Escape does not open the card (state ${await state(page)})`);
  await page.keyboard.down('KeyS');
  check(['opening', 'running'].includes(await state(page)), `${tag}: a key opens the card (state ${await state(page)})`);
  await page.waitForFunction(() => snowcardPage.state === 'running' && Module._snowcard_frames() >= 60,
    { timeout: 60000, polling: 100 });
  await page.keyboard.down('Escape');
  check(await wait_state(page, 'ended', 10000), `${tag}: Escape ends the card`);
  await page.keyboard.down('Escape');  // held: a repeat
  check(await state(page) === 'ended', `${tag}: Escape held does not open it again (state ${await state(page)})`);
  await page.keyboard.down('KeyS');  // held since it opened the card: a repeat
  check(await state(page) === 'ended', `${tag}: a key's repeat does not open it again (state ${await state(page)})`);
  await page.keyboard.up('KeyS');
  await page.keyboard.up('Escape');
  await page.keyboard.press('KeyS');
  check(['opening', 'running'].includes(await state(page)), `${tag}: a new press plays it again (state ${await state(page)})`);
  await page.waitForFunction(() => snowcardPage.state === 'running' && Module._snowcard_frames() >= 1 &&
    Module._snowcard_frames() < 1920, { timeout: 60000, polling: 100 });
  check(problems.length === 0, `${tag}: no console error, no request but the page: ${problems.slice(0, 3).join('; ')}`);
  await page.close();
}

// The browser takes the WebGL context away 3 s into the card (as when its GPU process restarts or
// a phone reclaims the memory of a tab) and, unless `restore` is false, gives it back a second
// later. Meanwhile the frames and the music go on; given back, the card shows every picture again
// within a second. Never given back, the card runs to its end and offers "Play again".
async function context_loss(browser, card, width, height, restore) {
  const tag = `${card.name} ${width}x${height} context ${restore ? 'lost and restored' : 'lost for good'}`;
  const size = [`${width}`, `${height}`];
  const { page, problems } = await open_page(browser, card, width, height);
  await page.goto(card.url);
  if (!check(await wait_state(page, 'ready', 60000), `${tag}: the first picture waits under the prompt`)) return;
  await page.mouse.click(width / 2, height / 2);
  await page.waitForFunction(() => Module._snowcard_frames() >= 180, { timeout: 60000, polling: 100 });
  const lost = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
    window.loseContext = gl && gl.getExtension('WEBGL_lose_context');
    if (!window.loseContext) return false;
    window.loseContext.loseContext();
    return gl.isContextLost();
  });
  if (!check(lost, `${tag}: the context is lost`)) return;
  const [frames_lost, pcm_lost] = await page.evaluate(() => [Module._snowcard_frames(), window.tappedBytes]);
  await animation_frames(page, 60);
  const [frames_on, pcm_on] = await page.evaluate(() => [Module._snowcard_frames(), window.tappedBytes]);
  check(frames_on >= frames_lost + 60 && pcm_on > pcm_lost && await state(page) === 'running',
    `${tag}: frames and music go on without it (${frames_on - frames_lost} frames, ${pcm_on - pcm_lost} bytes of PCM)`);
  if (restore) {
    const restored_at = Date.now();
    await page.evaluate(() => window.loseContext.restoreContext());
    // Within a second of the restore (30 frames at 60 Hz), with the music held so that the row stands.
    await animation_frames(page, 28);
    await page.evaluate(() => Module._snowcard_visible(0));
    await animation_frames(page, 2);
    const row_before = await row(page);
    const after_ms = Date.now() - restored_at;
    const shot = path.join(args.work, `${card.name}-${width}x${height}-restored.png`);
    await page.screenshot({ path: shot, type: 'png' });
    const row_after = await row(page);
    await page.evaluate(() => Module._snowcard_visible(1));
    const bg = run_check('background_check', [shot, args.background, ...size, '70']);
    check(bg.ok, `${tag}: 30 frames after the restore (${after_ms} ms here), the background is centred and exact where uncovered: ${bg.out.split('\n')[0]}`);
    const banner = run_check('banner_check', [shot, card.banner, ...size]);
    check(banner.ok, `${tag}: the banner is exact: ${banner.out.split('\n')[0]}`);
    const word = run_check('words_check', [shot, ...size, '96', row_before % 2 ? 'happy' : 'holidays', 'carried']);
    check(row_before === row_after && word.ok, `${tag}: the word of row ${row_before} is drawn: ${word.out.split('\n')[0]}`);
  }
  if (!check(await wait_state(page, 'ended', 240000), `${tag}: the card ends by itself`)) return;
  check(await frames(page) === 1920, `${tag}: after ${await frames(page)} frames (1920 expected)`);
  check(await page.evaluate(() => document.getElementById('prompt').innerText.trim()) === 'Play again',
    `${tag}: "Play again" is offered`);
  check(problems.length === 0, `${tag}: no console error, no request but the page: ${problems.slice(0, 3).join('; ')}`);
  await page.close();
}

async function without_webgl() {
  const browser = await browser_with(['--disable-3d-apis']);
  try {
    const { page, problems } = await open_page(browser, card_a, 800, 600);
    await page.goto(card_a.url);
    // The page says it while its script runs, before the program would start.
    await page.waitForFunction(() => document.getElementById('message').textContent !== '', { timeout: 60000 });
    const line = await page.evaluate(() => document.getElementById('message').innerText.trim());
    check(/WebGL/.test(line) && !line.includes('\n'), `without WebGL the page says so: "${line}"`);
    check(problems.length === 0, `without WebGL: no console error: ${problems.slice(0, 3).join('; ')}`);
  } finally { await browser.close(); }
}

// --only runs some groups of checks (while working on one): a, b, density, keys, context, no-webgl.
const only = args.only ? args.only.split(',') : null;
const wanted = (group) => !only || only.includes(group);
// A browser that cannot inflate the page (no DecompressionStream) says so in one line.
async function without_decompression(browser) {
  const { page, problems } = await open_page(browser, card_a, 800, 600);
  await page.evaluateOnNewDocument(() => { delete window.DecompressionStream; });
  await page.goto(card_a.url);
  await page.waitForFunction(() => document.getElementById('message').textContent !== '', { timeout: 60000 });
  const line = await page.evaluate(() => document.getElementById('message').innerText.trim());
  check(/newer browser/.test(line) && !line.includes('\n') && await state(page) === 'loading',
    `without DecompressionStream the page says so: "${line}"`);
  check(problems.length === 0, `without DecompressionStream: no console error: ${problems.slice(0, 3).join('; ')}`);
  await page.close();
}

const browser = await browser_with();
try {
  let first = true;
  for (const [w, h] of viewports) {
    if (wanted('a')) await viewport_run(browser, card_a, w, h, first);
    first = false;
  }
  if (wanted('b')) await viewport_run(browser, card_b, ...viewports[0], false);
  // A desktop at ratio 2 is the desktop of its CSS size.
  if (wanted('density')) await high_density_run(browser, card_a, 1366, 768, 2, { card: [1366, 768], scale: 2 });
  if (wanted('keys')) await key_start(browser, card_a, ...viewports[0]);
  if (wanted('no-webgl')) await without_decompression(browser);
  if (wanted('context')) {
    await context_loss(browser, card_a, ...viewports[0], true);
    await context_loss(browser, card_a, ...viewports[0], false);
  }
  if (args.bench) await empty_page_pacing(browser);
} finally { await browser.close(); }
if (wanted('no-webgl')) await without_webgl();
// Opened from folders holding nothing else, the pages asked for themselves (so the requests were
// seen) and for nothing else.
const asked = [...requested].sort();
const pages = [card_a.url, ...(wanted('b') ? [card_b.url] : [])].sort();
check(asked.length === pages.length && asked.every((u, i) => u === pages[i]),
  `the pages asked for themselves and nothing else: ${asked.join(', ')}`);
bench['page bytes'] = fs.statSync(args.page).size;
if (args.bench) fs.writeFileSync(args.bench, JSON.stringify(bench, null, 2) + '\n');
for (const [k, v] of Object.entries(bench)) console.log(`bench: ${k}: ${v}`);
console.log(`${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
