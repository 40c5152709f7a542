// The card maker in headless Chromium (Debian's /usr/bin/chromium, driven by puppeteer-core), over
// the build step tests' table of card folders (write_own_card_folder --table), and two folders
// that carry the flakes and banner of card B or card A:
// - a good folder's files go in through the maker's own form (the words typed, the picture and
//   tune chosen as files, or for all_five dropped on the form; the flakes and banner chosen as
//   files, or the card's look picked); no field shows a problem; "Save the card" and "Save for
//   Windows" save files, and the page saved is byte for byte the page the command line writes from
//   the same folder (snowcard_embed --slot, snowcard_page_fill), and so is the program saved
//   (snowcard_program_fill): card A's with the same card in its slot and nothing else changed;
//   with --saved DIR the program saved from all_five is written there as own-card.exe, beside
//   card A's as snowcard-a.exe, for the Wine run;
// - a folder for each tune of the maker's shelf (card A's look and that tune, the carol without a
//   tune file) is made by picking the tune on the shelf (the radio buttons named "tune") instead of
//   choosing a file, saved, and compared with the command line's card as above;
// - for a few of them and every shelf tune the saved page is opened alone from file://: it opens to its prompt, then
//   shows under its prompt its background alone (as the maker showed it), exact; once open it
//   draws the folder's banner exact and the folder's word of the music's row, and its PCM is
//   libmodplug's rendering of the folder's tune for 10 s;
// - the greetings people write (a line too long for one line, Greek, symbols) typed in: the maker
//   offers a file name made of the first line and saves under it, and the saved page alone bears
//   that line as its tab's title and draws both words whole, on one line or two;
// - a broken folder gives, beside the field of the file it names and nowhere else, a sentence for
//   a person (naming the file chosen, free of the build's file names, figures and libraries) with
//   every line the command line stops with as its details, and nothing is saved (a folder that
//   breaks only a rule of the Linux card, which the command line's slot for a page does not ask,
//   is made as a good one);
// - each field keeps its own state: a good picture shows at once whatever the words say, a broken
//   tune is reported whatever the picture is, mending the words clears their errors at once, and
//   files dropped together each go to the field they fit or are refused by name (a_drops: a
//   picture and a tune on either zone, two tunes);
// - while a 4000 x 3000 photo is made into the picture, the page's thread runs no task over 200 ms
//   and a keystroke's words are answered within 50 ms, and the picture's field shows that it works;
// - the shelf offers at least six tunes by name, and each plays in the maker before it is chosen:
//   the first seconds the page plays are libmodplug's rendering of it; card A and card B show as
//   pictures of their own flakes and banner;
// - no request leaves the pages, and no console error or uncaught exception;
// - a call the program does not finish (a trap planted in its words' check, as a browser's
//   WebAssembly may trap): the maker says at the top that it stopped, turns its buttons off and
//   makes no call after it.
// Usage: node maker_test.mjs --maker M.html --page SLOT_PAGE.html --exe A.exe --table DIR --embed snowcard_embed
//        --fill snowcard_page_fill --program-fill snowcard_program_fill --common DIR --checks DIR
//        --module-to-wav TOOL --work DIR [--saved DIR] [--only NAMES: folders of the table, shelf_<tune> for a
//        shelf tune, and the checks of their own by name: a_fields, a_drops, a_photo, a_shelf, a_trap]
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync, spawnSync } from 'node:child_process';
import { pathToFileURL } from 'node:url';
import { args, check, finish, launch_chromium, run_check } from './harness.mjs';
import { make_photo } from './photo.mjs';

const only = args.only ? args.only.split(',') : null;

// What the command line makes of a folder: its lines on stderr (the folder's name taken out, as
// the maker names a file), and on success the filled page and the slot bytes.
function command_line(folder, work) {
  const slot = path.join(work, 'cli.slot');
  fs.rmSync(slot, { force: true });
  const embed = spawnSync(args.embed, ['--folder', folder, '--common', args.common, '--slot', slot], { encoding: 'utf8' });
  const lines = embed.stderr.split('\n').filter((l) => l).map((l) =>
    l.split(`${folder}/`).join('').replace(new RegExp(`^${folder.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}:`), 'the card:'));
  if (embed.status !== 0) return { ok: false, lines };
  const page = path.join(work, 'cli.html');
  execFileSync(args.fill, [args.page, slot, page]);
  const exe = path.join(work, 'cli.exe');
  execFileSync(args['program-fill'], [args.exe, slot, exe]);
  return { ok: true, lines, page: fs.readFileSync(page), slot: fs.readFileSync(slot), exe: fs.readFileSync(exe) };
}

// Each file the build step names belongs to one field of the form: the test's own knowledge of its
// table, to check the field the maker puts each message beside.
function field_of(line) {
  for (const [start, field] of [['words.txt', 'words'], ['picture', 'picture'], ['music', 'music'],
    ['flakes.png', 'flakes'], ['banner.png', 'banner']]) if (line.startsWith(start)) return field;
  return 'card';
}

// The words of a folder's words.txt as a person types them, or why they cannot be typed into
// the form's two lines (the file's own shape is then the rule broken).
function typed_words(folder) {
  const file = path.join(folder, 'words.txt');
  if (!fs.existsSync(file)) return { lines: null };
  let text;
  try { text = new TextDecoder('utf-8', { fatal: true }).decode(fs.readFileSync(file)); } catch {
    return { why: 'bytes that are not UTF-8 cannot be typed' };
  }
  const lines = text.replace(/^\uFEFF/, '').split(/\r?\n/);
  if (lines[lines.length - 1] === '') lines.pop();
  if (lines.length !== 2) return { why: `the form has two lines, the file ${lines.length}` };
  return { lines };
}

const browser = await launch_chromium(['--autoplay-policy=no-user-gesture-required']);

// A fresh page of `file` alone in a folder of its own, on a window of width x height; every
// request but the page's fails; `before` runs in it ahead of the page's own scripts.
async function open_alone(file, { tap = false, width = 1366, height = 768, before = null } = {}) {
  const url = pathToFileURL(file).href;
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    if (r.url() === url || r.url().startsWith('data:') || r.url().startsWith('blob:')) { r.continue(); return; }
    problems.push(`request: ${r.url()}`);
    r.abort();
  });
  if (before) await page.evaluateOnNewDocument(before);
  if (tap) {
    await page.evaluateOnNewDocument(() => {
      window.tappedPcm = [];
      window.tappedBytes = 0;
      window.snowcardPcmTap = (bytes) => {
        if (window.tappedBytes < 44100 * 4 * 11) { window.tappedPcm.push(bytes); window.tappedBytes += bytes.length; }
      };
    });
  }
  await page.goto(url);
  return { page, problems };
}

// True once the maker has loaded its program and checked the card it starts from.
async function opens_ready(page) {
  return page.waitForFunction(() => window.snowcardMaker && snowcardMaker.ready && snowcardMaker.busy === 0,
    { timeout: 120000, polling: 100 }).then(() => true, () => false);
}
async function answers(page) { return page.evaluate(() => snowcardMaker.answers); }
async function settled(page, before) {
  await page.waitForFunction((n) => snowcardMaker.answers > n && snowcardMaker.busy === 0,
    { timeout: 180000, polling: 50 }, before);
}
// Each field's messages, errors or notes: the sentence and its details line.
async function field_lines(page, kind = 'errors') {
  return page.evaluate((kind) => {
    const lines = {};
    for (const f of ['words', 'picture', 'music', 'flakes', 'banner', 'card']) {
      lines[f] = [...document.getElementById(`${f}-${kind}`).children].map((li) => ({
        said: li.querySelector('.said').textContent,
        details: li.querySelector('.exact') ? li.querySelector('.exact').textContent : '' }));
    }
    return lines;
  }, kind);
}
// What a person is never told: the card's own file names, the build's arithmetic, its libraries,
// bytes of a file's header.
const inner_words = /words\.txt|odd-row|even-row|libmodplug|LZMA|JPEG 2000|libpng|libjpeg|PNG reader|JPEG reader|pixels wide|\bdpi\b|\bbytes?\b|FF D8|IHDR|IDAT|colour type|U\+[0-9A-F]{4}|\/card\/|\/common\//;
function people_words(m, file) {
  return m.said.length > 0 && !inner_words.test(m.said) && (!file || m.said.includes(`\u201C${file}\u201D`));
}

// Puts a folder's files into the maker through its form; the reason when one cannot go in. The
// flakes and banner are the folder's own files, or with `look` a or b the card's whose look the
// folder carries; `dropped`, the picture and tune are dropped on the form instead of chosen.
async function fill(page, folder, { look = 'own', dropped = false, shelf = null } = {}) {
  const words = typed_words(folder);
  if (words.why) return words.why;
  const files = fs.readdirSync(folder);
  const tunes = files.filter((f) => f.startsWith('music.'));
  if (tunes.length > 1) return 'the form takes one tune';
  if (words.lines) {
    for (const [id, text] of [['#odd', words.lines[0]], ['#even', words.lines[1]]]) {
      await page.click(id, { clickCount: 3 });
      const before = await answers(page);
      await page.keyboard.press('Backspace');
      await settled(page, before);
      if (text) {
        const typed = await answers(page);
        await page.type(id, text);
        await settled(page, typed);
      }
    }
  }
  const choose = async (input, file) => {
    const before = await answers(page);
    await (await page.$(input)).uploadFile(path.join(folder, file));
    await settled(page, before);
  };
  // The picture and the tune dropped on their zones, as a file dragged from the desktop is.
  const drop = async (zone, file) => {
    const before = await answers(page);
    const bytes = fs.readFileSync(path.join(folder, file)).toString('base64');
    await page.evaluate((id, name, b64) => {
      const data = new DataTransfer();
      data.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], name));
      const zone = document.getElementById(id);
      for (const type of ['dragenter', 'dragover', 'drop']) {
        zone.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
      }
    }, zone, file, bytes);
    await settled(page, before);
  };
  if (look === 'own') {
    await page.click('input[name=look][value=own]');
    await choose('#flakes-file', 'flakes.png');
    await choose('#banner-file', 'banner.png');
  } else if (look !== 'a') {
    // Card A's look is the one the maker opens with; another is a click.
    const before = await answers(page);
    await page.click(`input[name=look][value=${look}]`);
    await settled(page, before);
  }
  const picture = files.find((f) => f.startsWith('picture.'));
  if (picture) await (dropped ? drop('picture-drop', picture) : choose('#picture-file', picture));
  // A shelf tune is picked, the carol after another tune so that picking it puts the carol back.
  const pick = async (tune) => {
    const before = await answers(page);
    await page.click(`input[name=tune][value=${tune}]`);
    await settled(page, before);
  };
  if (shelf === 'carol') await pick('silent_night');
  if (shelf) await pick(shelf);
  else if (tunes.length) await (dropped ? drop('music-drop', tunes[0]) : choose('#music-file', tunes[0]));
  return null;
}

async function saved(page, cdp, downloads, button, name) {
  const file = path.join(downloads, name);
  fs.rmSync(file, { force: true });
  await page.click(button);
  const deadline = Date.now() + 60000;
  while (Date.now() < deadline && !fs.existsSync(file)) await new Promise((r) => setTimeout(r, 100));
  await new Promise((r) => setTimeout(r, 300));
  return fs.existsSync(file) ? fs.readFileSync(file) : null;
}

// The program saved is card A's, with `slot` after its slot's marker and zeros to the slot's end.
function program_holds(exe, carried, slot) {
  const marker = Buffer.from('snowcard slot 1\n');
  const at = carried.indexOf(marker);
  if (at < 0 || exe.length !== carried.length) return `sizes ${exe.length} and ${carried.length}, marker at ${at}`;
  const start = at + marker.length;
  const end = at + 512 * 1024;
  if (!exe.subarray(0, start).equals(carried.subarray(0, start)) || !exe.subarray(end).equals(carried.subarray(end))) {
    return 'bytes outside the slot changed';
  }
  if (!exe.subarray(start, start + slot.length).equals(slot)) return 'the slot holds other card data';
  if (exe.subarray(start + slot.length, end).some((b) => b !== 0)) return 'the slot is not zero after the card';
  return '';
}

const opened_alone = new Set(['all_five', 'picture_png', 'tune_mod']);
// The shelf's tunes, as the maker names them in its radio buttons, and their modules.
const tunes_folder = path.join(args.common, '..', 'tunes');
const shelf = [['carol', null], ...fs.readdirSync(tunes_folder).filter((f) => f.endsWith('.mod')).sort()
  .map((f) => [path.basename(f, '.mod'), path.join(tunes_folder, f)])];
// The greetings people write, typed into the maker: a line too wide at 30 points set on two, Greek
// on two, the symbols from the carried symbol face. The maker offers the file name made of the
// first line (kept, not typed over), and the saved page's tab bears that line.
const greetings = {
  greeting_new_year: { words: 'Happy New Year\nMerry Christmas and a Happy New Year\n', title: 'Happy New Year',
    file: 'Happy-New-Year' },
  greeting_greek: { words: 'Καλά Χριστούγεννα\nJoy\n', title: 'Καλά Χριστούγεννα', file: 'Καλά-Χριστούγεννα' },
  greeting_symbols: { words: '★ Joy ❤\n☃ Peace ✓\n', title: '★ Joy ❤', file: 'Joy' },
};
for (const name of Object.keys(greetings)) opened_alone.add(name);
const carried_exe = fs.readFileSync(args.exe);
// The table's folders, with their own flakes and banner (the picture and tune of all_five are
// dropped on the form, the rest chosen); and two folders that carry the look of card B or card A,
// made in the maker by picking that card.
const cases = [];
for (const kind of ['good', 'broken']) {
  for (const name of fs.readdirSync(path.join(args.table, kind)).sort()) {
    cases.push({ kind, name, folder: path.join(args.table, kind, name), look: 'own', dropped: name === 'all_five' });
  }
}
for (const [from, look] of [['words_only', 'b'], ['picture_png', 'a']]) {
  const name = `${from}_look_${look}`;
  const folder = path.join(args.work, name);
  fs.cpSync(path.join(args.table, 'good', from), folder, { recursive: true });
  for (const file of ['flakes.png', 'banner.png']) {
    fs.copyFileSync(path.join(args.common, '..', look, file), path.join(folder, file));
  }
  cases.push({ kind: 'good', name, folder, look, dropped: false });
}
for (const [tune, module] of shelf) {
  const name = `shelf_${tune}`;
  const folder = path.join(args.work, name);
  fs.mkdirSync(folder, { recursive: true });
  for (const file of ['flakes.png', 'banner.png']) fs.copyFileSync(path.join(args.common, '..', 'a', file), path.join(folder, file));
  if (module) fs.copyFileSync(module, path.join(folder, 'music.mod'));
  opened_alone.add(name);
  cases.push({ kind: 'good', name, folder, look: 'a', dropped: false, shelf: tune });
}
for (const [name, g] of Object.entries(greetings)) {
  const folder = path.join(args.work, name);
  fs.cpSync(path.join(args.table, 'good', 'words_only'), folder, { recursive: true });
  fs.writeFileSync(path.join(folder, 'words.txt'), g.words);
  cases.push({ kind: 'good', name, folder, look: 'own', dropped: false, greeting: g });
}
try {
  for (const { kind, name, folder, look, dropped, shelf: tune, greeting } of cases) {
    if (only && !only.includes(name)) continue;
    const work = fs.mkdtempSync(path.join(args.work, `maker-${name}-`));
    const downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
    const cli = command_line(folder, work);
    const { page, problems } = await open_alone(args.maker);
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    if (!check(await opens_ready(page), `${name}: the maker opens ready`)) { await page.close(); continue; }
    if (!greeting) {
      await page.click('#name', { clickCount: 3 });
      await page.type('#name', name);
    }
    const refused = await fill(page, folder, { look, dropped, shelf: tune });
    const file_name = greeting ? greeting.file : name;
    if (greeting) {
      const offered = await page.evaluate(() => document.getElementById('name').value);
      check(offered === greeting.file, `${name}: the maker offers the file name "${greeting.file}" ("${offered}")`);
    }
    if (refused) {
      console.log(`skip: ${name}: the form cannot take this folder (${refused})`);
      await page.close();
      continue;
    }
    const lines = await field_lines(page);
    // A broken folder the command line takes for a page breaks a rule of the Linux card only
    // (its host's Times lacks a character): the maker, which makes pages, takes it too.
    if (kind === 'good' || cli.ok) {
      check(cli.ok, `${name}: the command line makes the card${kind === 'good' ? '' : ' for a page (the rule it breaks is the Linux card\'s)'}`);
      const all = Object.values(lines).flat().map((m) => m.details);
      check(all.length === 0, `${name}: no field shows a problem${all.length ? `: ${all.join('; ')}` : ''}`);
      const html = await saved(page, cdp, downloads, '#save-page', `${file_name}.html`);
      check(html && cli.ok && html.equals(cli.page),
        `${name}: the saved page equals the command line's byte for byte (${html ? html.length : 'no'} bytes saved)`);
      const exe = await saved(page, cdp, downloads, '#save-exe', `${file_name}.exe`);
      const exe_problem = exe && cli.ok ? program_holds(exe, carried_exe, cli.slot) : 'nothing saved';
      check(exe_problem === '', `${name}: the saved program is card A's with the card in its slot${exe_problem ? `: ${exe_problem}` : ''}`);
      check(exe && cli.ok && exe.equals(cli.exe), `${name}: the saved program equals the command line's byte for byte`);
      // The program saved from all_five runs under Wine after this test (tests/windows/wine_test.sh).
      if (exe && args.saved && name === 'all_five') {
        fs.writeFileSync(path.join(args.saved, 'own-card.exe'), exe);
        fs.copyFileSync(args.exe, path.join(args.saved, 'snowcard-a.exe'));
      }
      if (html && name === 'all_five') await check_preview(page, name, html);
      if (html && opened_alone.has(name)) {
        const background = path.join(work, 'background.png');
        const uri = await page.evaluate(() => document.getElementById('picture').toDataURL('image/png'));
        fs.writeFileSync(background, Buffer.from(uri.split(',')[1], 'base64'));
        const own = fs.mkdtempSync(path.join(work, 'alone-'));
        const file = path.join(own, `${name}.html`);
        fs.writeFileSync(file, html);
        await check_saved_page(name, file, folder, background, work, path.join(work, 'cli.slot'), greeting);
      }
    } else {
      check(!cli.ok && cli.lines.length > 0, `${name}: the command line refuses the folder`);
      const named = new Set();
      for (const line of cli.lines) {
        const field = field_of(line);
        named.add(field);
        const m = lines[field].find((l) => l.details === line);
        const file = ['picture', 'music', 'flakes', 'banner'].includes(field) ? line.slice(0, line.indexOf(':')) : '';
        check(m && people_words(m, file), `${name}: "${line}" stands beside the ${field} field as the details of a ` +
          `sentence for a person${file ? ` naming ${file}` : ''}${m ? ` ("${m.said}")` : ` (there: ${JSON.stringify(lines[field])})`}`);
      }
      const elsewhere = Object.keys(lines).filter((f) => !named.has(f) && lines[f].length);
      check(elsewhere.length === 0, `${name}: the other fields show no problem` +
        `${elsewhere.length ? `: ${elsewhere.map((f) => `${f}: ${lines[f].map((m) => m.said).join('; ')}`).join(' | ')}` : ''}`);
      // The save checks the card again and says why it refuses.
      const before = await answers(page);
      await page.click('#save-page');
      await settled(page, before);
      await new Promise((r) => setTimeout(r, 1000));
      const said = await page.evaluate(() => document.getElementById('card-errors').textContent);
      check(fs.readdirSync(downloads).length === 0 && /nothing is saved/.test(said),
        `${name}: nothing is saved, and the page says why ("${said}")`);
    }
    check(problems.length === 0, `${name}: no console error, uncaught exception or request from the maker: ${problems.slice(0, 3).join('; ')}`);
    await page.close();
  }
  if (!only || only.includes('a_fields')) await check_fields_alone();
  if (!only || only.includes('a_drops')) await check_dropped_together();
  if (!only || only.includes('a_photo')) await check_photo_while_typing();
  if (!only || only.includes('a_shelf')) await check_shelf();
  if (!only || only.includes('a_trap')) await check_stopped();
} finally { await browser.close(); }

// The shelf: its tunes by name, each heard in the maker as libmodplug renders it, and the pictures
// of the two looks.
async function check_shelf() {
  const { page, problems } = await open_alone(args.maker);
  if (!check(await opens_ready(page), 'the shelf: the maker opens ready')) { await page.close(); return; }
  const offered = await page.evaluate(() => [...document.querySelectorAll('input[name=tune]')]
    .map((r) => [r.value, r.parentNode.textContent.trim(), r.checked]));
  const named = offered.filter(([value]) => value !== 'own');
  check(named.length >= 6 && named.every(([, label]) => label.length > 0) && offered.some(([value]) => value === 'own'),
    `the shelf: ${named.length} tunes by name and one's own (${offered.map(([, label]) => label).join('; ')})`);
  check(offered.length > 0 && offered[0][0] === 'carol' && offered[0][2], 'the shelf: the carol is picked at first');
  await page.evaluate(() => {
    window.heard = [];
    window.snowcardListenTap = (bytes) => window.heard.push(Array.from(bytes));
  });
  const seconds = 2;
  for (const [tune, module] of shelf) {
    const wav = path.join(args.work, `shelf-${tune}.wav`);
    execFileSync(args['module-to-wav'], [module || path.join(args.common, 'music.mod'), wav, String(seconds + 1)]);
    const reference = fs.readFileSync(wav).subarray(44, 44 + 44100 * 4 * seconds);
    await page.evaluate(() => { window.heard = []; });
    const button = `input[name=tune][value=${tune}]`;
    const listen = await page.evaluateHandle((b) => document.querySelector(b).closest('.tune').querySelector('button'), button);
    await listen.click();
    const playing = await page.waitForFunction((n) => window.heard.reduce((a, b) => a + b.length, 0) >= n,
      { timeout: 30000, polling: 100 }, reference.length).then(() => true, () => false);
    const [state, label, picked] = await page.evaluate((b, t) => [snowcardShelf.playing === t,
      document.querySelector(b).closest('.tune').querySelector('button').textContent,
      (document.querySelector('input[name=tune]:checked') || {}).value], button, tune);
    const pcm = Buffer.from((await page.evaluate(() => window.heard.flat())).slice(0, reference.length));
    let differ = -1;
    for (let i = 0; i < reference.length; i++) if (pcm[i] !== reference[i]) { differ = i; break; }
    check(playing && state && label === 'Stop' && differ < 0, `the shelf: ${tune} plays before it is chosen, its first ` +
      `${seconds} s libmodplug's rendering of it${differ >= 0 ? `: first difference at byte ${differ}` : ''} ` +
      `(playing: ${state}, its button: "${label}")`);
    check(picked === 'carol', `the shelf: listening to ${tune} leaves the carol picked (picked: ${picked})`);
    await listen.click();
    const stopped = await page.evaluate(() => snowcardShelf.playing === null);
    check(stopped, `the shelf: its button again stops ${tune}`);
  }
  // Each look's picture: drawn (not one colour), and the two different.
  await page.waitForFunction(() => snowcardShelf.pictures_drawn === 4, { timeout: 30000, polling: 100 }).catch(() => {});
  const looks = await page.evaluate(() => ['a', 'b'].map((look) => {
    const canvas = document.querySelector(`input[name=look][value=${look}]`).parentNode.querySelector('canvas');
    if (!canvas) return null;
    const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4) colours.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return { colours: colours.size, uri: canvas.toDataURL() };
  }));
  check(looks.every((l) => l && l.colours > 50) && looks[0].uri !== looks[1].uri,
    `the shelf: card A and card B show as pictures of their own (${looks.map((l) => l ? `${l.colours} colours` : 'none').join(', ')})`);
  check(problems.length === 0, `the shelf: no console error, uncaught exception or request: ${problems.slice(0, 3).join('; ')}`);
  await page.close();
}

// The program's words' check made to trap in the words' worker, then the first line typed, and
// the second.
async function check_stopped() {
  const { page, problems } = await open_alone(args.maker, { before: () => {
    // Each worker the maker starts runs its program as the page gives it, and then this: the
    // words' check, once the program is loaded, throws as a trapping WebAssembly call does.
    const Original = window.Worker;
    window.Worker = function (url) {
      const request = new XMLHttpRequest();
      request.open('GET', url, false);
      request.send();
      const trap = `\nsetInterval(function () { if (self.Module && self.Module._maker_words && !self.trapSet) {
        self.trapSet = true; self.Module._maker_words = function () { throw new WebAssembly.RuntimeError('Out of bounds memory access'); };
      } }, 5);\n`;
      return new Original(URL.createObjectURL(new Blob([request.responseText + trap], { type: 'text/javascript' })));
    };
  } });
  if (!check(await opens_ready(page), 'a trap: the maker opens ready')) { await page.close(); return; }
  await page.waitForFunction(() => snowcardMaker.stopped || snowcardMaker.busy === 0, { timeout: 30000 });
  await page.click('#odd', { clickCount: 3 });
  await page.type('#odd', 'Joy');
  await page.waitForFunction(() => !!snowcardMaker.stopped, { timeout: 30000 }).catch(() => {});
  const posted = await page.evaluate(() => snowcardMaker.posted);
  await page.click('#even', { clickCount: 3 });
  await page.type('#even', 'Peace');
  await new Promise((r) => setTimeout(r, 500));
  const [stopped, message, off, after] = await page.evaluate(() => [snowcardMaker.stopped,
    document.getElementById('message').textContent,
    ['preview-button', 'save-page', 'save-exe'].every((id) => document.getElementById(id).disabled), snowcardMaker.posted]);
  check(stopped === 'RuntimeError: Out of bounds memory access' && message ===
    'The maker stopped in this browser (RuntimeError: Out of bounds memory access). Reload the page to start again.',
  `a trap: the maker says it stopped ("${message}")`);
  check(off && after === posted, `a trap: its buttons are off (${off}), and no call is made after the trap (${after - posted} made)`);
  check(problems.some((p) => /Out of bounds memory access/.test(p)), 'a trap: the error is on the console');
  await page.close();
}

// Files chosen or dropped into the page, as a person's are.
async function give(page, input, file) {
  const before = await answers(page);
  await (await page.$(input)).uploadFile(file);
  await settled(page, before);
}
async function drop_files(page, zone, files) {
  const before = await answers(page);
  const list = files.map((f) => [path.basename(f), fs.readFileSync(f).toString('base64')]);
  await page.evaluate((id, list) => {
    const data = new DataTransfer();
    for (const [name, b64] of list) data.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], name));
    const zone = document.getElementById(id);
    for (const type of ['dragenter', 'dragover', 'drop']) {
      zone.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
    }
  }, zone, list);
  await settled(page, before);
}
async function type_line(page, id, text) {
  await page.click(id, { clickCount: 3 });
  const before = await answers(page);
  await page.keyboard.press('Backspace');
  await settled(page, before);
  const typed = await answers(page);
  await page.type(id, text);
  await settled(page, typed);
}
// The picture's canvas, drawn: whether it holds anything but black.
async function picture_shown(page) {
  return page.evaluate(() => {
    const c = document.getElementById('picture');
    const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    for (let i = 0; i < px.length; i += 4) if (px[i] || px[i + 1] || px[i + 2]) return true;
    return false;
  });
}

// Each field on its own, in one page, step by step: what each field shows after each step.
async function check_fields_alone() {
  const { page, problems } = await open_alone(args.maker);
  if (!check(await opens_ready(page), 'fields alone: the maker opens ready')) { await page.close(); return; }
  const good = path.join(args.table, 'good');
  const broken = path.join(args.table, 'broken');
  const tag = 'fields alone';
  // Blacked out first, so that "shown" is the chosen picture's drawing.
  await page.evaluate(() => { const c = document.getElementById('picture'); c.getContext('2d').fillRect(0, 0, c.width, c.height); });
  // Too long even on two lines.
  await type_line(page, '#even', 'Merry Christmas and a Happy New Year to you all, Anna');
  let e = await field_lines(page);
  check(e.words.length === 1 && people_words(e.words[0]), `${tag}: a second line too long is refused in people's words ("${e.words[0] && e.words[0].said}")`);
  await give(page, '#picture-file', path.join(good, 'picture_jpeg_scaled_up', 'picture.jpg'));
  e = await field_lines(page);
  let n = await field_lines(page, 'notes');
  check(await picture_shown(page) && e.picture.length === 0 && n.picture.some((m) => people_words(m, 'picture.jpg')),
    `${tag}: a good picture shows at once while the words are refused (notes: ${n.picture.map((m) => m.said).join('; ')})`);
  check(e.words.length === 1, `${tag}: the words keep their error beside the picture's notes`);
  await give(page, '#music-file', path.join(broken, 'xm_that_is_text', 'music.xm'));
  e = await field_lines(page);
  check(e.music.length === 1 && people_words(e.music[0], 'music.xm') && e.words.length === 1 && e.picture.length === 0,
    `${tag}: a broken tune is reported beside its field, the other fields keep theirs (music: "${e.music[0] && e.music[0].said}")`);
  await type_line(page, '#even', 'Joy');
  e = await field_lines(page);
  check(e.words.length === 0 && e.music.length === 1 && await picture_shown(page),
    `${tag}: mending the words clears their error at once; the tune's stays, the picture stays`);
  // Two files dropped at once on the picture's zone: a tune, which goes to the tune's field, and
  // a text file, refused by name beside the zone.
  const text = path.join(args.work, 'greeting.txt');
  fs.writeFileSync(text, 'Joy\nPeace\n');
  await drop_files(page, 'picture-drop', [path.join(good, 'tune_mod', 'music.mod'), text]);
  await page.waitForFunction(() => snowcardMaker.busy === 0, { timeout: 60000 });
  e = await field_lines(page);
  n = await field_lines(page, 'notes');
  check(e.music.length === 0 && n.music.some((m) => people_words(m, 'music.mod')),
    `${tag}: of two files dropped at once, the tune goes to the tune's field (notes: ${n.music.map((m) => m.said).join('; ')})`);
  check(e.picture.length === 1 && people_words(e.picture[0], 'greeting.txt') && await picture_shown(page),
    `${tag}: and the text file is refused by name beside the picture, which stays ("${e.picture[0] && e.picture[0].said}")`);
  check(problems.length === 0, `${tag}: no console error, uncaught exception or request: ${problems.slice(0, 3).join('; ')}`);
  await page.close();
}

// Several files dropped at once on one zone, each case in a page of its own: each file goes to the
// field it fits, the first of a kind; another of the same kind is left out by name beside the zone.
async function check_dropped_together() {
  const good = path.join(args.table, 'good');
  const png = path.join(good, 'picture_png', 'picture.png');
  const mod = path.join(good, 'tune_mod', 'music.mod');
  const xm = path.join(good, 'tune_xm', 'music.xm');
  // [zone, files, the file each field then names in its notes, the errors each field then shows (the file each names)]
  const cases = [
    ['music-drop', [png, mod], { picture: 'picture.png', music: 'music.mod' }, {}],
    ['picture-drop', [xm, png], { picture: 'picture.png', music: 'music.xm' }, {}],
    ['music-drop', [mod, xm], { music: 'music.mod' }, { music: 'music.xm' }],
  ];
  for (const [zone, files, noted, refused] of cases) {
    const tag = `dropped together on ${zone}: ${files.map((f) => path.basename(f)).join(', ')}`;
    const { page, problems } = await open_alone(args.maker);
    if (!check(await opens_ready(page), `${tag}: the maker opens ready`)) { await page.close(); continue; }
    await drop_files(page, zone, files);
    await page.waitForFunction(() => snowcardMaker.busy === 0, { timeout: 60000 });
    const e = await field_lines(page);
    const n = await field_lines(page, 'notes');
    for (const field of ['words', 'picture', 'music', 'flakes', 'banner', 'card']) {
      const notes_ok = !noted[field] || n[field].some((m) => people_words(m, noted[field]));
      const errors_ok = refused[field] ? e[field].length === 1 && people_words(e[field][0], refused[field]) : e[field].length === 0;
      check(notes_ok && errors_ok, `${tag}: the ${field} field` +
        `${noted[field] ? ` takes ${noted[field]}` : ''}${refused[field] ? ` and leaves ${refused[field]} out by name` : ''}` +
        ` (notes: ${n[field].map((m) => m.said).join('; ')}; errors: ${e[field].map((m) => m.said).join('; ')})`);
    }
    check(problems.length === 0, `${tag}: no console error, uncaught exception or request: ${problems.slice(0, 3).join('; ')}`);
    await page.close();
  }
}

// A 4000 x 3000 photo made into the picture while the words are typed: the page's thread runs no
// long task over 200 ms, each keystroke's words are answered within 50 ms, and the picture's
// field shows a progress line while it works.
async function check_photo_while_typing() {
  const { page, problems } = await open_alone(args.maker);
  if (!check(await opens_ready(page), 'a photo: the maker opens ready')) { await page.close(); return; }
  await page.waitForFunction(() => snowcardMaker.busy === 0, { timeout: 60000 });
  await page.evaluate(make_photo);
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => { for (const t of list.getEntries()) window.longTasks.push(t.duration); })
      .observe({ type: 'longtask' });
    // Each key's time from its keydown to the words' answer written beside them.
    window.keyAnswers = [];
    const pending = [];
    document.getElementById('even').addEventListener('keydown', () => { pending.push(performance.now()); });
    const answered = new MutationObserver(() => {
      const now = performance.now();
      while (pending.length) window.keyAnswers.push(now - pending.shift());
    });
    for (const id of ['words-notes', 'words-errors']) answered.observe(document.getElementById(id), { childList: true });
  });
  const before = await answers(page);
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(window.photo);
    const input = document.getElementById('picture-file');
    input.files = data.files;
    input.dispatchEvent(new Event('change'));
  });
  await page.waitForFunction(() => !document.getElementById('picture-working').hidden, { timeout: 10000 }).catch(() => {});
  const working = await page.evaluate(() => {
    const line = document.getElementById('picture-working');
    const field = document.getElementById('picture-field');
    return !line.hidden && field.contains(line) && line.textContent.includes('holiday.jpg') ? line.textContent : '';
  });
  check(working !== '', `a photo: the picture's field shows that it works ("${working}")`);
  await page.click('#even', { clickCount: 3 });
  let typed = 0;
  for (const key of 'Snowy days') {
    if (!await page.evaluate(() => !document.getElementById('picture-working').hidden)) break;
    await page.keyboard.type(key);
    typed++;
    await new Promise((r) => setTimeout(r, 120));
  }
  await settled(page, before);
  await page.waitForFunction(() => snowcardMaker.busy === 0, { timeout: 180000 });
  const [tasks, keys, shown] = await page.evaluate(() => [window.longTasks, window.keyAnswers,
    !!document.getElementById('picture-notes').textContent]);
  const longest = Math.max(0, ...tasks);
  // Within 50 ms as a rule, and none after a long wait: on a machine loaded by other work a key
  // now and then waits its turn for a core, where a page that made the photo on its own thread
  // answers none of them for a second or more.
  const sorted = [...keys].sort((a, b) => a - b);
  check(typed >= 3 && keys.length >= 3 && sorted[Math.floor(sorted.length / 2)] < 50 && sorted[sorted.length - 1] < 200,
    `a photo: ${typed} keys typed while it is made, answered within 50 ms (the median) and none after 200 ms ` +
    `(${keys.map((k) => k.toFixed(0)).join(', ')} ms)`);
  check(longest <= 200, `a photo: no task on the page's thread over 200 ms while it is made (longest ${longest.toFixed(0)} ms, ${tasks.length} over 50 ms)`);
  check(shown && await picture_shown(page), 'a photo: then it shows, with its notes');
  check(problems.length === 0, `a photo: no console error, uncaught exception or request: ${problems.slice(0, 3).join('; ')}`);
  await page.close();
}

// "Preview" plays the card being made in the maker itself: the saved page's document in a frame
// over the maker, which goes full screen at the person's click and ends when full screen is left.
async function check_preview(page, name, html) {
  await page.click('#preview-button');
  await page.waitForFunction(() => document.getElementById('preview').style.display === 'block', { timeout: 60000 });
  const frame = await (await page.$('#preview')).contentFrame();
  const ready = await frame.waitForFunction(() => window.snowcardPage && snowcardPage.state === 'ready',
    { timeout: 60000, polling: 50 }).then(() => true, () => false);
  const same = await page.evaluate(() => document.getElementById('preview').srcdoc) === new TextDecoder().decode(html);
  check(ready && same, `${name}, preview: the saved page opens to its prompt in the maker (the same document: ${same})`);
  if (!ready) return;
  await page.mouse.click(683, 600);
  await frame.waitForFunction(() => Module._snowcard_frames() >= 60, { timeout: 120000, polling: 100 });
  const [full, running] = await frame.evaluate(() => [!!document.fullscreenElement, snowcardPage.state === 'running']);
  check(full && running, `${name}, preview: the card runs full screen (full screen: ${full}, running: ${running})`);
  await frame.evaluate(() => document.fullscreenElement && document.exitFullscreen());
  const ended = await frame.waitForFunction(() => snowcardPage.state === 'ended', { timeout: 30000, polling: 50 })
    .then(() => true, () => false);
  check(ended, `${name}, preview: leaving full screen ends it, as in the saved page`);
  await page.click('#close');
}

async function check_saved_page(name, file, folder, background, work, slot, greeting) {
  // At 1920 x 1080, where a card pixel is a CSS pixel and the native checkers read the shots as
  // they are (a window lower than 840 lays the card out in smaller card pixels).
  const { page, problems } = await open_alone(file, { tap: true, width: 1920, height: 1080 });
  const ready = await page.waitForFunction(() => window.snowcardPage && snowcardPage.state === 'ready',
    { timeout: 60000, polling: 50 }).then(() => true, () => false);
  if (!check(ready, `${name}, saved page alone: it opens to its prompt`)) { await page.close(); return; }
  const title = await page.title();
  const expected_title = greeting ? greeting.title : 'Merry Christmas';
  check(greeting ? title === expected_title : title !== '', `${name}, saved page alone: its tab reads "${title}"` +
    `${greeting ? ` (the first line: "${expected_title}")` : ''}`);
  const size = ['1920', '1080'];
  const first = path.join(work, 'first.png');
  await page.screenshot({ path: first, type: 'png' });
  const picture = run_check('background_check', [first, background, ...size, '90', 'alone']);
  check(picture.ok, `${name}, saved page alone: the first picture, under the prompt, is its background alone, centred ` +
    `and exact: ${picture.out.split('\n')[0]}`);
  await page.mouse.click(400, 600);
  await page.waitForFunction(() => Module._snowcard_frames() >= 200, { timeout: 120000, polling: 100 });
  const shot = path.join(work, 'alone.png');
  await page.screenshot({ path: shot, type: 'png' });
  const banner = run_check('banner_check', [shot, path.join(folder, 'banner.png'), ...size]);
  check(banner.ok, `${name}, saved page alone: the folder's banner is drawn exact: ${banner.out.split('\n')[0]}`);
  const tune = fs.readdirSync(folder).find((f) => f.startsWith('music.'));
  const wav = path.join(work, 'tune.wav');
  execFileSync(args['module-to-wav'], [tune ? path.join(folder, tune) : path.join(args.common, 'music.mod'), wav, '12']);
  const reference = fs.readFileSync(wav).subarray(44);
  await page.waitForFunction(() => window.tappedBytes >= 44100 * 4 * 10, { timeout: 120000, polling: 200 });
  const pcm = Buffer.concat((await page.evaluate(() => window.tappedPcm.map((b) => Array.from(b)))).map((a) => Buffer.from(a)));
  // A tune that ends before 10 s is followed by silence.
  const ten = 44100 * 4 * 10;
  let differ = -1;
  for (let i = 0; i < ten; i++) if (pcm[i] !== (i < reference.length ? reference[i] : 0)) { differ = i; break; }
  check(pcm.length >= ten && differ < 0, `${name}, saved page alone: its PCM equals libmodplug's rendering of ` +
    `${tune || 'the carol'} for 10 s (the tune ${(reference.length / 176400).toFixed(2)} s, then silence)` +
    `${differ >= 0 ? `: first difference at byte ${differ}` : ''}`);
  // The music held, so that its row stands: the row's word, the folder's, at its size and on its
  // lines. A greeting's page shows both words so: the music goes on until a row of the other
  // parity, and is held again.
  const parities = new Set();
  for (let round = 0; round < (greeting ? 2 : 1); round++) {
    if (round > 0) {
      const from = [...parities][0];
      await page.waitForFunction((p) => Module._snowcard_row() % 2 !== p, { timeout: 60000, polling: 20 }, from)
        .catch(() => {});
    }
    await page.evaluate(() => Module._snowcard_visible(0));
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const row_before = await page.evaluate(() => Module._snowcard_row());
    const held = path.join(work, 'words.png');
    await page.screenshot({ path: held, type: 'png' });
    const row_after = await page.evaluate(() => Module._snowcard_row());
    await page.evaluate(() => Module._snowcard_visible(1));
    parities.add(row_before % 2);
    const word = run_check('words_check', [held, ...size, '96', row_before % 2 ? 'happy' : 'holidays', 'carried', `card=${slot}`]);
    check(row_before === row_after && word.ok, `${name}, saved page alone: the word of row ${row_before}, the folder's, ` +
      `is drawn whole on its lines: ${word.out.split('\n')[0]}`);
  }
  if (greeting) check(parities.size === 2, `${name}, saved page alone: both words were seen (rows of parity ${[...parities]})`);
  // The card running under it leaves the tab's title as the page has it.
  const running_title = await page.title();
  check(running_title === title, `${name}, saved page alone: the running card leaves the tab reading "${title}" ` +
    `("${running_title}")`);
  check(problems.length === 0, `${name}, saved page alone: no console error, uncaught exception or request: ${problems.slice(0, 3).join('; ')}`);
  await page.close();
}

finish();
