// A card page's slot in headless Chromium (Debian's /usr/bin/chromium, driven by puppeteer-core):
// card A's page with card B's data written into its slot (snowcard_page_fill, the slot bytes from
// snowcard_embed --slot) opens and, once running, draws card B's banner exact, not card A's, over
// the background; the same page with its slot text damaged (one character changed, or the text
// cut short) opens as card A, its banner exact; and so does the page with a card in its slot that
// breaks a rule of the build step's (--crafted: the slot texts slot_seeds writes: a 2048 x 2048
// one-bit icon, a 16384 x 16384 one-bit banner, a 16384 x 4096 background, a word of 300,000
// letters), never left loading or failed. Each page is opened alone from a folder of its
// own, and any console error, uncaught exception or request for anything but the page fails.
// Usage: node slot_test.mjs --page A.html --slot-b B.slot --fill snowcard_page_fill --banner A.png
//        --banner-b B.png --background PNG --checks DIR --work DIR --crafted DIR
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { pathToFileURL } from 'node:url';
import { args, check, finish, launch_chromium, run_check } from './harness.mjs';

// The page with card B in its slot, as the tool writes it; and that page with its slot text
// changed by `damage`, written here.
const folder = fs.mkdtempSync(path.join(args.work, 'slot-'));
const filled = path.join(folder, 'filled.html');
execFileSync(args.fill, [args.page, args['slot-b'], filled]);
const filled_page = fs.readFileSync(filled, 'latin1');
const open_tag = '<script type="application/octet-stream" id="snowcard-slot">';
const text_at = filled_page.indexOf(open_tag) + open_tag.length;
const text_end = filled_page.indexOf('</script>', text_at);
const text = filled_page.slice(text_at, text_end);
function damaged(damage) { return filled_page.slice(0, text_at) + damage(text) + filled_page.slice(text_end); }

const cases = [
  { name: "card B's data", page: filled_page, banner: args['banner-b'], other: args.banner },
  { name: 'a character damaged', banner: args.banner, other: args['banner-b'],
    page: damaged((t) => `${t.slice(0, 1000)}*${t.slice(1001)}`) },
  { name: 'cut short', banner: args.banner, other: args['banner-b'], page: damaged((t) => t.slice(0, t.length - 4000)) },
];
for (const name of ['icon_2048_one_bit', 'banner_16384_one_bit', 'background_16384_by_4096', 'odd_word_300000']) {
  const crafted = fs.readFileSync(path.join(args.crafted, name), 'latin1');
  cases.push({ name: `refused: ${name}`, banner: args.banner, other: args['banner-b'], page: damaged(() => crafted) });
}
check(text.length > 4000 && /^[A-Za-z0-9+/]+=*$/.test(text),
  `the filled page's slot holds base64 text (${text.length} characters)`);

const browser = await launch_chromium();
// Where a card pixel is a CSS pixel, so that the native checkers read the shots as they are.
const [width, height] = [1920, 1080];
try {
  for (const [i, c] of cases.entries()) {
    const own = fs.mkdtempSync(path.join(folder, `page-${i}-`));
    const file = path.join(own, 'card.html');
    fs.writeFileSync(file, c.page, 'latin1');
    const url = pathToFileURL(file).href;
    const page = await browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    const problems = [];
    page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
    page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      if (r.url() === url || r.url().startsWith('data:')) { r.continue(); return; }
      problems.push(`request: ${r.url()}`);
      r.abort();
    });
    await page.goto(url);
    const ready = await page.waitForFunction(() => window.snowcardPage && snowcardPage.state === 'ready',
      { timeout: 60000, polling: 50 }).then(() => true, () => false);
    if (!check(ready, `${c.name}: the page opens to its prompt`)) { await page.close(); continue; }
    await page.mouse.click(Math.round(width * 0.3), Math.round(height * 0.8));
    await page.waitForFunction(() => Module._snowcard_frames() >= 200, { timeout: 120000, polling: 100 });
    const shot = path.join(folder, `page-${i}.png`);
    await page.screenshot({ path: shot, type: 'png' });
    const size = [`${width}`, `${height}`];
    const banner = run_check('banner_check', [shot, c.banner, ...size]);
    const other = run_check('banner_check', [shot, c.other, ...size]);
    check(banner.ok && !other.ok, `${c.name}: the card's banner ${path.basename(path.dirname(c.banner))} is drawn ` +
      `exact (${banner.out.split('\n')[0]}), the other not (${other.out.split('\n')[0]})`);
    const background = run_check('background_check', [shot, args.background, ...size, '70']);
    check(background.ok, `${c.name}: background centred and exact where uncovered: ${background.out.split('\n')[0]}`);
    check(problems.length === 0, `${c.name}: no console error, uncaught exception or request: ${problems.slice(0, 3).join('; ')}`);
    await page.close();
  }
} finally { await browser.close(); }
finish();
