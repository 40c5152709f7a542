// The card's web page in headless Chromium (Debian's /usr/bin/chromium, driven by puppeteer-core;
// nothing downloads a browser). The page is copied alone into an empty folder and opened from
// there as file://. Any request other than the page itself fails the test, and so does any console
// error or uncaught exception. Checks, at each viewport given:
// - the first picture waits under "Open the card"; a click starts the card;
// - a screenshot while it runs: the background centred and exact where nothing covers it, the
//   banner exact, flakes drawn, and the greeting word the music's row asks for (the native
//   checkers do the pixel work);
// - the PCM the card hands to WebAudio (tapped in the platform's pull) equals libmodplug's
//   rendering for 10 s, byte for byte (first viewport);
// - the card ends by itself after exactly 1920 frames and offers "Play again";
// - played again, Escape ends it sooner.
// And once: without WebGL the page says so in one line.
// Usage: node page_test.mjs --page P.html --work DIR --checks DIR --background PNG --banner PNG
//        --reference RAW [--viewports 1366x768,1920x1080] [--bench FILE]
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

// The page alone in a folder of its own.
const folder = fs.mkdtempSync(path.join(args.work, 'page-'));
const page_file = path.join(folder, path.basename(args.page));
fs.copyFileSync(args.page, page_file);
const url = pathToFileURL(page_file).href;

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
async function open_page(browser, width, height) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    const u = r.url();
    if (u === url || u.startsWith('data:')) { r.continue(); return; }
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

async function viewport_run(browser, width, height, first) {
  const tag = `${width}x${height}`;
  const { page, problems } = await open_page(browser, width, height);
  await page.goto(url);
  if (!check(await wait_state(page, 'ready', 60000), `${tag}: the first picture waits under the prompt`)) return;
  check(await page.evaluate(() => document.getElementById('prompt').innerText.trim()) === 'Open the card',
    `${tag}: the prompt says "Open the card"`);

  const clicked = Date.now();
  await page.mouse.click(width / 2, height / 2);
  await page.waitForFunction(() => Module._snowcard_frames() >= 1, { timeout: 60000, polling: 'raf' });
  const first_frame_ms = Date.now() - clicked;
  const opened = await page.evaluate(() => performance.now() - snowcardPage.openedAt);
  bench[`${tag} click to first snow frame (ms)`] = Math.round(opened);
  pass(`${tag}: the card runs (first frame ${first_frame_ms} ms after the click)`);

  await page.waitForFunction(() => Module._snowcard_frames() >= 200, { timeout: 120000, polling: 100 });
  // Shots until one falls between two equal reads of the music's row, so the word is known; on a
  // loaded machine a shot can take longer than the row holds, and then the word must be the one
  // of either row read.
  let rows = [];
  let shot = '';
  for (let attempt = 0; attempt < 8; attempt++) {
    const row_before = await row(page);
    shot = path.join(args.work, `${tag}-${attempt}.png`);
    await page.screenshot({ path: shot, type: 'png' });
    rows = [row_before, await row(page)];
    if (rows[0] === rows[1]) break;
  }
  const bg = run_check('background_check', [shot, args.background, `${width}`, `${height}`, '70']);
  check(bg.ok, `${tag}: background centred and exact where uncovered: ${bg.out.split('\n')[0]}`);
  const banner = run_check('banner_check', [shot, args.banner, `${width}`, `${height}`]);
  check(banner.ok, `${tag}: banner exact: ${banner.out.split('\n')[0]}`);
  const figures = /: ([\d.]+)% of \d+ pixels exact; outside: ([\d.]+)% of/.exec(bg.out);
  check(figures && (Number(figures[1]) < 100 || Number(figures[2]) < 100),
    `${tag}: flakes drawn (the background is not exact everywhere): ${figures ? figures[0] : bg.out}`);
  const happy = run_check('words_check', [shot, `${width}`, `${height}`, '96', 'happy', 'carried']);
  const holidays = run_check('words_check', [shot, `${width}`, `${height}`, '96', 'holidays', 'carried']);
  const shown = happy.ok && !holidays.ok ? 1 : holidays.ok && !happy.ok ? 0 : -1;
  check(shown >= 0 && rows.some((r) => r % 2 === shown),
    `${tag}: rows ${rows.join(' and ')} read around the shot, the word shown: ` +
    `${shown < 0 ? 'neither or both' : shown ? '" Happy"' : '"Holidays !!!"'} (${(shown ? happy : holidays).out.split('\n')[0]})`);

  if (!check(await wait_state(page, 'ended', 240000), `${tag}: the card ends by itself`)) return;
  check(await frames(page) === 1920, `${tag}: after ${await frames(page)} frames (1920 expected)`);
  check(await page.evaluate(() => document.getElementById('prompt').innerText.trim()) === 'Play again',
    `${tag}: "Play again" is offered`);
  const times = await page.evaluate(() => window.frameTimes);
  const d = intervals(times.slice(-1900));
  bench[`${tag} rAF interval p50/p95/p99 (ms)`] = [0.5, 0.95, 0.99].map((p) => percentile(d, p).toFixed(2)).join(' / ');

  if (first) {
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

async function without_webgl() {
  const browser = await browser_with(['--disable-3d-apis']);
  try {
    const { page, problems } = await open_page(browser, 800, 600);
    await page.goto(url);
    await new Promise((r) => setTimeout(r, 1500));
    const line = await page.evaluate(() => document.getElementById('message').innerText.trim());
    check(/WebGL/.test(line) && !line.includes('\n'), `without WebGL the page says so: "${line}"`);
    check(problems.length === 0, `without WebGL: no console error: ${problems.slice(0, 3).join('; ')}`);
  } finally { await browser.close(); }
}

const browser = await browser_with();
try {
  let first = true;
  for (const [w, h] of viewports) {
    await viewport_run(browser, w, h, first);
    first = false;
  }
  if (args.bench) await empty_page_pacing(browser);
} finally { await browser.close(); }
await without_webgl();
check(fs.readdirSync(folder).length === 1, `the page ran from a folder holding nothing else: ${fs.readdirSync(folder)}`);
bench['page bytes'] = fs.statSync(args.page).size;
if (args.bench) fs.writeFileSync(args.bench, JSON.stringify(bench, null, 2) + '\n');
for (const [k, v] of Object.entries(bench)) console.log(`bench: ${k}: ${v}`);
console.log(`${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
