// The time from opening a card page from file:// until it shows "Open the card", in headless
// Chromium, for each page given, taken turn about so that outside load hits every page alike.
// Usage: node web_load.mjs <rounds> <page.html>...   (prints each page's times and their median)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const rounds = Number(process.argv[2]);
const pages = process.argv.slice(3);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'web-load-'));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true, pipe: true, defaultViewport: null,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', `--user-data-dir=${profile}`],
});
const times = pages.map(() => []);
try {
  for (let r = 0; r < rounds; r++) {
    for (let i = 0; i < pages.length; i++) {
      const page = await browser.newPage();
      await page.setViewport({ width: 1366, height: 768 });
      const start = Date.now();
      await page.goto(pathToFileURL(path.resolve(pages[i])).href);
      await page.waitForFunction(() => window.snowcardPage && snowcardPage.state === 'ready', { timeout: 60000, polling: 10 });
      times[i].push(Date.now() - start);
      await page.close();
    }
  }
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
pages.forEach((p, i) => {
  const sorted = [...times[i]].sort((a, b) => a - b);
  console.log(`${p}: ${fs.statSync(p).size} bytes, load to prompt median ${sorted[Math.floor(sorted.length / 2)]} ms (${times[i].join(' ')})`);
});
