// What the slot and maker tests share: their arguments (--name value pairs), their lines ("ok:" or
// "FAIL:" and what was checked), the native build's checkers, and Chromium as they launch it
// (Debian's /usr/bin/chromium, headless, with a profile of its own under the work folder).
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';

export const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];

let failures = 0;
export function check(ok, what) { console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`); if (!ok) failures++; return ok; }
// The count of failed checks on the last line, and the exit status.
export function finish() {
  console.log(`${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}

// A checker of the native build (--checks DIR): whether it passed, and what it said.
export function run_check(tool, argv) {
  try {
    return { ok: true, out: execFileSync(path.join(args.checks, tool), argv, { encoding: 'utf8', stdio: 'pipe' }).trim() };
  } catch (e) {
    return { ok: false, out: `${e.stdout || ''}${e.stderr || ''}`.trim() };
  }
}

export function launch_chromium(extra = []) {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, pipe: true, defaultViewport: null, protocolTimeout: 900000,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...extra,
      `--user-data-dir=${fs.mkdtempSync(path.join(args.work, 'profile-'))}`],
  });
}
