// Where a page's frame time goes in headless Chromium (software WebGL): for each page at each
// size, once 120 frames have run, a trace of `seconds` gives the interval between animation
// frames (p50/p95/p99), the time the page's own animation-frame callbacks take (the card's frame
// pass, timed in the page), and how busy each of the browser's threads is per frame (the sum of
// its top-level tasks, wall time and the thread's CPU time), with the CPU time of all the
// browser's processes (SwiftShader draws on threads of its own, outside any task). Beside the card: an empty page, and the least WebGL page of the card's
// kind (a full-window canvas at the device's resolution that each frame clears and draws one
// 800 x 600 texture), so that what the browser itself costs is measured, not guessed.
// Usage: node web_frames.mjs <seconds> <WxH[@ratio]>,... <page.html>...
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const seconds = Number(process.argv[2]);
const sizes = process.argv[3].split(',').map((s) => {
  const [wh, ratio] = s.split('@');
  const [width, height] = wh.split('x').map(Number);
  return { width, height, ratio: Number(ratio || 1) };
});
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'web-frames-'));
const empty = path.join(work, 'empty.html');
fs.writeFileSync(empty, '<!doctype html><title>empty</title><body style="margin:0;background:#000"></body>');
const least = path.join(work, 'least-webgl.html');
fs.writeFileSync(least, `<!doctype html><title>least WebGL</title>
<style>html,body{margin:0;height:100%;background:#000;overflow:hidden}canvas{display:block;width:100vw;height:100vh}</style>
<canvas id=c></canvas><script>
const c = document.getElementById('c');
c.width = Math.round(innerWidth * devicePixelRatio); c.height = Math.round(innerHeight * devicePixelRatio);
const gl = c.getContext('webgl', { alpha: false, antialias: false, depth: false, preserveDrawingBuffer: true });
const sh = (t, s) => { const o = gl.createShader(t); gl.shaderSource(o, s); gl.compileShader(o); return o; };
const p = gl.createProgram();
gl.attachShader(p, sh(gl.VERTEX_SHADER, 'attribute vec2 a; varying vec2 v; void main(){ v = a * 0.5 + 0.5; gl_Position = vec4(a * vec2(800.0 / ' + c.width + '.0, 600.0 / ' + c.height + '.0), 0, 1); }'));
gl.attachShader(p, sh(gl.FRAGMENT_SHADER, 'precision mediump float; varying vec2 v; uniform sampler2D t; void main(){ gl_FragColor = texture2D(t, v); }'));
gl.linkProgram(p); gl.useProgram(p);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
const px = new Uint8Array(800 * 600 * 4);
for (let i = 0; i < px.length; i += 4) { px[i] = (i / 4) % 800 / 4; px[i + 1] = (i / 3200) / 3; px[i + 2] = 96; px[i + 3] = 255; }
gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 800, 600, 0, gl.RGBA, gl.UNSIGNED_BYTE, px);
const frame = () => { gl.clearColor(0, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT); gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4); requestAnimationFrame(frame); };
requestAnimationFrame(frame);
</script>`);
const pages = [{ name: 'empty page', file: empty }, { name: 'least WebGL page', file: least },
  ...process.argv.slice(4).map((file) => ({ name: path.basename(file), file, card: true }))];

const profile = fs.mkdtempSync(path.join(work, 'profile-'));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true, pipe: true, defaultViewport: null, protocolTimeout: 600000,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', `--user-data-dir=${profile}`],
});
// The CPU time (user + system, ms) of the browser and every process under it so far.
function browser_cpu_ms() {
  const ticks = 100;  // USER_HZ on Linux
  const parent = new Map();
  const cpu = new Map();
  for (const pid of fs.readdirSync('/proc').filter((n) => /^[0-9]+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(pid), Number(f[1]));
      cpu.set(Number(pid), (Number(f[11]) + Number(f[12])) * 1000 / ticks);
    } catch { /* gone meanwhile */ }
  }
  const root = browser.process().pid;
  let sum = 0;
  for (const [pid, ms] of cpu) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) if (p === root) { sum += ms; break; }
  }
  return sum;
}
const pct = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
try {
  for (const size of sizes) {
    for (const entry of pages) {
      const page = await browser.newPage();
      await page.setViewport({ width: size.width, height: size.height, deviceScaleFactor: size.ratio });
      // Every animation-frame callback timed, and every frame's time stamp.
      await page.evaluateOnNewDocument(() => {
        window.frameTimes = [];
        window.callbackMs = [];
        const request = window.requestAnimationFrame.bind(window);
        window.requestAnimationFrame = (callback) => request((t) => {
          const start = performance.now();
          callback(t);
          window.callbackMs.push(performance.now() - start);
        });
        const tick = (t) => { window.frameTimes.push(t); request(tick); };
        request(tick);
      });
      await page.goto(pathToFileURL(entry.file).href);
      if (entry.card) {
        await page.waitForFunction(() => window.snowcardPage && snowcardPage.state === 'ready', { timeout: 60000 });
        await page.mouse.click(size.width / 2, size.height / 2);
        await page.waitForFunction(() => Module._snowcard_frames() >= 120, { timeout: 120000, polling: 100 });
      } else {
        await new Promise((r) => setTimeout(r, 2000));
      }
      const trace = path.join(work, 'trace.json');
      await page.evaluate(() => { window.frameTimes = []; window.callbackMs = []; });
      await page.tracing.start({ path: trace, categories: ['toplevel', '__metadata'] });
      const cpu_before = browser_cpu_ms();
      await new Promise((r) => setTimeout(r, seconds * 1000));
      const cpu_ms = browser_cpu_ms() - cpu_before;
      await page.tracing.stop();
      const seen = await page.evaluate(() => ({ times: window.frameTimes, callbacks: window.callbackMs }));
      const frames = seen.times.length - 1;
      const d = [];
      for (let i = 1; i < seen.times.length; i++) d.push(seen.times[i] - seen.times[i - 1]);
      d.sort((a, b) => a - b);
      const cb = [...seen.callbacks].sort((a, b) => a - b);
      // Busy time per thread: the sum of its top-level tasks, per frame.
      const events = JSON.parse(fs.readFileSync(trace, 'utf8')).traceEvents;
      const names = new Map();
      for (const e of events) if (e.ph === 'M' && e.name === 'thread_name') names.set(`${e.pid}:${e.tid}`, e.args.name);
      const busy = new Map();
      for (const e of events) {
        if (e.ph !== 'X' || !e.cat.split(',').includes('toplevel') || !e.dur) continue;
        const name = names.get(`${e.pid}:${e.tid}`) || `thread ${e.tid}`;
        const sum = busy.get(name) || { wall: 0, cpu: 0 };
        sum.wall += e.dur / 1000;
        sum.cpu += (e.tdur ?? e.dur) / 1000;
        busy.set(name, sum);
      }
      const threads = [...busy.entries()].filter(([, t]) => t.wall / frames >= 0.2).sort((a, b) => b[1].cpu - a[1].cpu)
        .map(([n, t]) => `${n} ${(t.wall / frames).toFixed(1)} (CPU ${(t.cpu / frames).toFixed(1)})`).join(', ');
      console.log(`${entry.name} ${size.width}x${size.height}@${size.ratio}: ${frames} frames in ${seconds} s, ` +
        `rAF interval p50/p95/p99 ${[0.5, 0.95, 0.99].map((p) => pct(d, p).toFixed(1)).join(' / ')} ms; ` +
        `the page's frame callbacks p50/p99 ${cb.length ? [0.5, 0.99].map((p) => pct(cb, p).toFixed(2)).join(' / ') : '-'} ms; ` +
        `the browser's CPU (all its processes) ${(cpu_ms / frames).toFixed(1)} ms per frame = ${(cpu_ms / seconds / 1000).toFixed(2)} core; ` +
        `per frame, ms in top-level tasks (of it CPU): ${threads}`);
      if (entry.card) {
        await page.keyboard.press('Escape');
      }
      await page.close();
    }
  }
} finally {
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
