// The card maker's answers in headless Chromium, for each maker page given (say, an older page
// beside a new one), taken turn about, on the desktop's CPU and throttled 4x (a mid-range phone):
// - keystroke to note: "Merry Christmas!" typed into the second line at 8 keys a second, each
//   key's time from its keydown to the next frame the page draws and to the words' answer in the
//   page, and the time from the last key to the last answer;
// - photo chosen to preview: a 4000 x 3000 JPEG chosen for the picture, the time until the
//   maker's answer for it stands in the page, and the longest task on the page's thread meanwhile.
// Usage: node web_maker.mjs <rounds> <maker.html>...   (prints the medians of each page and rate)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { make_photo } from './photo.mjs';

const rounds = Number(process.argv[2]);
const pages = process.argv.slice(3);
const rates = [1, 4];
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'web-maker-'));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true, pipe: true, defaultViewport: null, protocolTimeout: 900000,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', `--user-data-dir=${profile}`],
});
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
const results = {};  // page -> rate -> { frame: [], note: [], last: [], photo: [], longest: [] }

async function measure(file, rate, into) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1366, height: 768 });
  const cdp = await page.createCDPSession();
  await page.goto(pathToFileURL(path.resolve(file)).href);
  await page.waitForFunction(() => window.snowcardMaker && snowcardMaker.ready && snowcardMaker.busy === 0,
    { timeout: 300000, polling: 50 });
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => { for (const t of list.getEntries()) window.longTasks.push(t.duration); })
      .observe({ type: 'longtask' });
    window.keys = [];
    const even = document.getElementById('even');
    even.addEventListener('keydown', () => {
      const key = { at: performance.now(), frame: null, note: null };
      window.keys.push(key);
      requestAnimationFrame(() => { key.frame = performance.now() - key.at; });
    });
    const noted = () => {
      const now = performance.now();
      for (const key of window.keys) if (key.note === null) key.note = now - key.at;
    };
    const observer = new MutationObserver(noted);
    for (const id of ['words-notes', 'words-errors']) observer.observe(document.getElementById(id), { childList: true, subtree: true });
  });
  if (rate !== 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.click('#even', { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.waitForFunction(() => snowcardMaker.busy === 0, { timeout: 300000, polling: 20 });
  await page.evaluate(() => { window.keys.length = 0; });
  for (const key of 'Merry Christmas!') {
    await page.keyboard.type(key);
    await new Promise((r) => setTimeout(r, 125));
  }
  const typed_at = await page.evaluate(() => window.keys[window.keys.length - 1].at);
  await page.waitForFunction(() => snowcardMaker.busy === 0 && window.keys.every((k) => k.note !== null && k.frame !== null),
    { timeout: 300000, polling: 20 });
  const keys = await page.evaluate(() => window.keys);
  into.frame.push(median(keys.map((k) => k.frame)));
  into.note.push(median(keys.map((k) => k.note)));
  into.last.push(keys[keys.length - 1].at + keys[keys.length - 1].note - typed_at);

  // The photo is made unthrottled (it is the test's, not the page's work), then chosen throttled.
  if (rate !== 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await page.evaluate(make_photo);
  if (rate !== 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  const before = await page.evaluate(() => {
    window.longTasks.length = 0;
    window.photoAt = performance.now();
    const data = new DataTransfer();
    data.items.add(window.photo);
    const input = document.getElementById('picture-file');
    input.files = data.files;
    input.dispatchEvent(new Event('change'));
    return snowcardMaker.answers;
  });
  await page.waitForFunction((n) => snowcardMaker.answers > n && snowcardMaker.busy === 0, { timeout: 600000, polling: 20 }, before);
  const [photo, longest] = await page.evaluate(() => [performance.now() - window.photoAt, Math.max(0, ...window.longTasks)]);
  into.photo.push(photo);
  into.longest.push(longest);
  await page.close();
}

try {
  for (let r = 0; r < rounds; r++) {
    for (const rate of rates) {
      for (const file of pages) {
        results[file] ??= {};
        results[file][rate] ??= { frame: [], note: [], last: [], photo: [], longest: [] };
        await measure(file, rate, results[file][rate]);
      }
    }
  }
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
for (const file of pages) {
  for (const rate of rates) {
    const m = results[file][rate];
    const ms = (a) => `${median(a).toFixed(0)} ms`;
    console.log(`${file}, CPU ${rate === 1 ? 'as is' : `throttled ${rate}x`} (medians of ${m.note.length}): ` +
      `key to frame ${ms(m.frame)}, key to note ${ms(m.note)}, last key to last note ${ms(m.last)}; ` +
      `photo chosen to preview ${ms(m.photo)}, longest task meanwhile ${ms(m.longest)}`);
  }
}
