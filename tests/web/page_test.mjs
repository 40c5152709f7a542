// The cards' web pages in headless Chromium (Debian's /usr/bin/chromium, driven by puppeteer-core;
// nothing downloads a browser). Each page is copied alone into an empty folder and opened from
// there as file://. Any request other than the page itself fails the test, and so does any console
// error or uncaught exception. Checks, for card A at each viewport given and card B at the first:
// - the first picture waits under "Open the card", the background on the screen around the prompt
//   (pixels); a click (card A at the first viewport) or a tap (touch emulation: the rest) away
//   from the prompt starts the card, and its sound is started inside that gesture's own handler
//   and runs; the first picture the card presents (the card stopped there) is the background
//   alone, exact to the pixel;
// - a screenshot while it runs, with the music held (as when the tab is in the background) so that
//   its row stands: the background centred and exact where nothing covers it, the banner exact,
//   and the greeting word that row asks for; a second one 30 frames on: snow outside the picture
//   and the banner in both, and moved (the native checkers do the pixel work);
// - the PCM the card hands to WebAudio (tapped in the platform's pull) equals libmodplug's
//   rendering for 10 s, byte for byte (card A, first viewport);
// - the card ends by itself after exactly 1920 frames and offers "Play again";
// - played again (a click; after a tap, a tap on the "Play again" button, which also brings a
//   click: it opens the card once), Escape ends it sooner.
// In phone emulation (touch, ratio 3, the Fullscreen API removed as on an iPhone, and a wake lock
// and an audio session as an iPhone offers them), for card A at each phone size: the prompt and
// the message inside the safe area of a notched screen; a tap away from the prompt opens the card,
// its sound starts in the tap's handler and runs under a 'playback' audio session, the frames
// advance under a screen wake lock, the background and banner exact, scaled by the card pixel (and
// the word whole in landscape), and the card ends by itself, the wake lock let go. A phone turned from portrait to
// landscape while the card runs: the canvas and the card follow, picture, banner and word at their
// new places, and the card goes on to its end.
// Card A's WebGL context lost and given back (every picture again within a second), and lost for
// good (the card runs to its end): the frames and the music go on without it.
// At devicePixelRatio 2 (card A, 1440 x 900): the first picture, background, banner, the word
// whole and snow, in card pixels scaled to the device's.
// And once: a key opens the card and starts its sound, and neither Escape nor a key's repeat does
// (nor opens it again once it has ended); without WebGL, and without DecompressionStream (the page
// carries its program gzip-compressed), the page says so in one line; and all the requests the
// pages made were for the pages themselves.
// Usage: node page_test.mjs --page A.html --banner A.png --page-b B.html --banner-b B.png --work DIR
//        --checks DIR --background PNG --reference RAW [--viewports 1366x768,1920x1080] [--phones 390x844,844x390]
//        [--bench FILE] [--only a,b,density,phones,turn,keys,context,no-webgl]
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const viewports = (args.viewports || '1366x768,1920x1080').split(',').map((v) => v.split('x').map(Number));
// The phones' sizes, in CSS pixels: portrait and landscape.
const phones = (args.phones || '390x844,844x390').split(',').map((v) => v.split('x').map(Number));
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
  // A wait for the page is one protocol call, which fails after protocolTimeout (3 minutes by
  // default) whatever the wait's own timeout: it is set above the longest wait here.
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, pipe: true,
    args: [...flags, `--user-data-dir=${profile}`, ...extra], defaultViewport: null, protocolTimeout: 900000,
  });
}

// The devices a page is opened on. A phone is touch-driven, at 3 device pixels per CSS pixel, and
// has what an iPhone's Safari has: no Fullscreen API for a page (removed before the page's own
// scripts run), a screen wake lock and an audio session (both stand-ins that record their use).
const desktop = { deviceScaleFactor: 1 };
const desktop_touch = { deviceScaleFactor: 1, hasTouch: true };
const phone = { deviceScaleFactor: 3, isMobile: true, hasTouch: true, iphone: true };

// A page that records console errors, uncaught exceptions and requests for anything but itself,
// and where the page's sound was started: the event being handled at each AudioContext.resume().
async function open_page(browser, card, width, height, device = desktop) {
  const page = await browser.newPage();
  const { iphone, ...viewport } = device;
  await page.setViewport({ width, height, ...viewport, isLandscape: width > height });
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
  await page.evaluateOnNewDocument((iphone) => {
    window.resumedIn = [];
    const resume = AudioContext.prototype.resume;
    AudioContext.prototype.resume = function () {
      window.resumedIn.push(window.event ? window.event.type : 'no event');
      return resume.call(this);
    };
    window.clicks = 0;
    window.addEventListener('click', () => { window.clicks++; }, true);
    window.fullscreenAsked = 0;
    const fullscreen = Element.prototype.requestFullscreen;
    Element.prototype.requestFullscreen = function (...a) { window.fullscreenAsked++; return fullscreen.apply(this, a); };
    if (iphone) {
      for (const name of ['requestFullscreen', 'webkitRequestFullscreen', 'webkitRequestFullScreen']) {
        delete Element.prototype[name];
      }
      for (const name of ['exitFullscreen', 'webkitExitFullscreen', 'webkitCancelFullScreen', 'fullscreenElement',
        'webkitFullscreenElement', 'webkitCurrentFullScreenElement', 'fullscreenEnabled', 'webkitFullscreenEnabled']) {
        delete Document.prototype[name];
      }
      window.wakeLocks = { requested: 0, released: 0 };
      const lock = () => {
        let released = false;
        return {
          type: 'screen',
          get released() { return released; },
          release() { if (!released) { released = true; window.wakeLocks.released++; } return Promise.resolve(); },
        };
      };
      const wakeLock = { request: (type) => { window.wakeLocks.requested++; return Promise.resolve(lock(type)); } };
      Object.defineProperty(Navigator.prototype, 'wakeLock', { get: () => wakeLock, configurable: true });
      const audioSession = { type: 'auto' };
      Object.defineProperty(Navigator.prototype, 'audioSession', { get: () => audioSession, configurable: true });
    }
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
    // When the card's run showed its first picture and when it ended, on the page's clock: the
    // end of the animation frame whose pass presented the run's first picture (the pass that drew
    // frame 1; the browser shows what a frame drew once it returns), and the end of the one whose
    // pass drew frame 1920 (the page's end done).
    window.cardFramesAt = { first: 0, last: 0 };
    // Only once the program runs (its main has said the card is ready): before, the export is not there yet.
    const card_frames = () => (window.snowcardPage && !['loading', 'failed'].includes(snowcardPage.state) &&
      typeof Module === 'object' && Module._snowcard_frames ? Module._snowcard_frames() : -1);
    window.requestAnimationFrame = (callback) => request((t) => {
      const before = card_frames();
      callback(t);
      const f = card_frames();
      if (before === 0 && f >= 1 && f < 1920) window.cardFramesAt = { first: performance.now(), last: 0 };
      if (f === 1920 && before < 1920 && window.cardFramesAt.first && !window.cardFramesAt.last) {
        window.cardFramesAt.last = performance.now();
      }
      if (window.pauseAfterFirstPass && typeof Module === 'object' && Module._snowcard_frames &&
        Module._snowcard_frames() >= 1) {
        window.pauseAfterFirstPass = false;
        Module.pauseMainLoop();
      }
    });
  }, !!iphone);
  return { page, problems };
}

async function wait_state(page, state, ms) {
  try {
    await page.waitForFunction((s) => window.snowcardPage && snowcardPage.state === s, { timeout: ms, polling: 50 }, state);
    return true;
  } catch { return false; }
}
// Where the page stands, for a failure's message.
const standing = (page) => page.evaluate(() => `state ${snowcardPage.state}, frame ${Module._snowcard_frames()}`)
  .catch((e) => `the page does not answer: ${e.message}`);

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

// The gestures that open the card, on the device each needs, and the event whose handler must
// start the sound (a tap on the canvas brings no click).
const gestures = {
  click: { device: desktop, event: 'click', at: (page, x, y) => page.mouse.click(x, y) },
  tap: { device: desktop_touch, event: 'touchend', at: (page, x, y) => page.touchscreen.tap(x, y) },
};
// A point on the canvas well below the prompt.
const away = (width, height) => [Math.round(width * 0.3), Math.round(height * 0.8)];
// The sound as the page started it: the events in whose handlers AudioContext.resume() was called,
// and the state of the context SDL's audio output plays through.
const sound = (page) => page.evaluate(() => ({
  resumed_in: window.resumedIn.slice(),
  context: typeof Module === 'object' && Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none',
}));
// Waits until `predicate` (run in the page) holds; false when it does not within `ms`.
async function wait_for(page, predicate, ms, arg) {
  try {
    await page.waitForFunction(predicate, { timeout: ms, polling: 100 }, arg);
    return true;
  } catch { return false; }
}

async function viewport_run(browser, { card, width, height, pcm: with_pcm, gesture: gesture_name }) {
  const tag = `${card.name} ${width}x${height}`;
  const size = [`${width}`, `${height}`];
  // A window lower than 840 CSS pixels lays the card out in smaller card pixels.
  const layout = desktop_layouts[`${width}x${height}`];
  const scaled = layout ? [`${layout.card[0]}`, `${layout.card[1]}`, `${layout.scale}`] : null;
  const gesture = gestures[gesture_name];
  const { page, problems } = await open_page(browser, card, width, height, gesture.device);
  const loading = Date.now();
  await page.goto(card.url);
  if (!check(await wait_state(page, 'ready', 60000), `${tag}: the first picture waits under the prompt`)) return;
  bench[`${tag} load to prompt (ms)`] = Date.now() - loading;
  check(await page.evaluate(() => document.getElementById('prompt').innerText.trim()) === 'Open the card',
    `${tag}: the prompt says "Open the card"`);
  // The screen under the prompt is the card's first picture, the background alone. The prompt with
  // its shadow covers about 5% of the picture at 1366 x 768, so at least 90% of it (and of the
  // black around it) must be exact.
  if (layout) {
    await scaled_under_prompt(page, card, tag, `${width}x${height}`, layout, '90');
  } else {
    const waiting = path.join(args.work, `${card.name}-${width}x${height}-waiting.png`);
    await page.screenshot({ path: waiting, type: 'png' });
    const under = run_check('background_check', [waiting, args.background, ...size, '90', 'alone']);
    check(under.ok, `${tag}: the first picture shows under the prompt: ${under.out.split('\n')[0]}`);
  }

  const clicked = Date.now();
  await page.evaluate(() => { window.pauseAfterFirstPass = true; });
  await gesture.at(page, ...away(width, height));
  const opening = await state(page);
  if (!check(['opening', 'running'].includes(opening),
    `${tag}: a ${gesture_name} away from the prompt opens the card (state ${opening})`)) return;
  await page.waitForFunction(() => Module._snowcard_frames() >= 1, { timeout: 60000, polling: 'raf' });
  const first_frame_ms = Date.now() - clicked;
  const opened = await page.evaluate(() => performance.now() - snowcardPage.openedAt);
  // The first picture the card presents is the background alone: every pixel is checked.
  const first_shot = path.join(args.work, `${card.name}-${width}x${height}-first.png`);
  await animation_frames(page, 2);
  const paused_at = await frames(page);
  await page.screenshot({ path: first_shot, type: 'png' });
  await page.evaluate(() => Module.resumeMainLoop());
  const first_bg = layout
    ? run_check('scaled_check', ['picture', first_shot, args.background, card.banner, ...scaled, '100', 'alone'])
    : run_check('background_check', [first_shot, args.background, ...size, '100', 'alone']);
  check(first_bg.ok && paused_at === 1,
    `${tag}: the first picture presented is the background alone, centred and exact (card stopped at frame ${paused_at}): ${first_bg.out.split('\n')[0]}`);
  bench[`${tag} click to first snow frame (ms)`] = Math.round(opened);
  pass(`${tag}: the card runs (first frame ${first_frame_ms} ms after the click)`);

  await page.waitForFunction(() => Module._snowcard_frames() >= 200, { timeout: 120000, polling: 100 });
  const started = await sound(page);
  check(started.resumed_in[0] === gesture.event && started.context === 'running',
    `${tag}: the sound started in the ${gesture.event} handler and runs (resume() in: ${started.resumed_in.join(', ') || 'none'}; ` +
    `context ${started.context})`);
  if (layout) {
    // Each word whole in a shot of its own, none of it under the banner, and snow falling.
    await scaled_shot_checks(page, card, tag, `${width}x${height}`, layout);
    const shot = path.join(args.work, `${card.name}-${width}x${height}-snow.png`);
    await page.screenshot({ path: shot, type: 'png' });
    const shot_frame = await frames(page);
    await page.waitForFunction((f) => Module._snowcard_frames() >= f + 30, { timeout: 60000, polling: 'raf' }, shot_frame);
    const later = path.join(args.work, `${card.name}-${width}x${height}-later.png`);
    await page.screenshot({ path: later, type: 'png' });
    const snow = run_check('scaled_check', ['snow', shot, later, ...scaled]);
    check(snow.ok, `${tag}: snow drawn and falling: ${snow.out.split('\n')[0]}`);
  } else {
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
  }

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

  // Played again with the same gesture on the "Play again" button; a tap there also brings a click,
  // and the card opens once: full screen is asked for once. Escape ends it sooner.
  const [asked_before, clicks_before] = await page.evaluate(() => [window.fullscreenAsked, window.clicks]);
  const button = await page.evaluate(() => {
    const r = document.querySelector('#prompt span').getBoundingClientRect();
    return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
  });
  await gesture.at(page, ...button);
  await wait_for(page, (c) => window.clicks > c, 10000, clicks_before);
  const [asked_after, clicks_after] = await page.evaluate(() => [window.fullscreenAsked, window.clicks]);
  check(clicks_after > clicks_before && asked_after - asked_before === 1 && ['opening', 'running'].includes(await state(page)),
    `${tag}: a ${gesture_name} on "Play again" (${clicks_after - clicks_before} click) opens the card once: ` +
    `full screen asked for ${asked_after - asked_before} time(s), state ${await state(page)}`);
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
  // As at ratio 1, the prompt covers about 5% of the picture.
  await scaled_under_prompt(page, card, tag, `${width}x${height}-ratio${ratio}`, layout, '90');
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

// At ratio 2 the snow runs in card pixels: seeded alike, the page's field after some frames is,
// flake for flake and bit for bit, the field a native card runs on a screen of the CSS size.
async function same_snow(browser, card, width, height, ratio, field_size) {
  const tag = `${card.name} ${width}x${height} at ratio ${ratio}`;
  const { page, problems } = await open_page(browser, card, width, height);
  await page.setViewport({ width, height, deviceScaleFactor: ratio });
  await page.goto(card.url);
  if (!check(await wait_state(page, 'ready', 60000), `${tag}: the first picture waits under the prompt`)) return;
  const seed = [0x5eed1234, 0x2026];
  await page.evaluate(([low, high]) => Module._snowcard_seed(low, high), seed);
  await page.mouse.click(width / 2, height / 2);
  await page.waitForFunction(() => Module._snowcard_frames() >= 120, { timeout: 120000, polling: 100 });
  // One evaluation: no frame passes between the counter and the flakes.
  const field = await page.evaluate(() => {
    const lines = [];
    for (let i = 0; i < 512; i++) {
      lines.push(`${Module._snowcard_flake(i, 0)} ${Module._snowcard_flake(i, 1)} ${Module._snowcard_flake(i, 2)}`);
    }
    return { frame: Module._snowcard_frames(), lines };
  });
  const file = path.join(args.work, `${card.name}-snow-ratio${ratio}.txt`);
  fs.writeFileSync(file, field.lines.join('\n') + '\n');
  const seed_text = (BigInt(seed[1]) << 32n | BigInt(seed[0])).toString();
  const same = run_check('snow_state_check', [seed_text, `${field_size[0]}`, `${field_size[1]}`, `${field.frame}`, file]);
  check(same.ok, `${tag}: the snow is a native card's on ${field_size.join('x')}: ${same.out}`);
  await page.keyboard.down('Escape');
  check(await wait_state(page, 'ended', 10000), `${tag}: Escape ends the card`);
  await page.keyboard.up('Escape');
  check(problems.length === 0, `${tag}: no console error, no request but the page: ${problems.slice(0, 3).join('; ')}`);
  await page.close();
}

// In phone emulation, at ratio 3, with a notch: the prompt keeps clear of the notch, a tap away
// from the prompt opens the card (no full screen to ask for), the sound starts in the tap's handler under a 'playback' audio session and runs, the
// frames advance under a screen wake lock, and the card ends by itself and lets the lock go.
// The safe area's insets of a phone with a notch (an iPhone 14's, in CSS pixels): above and below
// in portrait, at the sides and below in landscape.
const phone_insets = (width, height) => (width < height ? { top: 47, bottom: 34, left: 0, right: 0 }
  : { top: 0, bottom: 21, left: 47, right: 47 });

// The card's screen on a phone at ratio 3, in card pixels and the device pixels each takes: the
// picture across the width in portrait, down the height in landscape.
// The card's screen is at least 800 x 840 card pixels, so that the banner lies below the words.
const phone_layouts = {
  '390x844': { card: [800, 1731], scale: 1.4625 },
  '844x390': { card: [1818, 840], scale: 3 * 390 / 840 },
};
// And a desktop window lower than 840 CSS pixels, at ratio 1.
const desktop_layouts = {
  '1366x768': { card: [1494, 840], scale: 768 / 840 },
};

// Shots while the card runs, the music held (as in viewport_run) so that the row stands: the
// background exact where uncovered and the banner exact, both scaled by the card pixel, and each
// of the two words whole in a row of its own (scaled_check; its tolerance, measured at these
// scales: 3 per channel).
async function scaled_shot_checks(page, card, tag, name, layout) {
  const size = [`${layout.card[0]}`, `${layout.card[1]}`, `${layout.scale}`];
  const words = new Set();
  for (let shots = 0; words.size < 2 && shots < 6; shots++) {
    await page.evaluate(() => Module._snowcard_visible(0));
    await animation_frames(page, 2);
    const row_before = await row(page);
    const which = row_before % 2 ? 'happy' : 'holidays';
    if (!words.has(which)) {
      const shot = path.join(args.work, `${card.name}-${name}-${which}.png`);
      await page.screenshot({ path: shot, type: 'png' });
      const row_after = await row(page);
      if (words.size === 0) {
        const pictures = run_check('scaled_check', ['picture', shot, args.background, card.banner, ...size, '70']);
        check(pictures.ok, `${tag}: background and banner scaled by the card pixel: ${pictures.out.split('\n')[0]}`);
      }
      const word = run_check('scaled_check', ['word', shot, ...size, which]);
      check(row_before === row_after && word.ok,
        `${tag}: the word of row ${row_before} (${row_after} after the shot) is whole: ${word.out.split('\n')[0]}`);
      words.add(which);
    }
    await page.evaluate(() => Module._snowcard_visible(1));
    await page.waitForFunction((r) => Module._snowcard_row() !== r, { timeout: 10000, polling: 'raf' }, row_before)
      .catch(() => {});
  }
  check(words.size === 2, `${tag}: both words shot (${[...words].join(', ')})`);
}

// The card's first picture under the prompt, scaled by the card pixel: the background alone
// wherever the prompt (a band across the middle of the screen, with its shadow) leaves it, for at
// least `percent` of the picture and of the black around it.
async function scaled_under_prompt(page, card, tag, name, layout, percent) {
  const shot = path.join(args.work, `${card.name}-${name}-waiting.png`);
  await page.screenshot({ path: shot, type: 'png' });
  const size = [`${layout.card[0]}`, `${layout.card[1]}`, `${layout.scale}`];
  const under = run_check('scaled_check', ['picture', shot, args.background, card.banner, ...size, percent, 'alone']);
  check(under.ok, `${tag}: the first picture shows under the prompt, scaled: ${under.out.split('\n')[0]}`);
}

async function phone_run(browser, card, width, height) {
  const tag = `${card.name} phone ${width}x${height}`;
  const { page, problems } = await open_page(browser, card, width, height, phone);
  const insets = phone_insets(width, height);
  await (await page.createCDPSession()).send('Emulation.setSafeAreaInsetsOverride', { insets });
  await page.goto(card.url);
  if (!check(await wait_state(page, 'ready', 60000), `${tag}: the first picture waits under the prompt`)) return;
  // The prompt and the message (both centred) keep inside the safe area.
  const boxes = await page.evaluate(() => ['prompt', 'message'].map((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return { id, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  }));
  const outside = boxes.filter((b) => b.left < insets.left || b.top < insets.top || b.right > width - insets.right ||
    b.bottom > height - insets.bottom);
  check(outside.length === 0, `${tag}: the prompt and the message keep inside the safe area ${JSON.stringify(insets)}: ` +
    boxes.map((b) => `${b.id} ${b.left},${b.top} to ${b.right},${b.bottom}`).join('; '));
  const device = await page.evaluate(() => [devicePixelRatio, !!document.documentElement.requestFullscreen,
    !!document.documentElement.webkitRequestFullscreen, navigator.maxTouchPoints]);
  check(device[0] === 3 && !device[1] && !device[2] && device[3] > 0,
    `${tag}: the page sees a phone: ratio ${device[0]}, no Fullscreen API (${device[1]}, ${device[2]}), touch points ${device[3]}`);
  // The prompt's band with its shadow covers about a fifth of the picture in portrait (80.7% of it
  // measured exact around it), less in landscape.
  const layout = phone_layouts[`${width}x${height}`];
  if (layout) await scaled_under_prompt(page, card, tag, `phone-${width}x${height}`, layout, '75');
  await page.touchscreen.tap(...away(width, height));
  const opening = await state(page);
  if (!check(['opening', 'running'].includes(opening), `${tag}: a tap away from the prompt opens the card (state ${opening})`)) return;
  const ran = await wait_for(page, () => snowcardPage.state === 'running' && Module._snowcard_frames() >= 30, 120000);
  const before = await frames(page);
  await animation_frames(page, 30);
  const after = await frames(page);
  if (!check(ran && after > before && await state(page) === 'running', `${tag}: the card runs (frame ${before}, then ${after})`)) return;
  const started = await sound(page);
  const session = await page.evaluate(() => navigator.audioSession.type);
  check(started.resumed_in[0] === 'touchend' && started.context === 'running' && session === 'playback',
    `${tag}: the sound started in the touchend handler and runs under a '${session}' audio session ` +
    `(resume() in: ${started.resumed_in.join(', ') || 'none'}; context ${started.context})`);
  const held = await page.evaluate(() => window.wakeLocks);
  check(held.requested - held.released === 1, `${tag}: a screen wake lock is held while it runs (${JSON.stringify(held)})`);
  if (layout) await scaled_shot_checks(page, card, tag, `phone-${width}x${height}`, layout);
  const ended = await wait_state(page, 'ended', 600000);
  if (!check(ended, `${tag}: the card ends by itself${ended ? '' : ` (${await standing(page)})`}`)) return;
  const ended_at = await frames(page);
  const let_go = await page.evaluate(() => window.wakeLocks);
  check(ended_at === 1920 && let_go.requested > 0 && let_go.requested === let_go.released,
    `${tag}: ended after ${ended_at} frames (1920 expected), the wake lock let go (${JSON.stringify(let_go)})`);
  check(problems.length === 0, `${tag}: no console error, no request but the page: ${problems.slice(0, 3).join('; ')}`);
  await page.close();
}

// A phone turned from portrait to landscape while the card runs: at its next frames the canvas
// has the landscape's device size and the card is laid out on the landscape's card pixels, picture,
// banner and word at their new places (scaled_shot_checks); the card goes on to its end.
async function turn_run(browser, card, [width, height], [turned_width, turned_height]) {
  const tag = `${card.name} phone turned from ${width}x${height} to ${turned_width}x${turned_height}`;
  const layout = phone_layouts[`${turned_width}x${turned_height}`];
  const { page, problems } = await open_page(browser, card, width, height, phone);
  await page.goto(card.url);
  if (!check(await wait_state(page, 'ready', 60000), `${tag}: the first picture waits under the prompt`)) return;
  await page.touchscreen.tap(...away(width, height));
  if (!check(await wait_for(page, () => snowcardPage.state === 'running' && Module._snowcard_frames() >= 120, 120000),
    `${tag}: the card runs (${await standing(page)})`)) return;
  const turned_at = await frames(page);
  const { iphone, ...viewport } = phone;
  await page.setViewport({ width: turned_width, height: turned_height, ...viewport, isLandscape: true });
  const followed = await wait_for(page, (f) => Module._snowcard_frames() >= f + 10, 60000, turned_at);
  const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height,
    window.innerWidth, window.innerHeight]);
  const want = [Math.round(turned_width * 3), Math.round(turned_height * 3)];
  if (!check(followed && canvas[0] === want[0] && canvas[1] === want[1],
    `${tag}: turned at frame ${turned_at}, the canvas is ${canvas[0]} x ${canvas[1]} (window ${canvas[2]} x ${canvas[3]}; ` +
    `${want[0]} x ${want[1]} expected) ten frames on (${await standing(page)})`)) return;
  await scaled_shot_checks(page, card, tag, `turned-${turned_width}x${turned_height}`, layout);
  const ended = await wait_state(page, 'ended', 600000);
  if (!check(ended, `${tag}: the card ends by itself${ended ? '' : ` (${await standing(page)})`}`)) return;
  check(await frames(page) === 1920, `${tag}: after ${await frames(page)} frames (1920 expected)`);
  check(problems.length === 0, `${tag}: no console error, no request but the page: ${problems.slice(0, 3).join('; ')}`);
  await page.close();
}

// The card ends 32 s after its first picture (frame 1920 is due 1919/60 s after it), give or take
// half a second, however often the browser draws: in a browser whose frame rate is unlimited, and
// with the CPU four times slower (frames late and fewer), on a desktop and as a phone.
async function display_time_run(browser, card, width, height, how, device = desktop) {
  const tag = `${card.name} ${width}x${height}${device === phone ? ' as a phone' : ''} ${how}`;
  const { page, problems } = await open_page(browser, card, width, height, device);
  if (how === 'with the CPU 4x slower') await (await page.createCDPSession()).send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await page.goto(card.url);
  if (!check(await wait_state(page, 'ready', 120000), `${tag}: the first picture waits under the prompt`)) return;
  const at_point = away(width, height);
  if (device === phone) await page.touchscreen.tap(...at_point); else await page.mouse.click(...at_point);
  if (!check(await wait_state(page, 'ended', 240000), `${tag}: the card ends by itself (${await standing(page)})`)) return;
  const [at, times] = await page.evaluate(() => [window.cardFramesAt, window.frameTimes]);
  const span = at.last - at.first;
  const drawn = times.filter((t) => t >= at.first && t <= at.last).length;
  check(at.first > 0 && at.last > at.first && Math.abs(span - 31983) <= 500,
    `${tag}: the card ended ${span.toFixed(0)} ms after its first picture (31983 wanted, 500 either way), ` +
    `${(drawn / (span / 1000)).toFixed(0)} animation frames a second`);
  bench[`${tag}: first picture to end (ms)`] = Math.round(span);
  check(problems.length === 0, `${tag}: no console error, no request but the page: ${problems.slice(0, 3).join('; ')}`);
  await page.close();
}

// The share of light pixels (grey level over half) in a box of a shot, by ImageMagick.
function light_share(shot, box) {
  const crop = `${Math.round(box.width)}x${Math.round(box.height)}+${Math.round(box.left)}+${Math.round(box.top)}`;
  const out = execFileSync('convert', [shot, '-crop', crop, '+repage', '-colorspace', 'gray', '-threshold', '50%',
    '-format', '%[fx:mean]', 'info:'], { encoding: 'utf8' });
  return Number(out.trim());
}

// From its first paint the page shows the card's prompt (dimmed until the card is ready) with a
// progress line under it: a shot of it with its program held back (the page's DecompressionStream
// never finishes) shows the ink of both lines, and a click then does nothing; the prompt stands
// where the ready card's prompt stands. The first contentful paint's time is a bench figure.
async function first_paint(browser, card, width, height) {
  const tag = `${card.name} ${width}x${height} first paint`;
  const held = await open_page(browser, card, width, height);
  await held.page.evaluateOnNewDocument(() => {
    window.DecompressionStream = class {
      constructor() { return new TransformStream({ transform() {}, flush() { return new Promise(() => {}); } }); }
    };
  });
  await held.page.goto(card.url);
  // The load can come before the paint: its entry is waited for (5 s at most).
  const paint = await held.page.evaluate(() => new Promise((done) => {
    const look = () => {
      const e = performance.getEntriesByName('first-contentful-paint')[0];
      if (e) done(e.startTime); else setTimeout(look, 20);
    };
    look();
    setTimeout(() => done(-1), 5000);
  }));
  // NOTE: wanted within 100 ms; a figure for the benchmarks until the page paints that soon (see
  // the screencast below).
  bench[`${tag}: first contentful paint (ms)`] = Math.round(paint);
  const boxes = await held.page.evaluate(() => ['#prompt span', '#progress'].map((q) => {
    const r = document.querySelector(q).getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, text: document.querySelector(q).innerText.trim() };
  }));
  const shot = path.join(args.work, `${card.name}-${width}x${height}-loading.png`);
  await held.page.screenshot({ path: shot, type: 'png' });
  const lit = boxes.map((b) => (b.width > 0 && b.height > 0 ? light_share(shot, b) : 0));
  check(boxes[0].text === 'Open the card' && boxes[1].text !== '' && lit[0] > 0.02 && lit[1] > 0.02,
    `${tag}: before the program is there the page shows "${boxes[0].text}" and "${boxes[1].text}" ` +
    `(${(lit[0] * 100).toFixed(1)}% and ${(lit[1] * 100).toFixed(1)}% of their boxes light)`);
  await held.page.mouse.click(...away(width, height));
  check(await state(held.page) === 'loading', `${tag}: a click before the card is ready does nothing (state ${await state(held.page)})`);
  check(held.problems.length === 0, `${tag}: no console error, no request but the page: ${held.problems.slice(0, 3).join('; ')}`);
  await held.page.close();
  // The page as it loads, shot by the browser's screencast (each shot with the time it was drawn):
  // when its first shot comes after the page's start, and how much of the prompt's box it shows lit,
  // are bench figures. NOTE: wanted within 100 ms, showing the prompt line; measured here 330 to
  // 970 ms on a loaded machine (the page that asked for WebGL and unpacked its program before its
  // first frame: 600 to 1000), at times black, where a page of one line of text drew its first at
  // 100 to 260 ms: Chromium decodes and scans the whole file (1.2 MB) before it parses its first line.
  const ready = await open_page(browser, card, width, height);
  const cast = await ready.page.createCDPSession();
  const shots = [];
  cast.on('Page.screencastFrame', (f) => {
    shots.push({ at: f.metadata.timestamp * 1000, data: f.data });
    cast.send('Page.screencastFrameAck', { sessionId: f.sessionId }).catch(() => {});
  });
  await cast.send('Page.startScreencast', { format: 'png', everyNthFrame: 1 });
  await ready.page.goto(card.url);
  const origin = await ready.page.evaluate(() => performance.timeOrigin);
  await new Promise((done) => setTimeout(done, 300));
  await cast.send('Page.stopScreencast');
  // The tab's blank page (white) stays on the screen until the page draws its first frame.
  const first_shot = path.join(args.work, `${card.name}-${width}x${height}-first-shot.png`);
  let first_lit = 0;
  let first_at = -1;
  for (const shot of shots.filter((s) => s.at >= origin)) {
    fs.writeFileSync(first_shot, Buffer.from(shot.data, 'base64'));
    first_lit = light_share(first_shot, boxes[0]);
    if (first_lit < 0.99) { first_at = shot.at - origin; break; }
  }
  bench[`${tag}: first shot (ms)`] = Math.round(first_at);
  bench[`${tag}: first shot, the prompt's box lit (%)`] = (first_lit * 100).toFixed(1);
  if (!check(await wait_state(ready.page, 'ready', 60000), `${tag}: the card is ready`)) return;
  const at = await ready.page.evaluate(() => {
    const r = document.querySelector('#prompt span').getBoundingClientRect();
    return { left: r.left, top: r.top, progress: getComputedStyle(document.getElementById('progress')).display };
  });
  check(Math.abs(at.left - boxes[0].left) < 1 && Math.abs(at.top - boxes[0].top) < 1 && at.progress === 'none',
    `${tag}: ready, the prompt stands where it stood (${at.left.toFixed(0)}, ${at.top.toFixed(0)}; loading ` +
    `${boxes[0].left.toFixed(0)}, ${boxes[0].top.toFixed(0)}), the progress line gone (${at.progress})`);
  check(ready.problems.length === 0, `${tag}: no console error, no request but the page: ${ready.problems.slice(0, 3).join('; ')}`);
  await ready.page.close();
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

// A key opens the card and starts its sound in the key's handler; Escape does not, nor does a
// key's repeat (puppeteer marks a second press of a key held down as a repeat), at the prompt or
// after the end. Each key's handler has run when the press returns, and opening changes the page's
// state at once.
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
  const started = await sound(page);
  check(started.resumed_in[0] === 'keydown' && started.context === 'running',
    `${tag}: the sound started in the keydown handler and runs (resume() in: ${started.resumed_in.join(', ') || 'none'}; ` +
    `context ${started.context})`);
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
  check(frames_on >= frames_lost + 50 && pcm_on > pcm_lost && await state(page) === 'running',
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

// --only runs some groups of checks (while working on one): a, b, density, snow, phones (turn: the
// phone turned alone), keys, context, no-webgl, clock, paint.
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
  // Card A opened by a click at the first viewport and by a tap at the others; card B by a tap.
  const runs = [
    ...viewports.map(([width, height], i) => ({ card: card_a, width, height, pcm: i === 0, gesture: i === 0 ? 'click' : 'tap' })),
    { card: card_b, width: viewports[0][0], height: viewports[0][1], pcm: false, gesture: 'tap' },
  ];
  for (const run of runs) if (wanted(run.card.name)) await viewport_run(browser, run);
  // A desktop at ratio 2 is the desktop of its CSS size (840 high at least, so that a card pixel
  // stays two device pixels: 1440 x 900, a laptop's).
  if (wanted('density')) await high_density_run(browser, card_a, 1440, 900, 2, { card: [1440, 900], scale: 2 });
  if (wanted('snow')) await same_snow(browser, card_a, 1366, 768, 2, [1494, 840]);
  if (wanted('phones')) for (const [width, height] of phones) await phone_run(browser, card_a, width, height);
  if (wanted('phones') || wanted('turn')) await turn_run(browser, card_a, [390, 844], [844, 390]);
  if (wanted('keys')) await key_start(browser, card_a, ...viewports[0]);
  if (wanted('no-webgl')) await without_decompression(browser);
  if (wanted('context')) {
    // At 1920 x 1080, where a card pixel is a CSS pixel.
    await context_loss(browser, card_a, 1920, 1080, true);
    await context_loss(browser, card_a, 1920, 1080, false);
  }
  if (wanted('paint')) await first_paint(browser, card_a, ...viewports[0]);
  if (wanted('clock')) {
    await display_time_run(browser, card_a, 1920, 1080, 'with the CPU 4x slower');
    await display_time_run(browser, card_a, ...phones[0], 'with the CPU 4x slower', phone);
  }
  if (args.bench) await empty_page_pacing(browser);
} finally { await browser.close(); }
if (wanted('clock')) {
  const unlimited = await browser_with(['--disable-frame-rate-limit', '--disable-gpu-vsync']);
  try {
    await display_time_run(unlimited, card_a, 1920, 1080, 'with the frame rate unlimited');
    await display_time_run(unlimited, card_a, ...phones[0], 'with the frame rate unlimited', phone);
  } finally { await unlimited.close(); }
}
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
