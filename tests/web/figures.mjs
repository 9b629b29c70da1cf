// Prints the web pages' figures on this machine (not a test):
// - navigation to first frame (the page's ready promise), median of 10 loads;
// - Chromium's CPU, all its processes together, over 10 s at the title
//   (waiting for a key) and over 10 s of play after the title's key;
// - each page's wasm, and its .js and .wasm gzipped (level 9);
// - the shooter's passes a second in the page, counted by its timed waits
//   (one begins every pass) over PACE_SECONDS of play left alone after the
//   title's key: over the stretches in which no tone sounded (a tone's wait
//   holds the passes back, headless too), and over the whole.
//
//   node tests/web/figures.mjs SITE [GAME...]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {execFileSync} from 'node:child_process';
import {startServer} from './serve.mjs';
import {openBrowser, openGame} from './harness.mjs';

const LOADS = 10;
const CPU_SECONDS = 10;
const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));

// The browser's process and all below it.
function processTree(rootPid) {
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}  // gone meanwhile
  }
  const tree = new Set([rootPid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const [pid, parent] of parents) {
      if (tree.has(parent) && !tree.has(pid)) tree.add(pid), (grown = true);
    }
  }
  return [...tree];
}

// CPU seconds (user and system) of the processes so far.
function cpuSeconds(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
    } catch {}
  }
  return ticks / TICKS_PER_SECOND;
}

async function cpuShare(browser) {
  const pids = processTree(browser.process().pid);
  const before = cpuSeconds(pids);
  await new Promise((r) => setTimeout(r, CPU_SECONDS * 1000));
  return (cpuSeconds(pids) - before) / CPU_SECONDS;
}

// Milliseconds from navigation to the page's first frame: the ready promise
// is watched from the moment the page sets it.
async function firstFrameMs(browser, url, game) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    let arcade;
    Object.defineProperty(window, 'pcArcade', {
      configurable: true,
      get: () => arcade,
      set: (value) => {
        arcade = value;
        Promise.resolve(value && value.ready).then(() => (window.firstFrameMs = performance.now()));
      },
    });
  });
  await page.goto(`${url}${game}/?mute=1`);
  await page.waitForFunction(() => window.firstFrameMs !== undefined, {timeout: 10000});
  const ms = await page.evaluate(() => window.firstFrameMs);
  await page.close();
  return ms;
}

const PACE_SECONDS = 20;
const PACE_SAMPLE_MS = 250;

// The page's pace, read every PACE_SAMPLE_MS: passes a second over the
// stretches between samples in which no tone tick ran, the seconds those
// cover, and passes a second over the whole. Each stretch is counted from
// the sample before its first silent gap to the one after its last, so that
// only its two ends can be off, by a pass each.
async function passesPerSecond(page) {
  const samples = [];
  const end = Date.now() + PACE_SECONDS * 1000;
  while (Date.now() < end) {
    samples.push(await page.evaluate(() => window.pcArcade.pace()));
    await new Promise((r) => setTimeout(r, PACE_SAMPLE_MS));
  }
  let passes = 0, ms = 0, from = null;
  const close = (to) => {
    if (from !== null) passes += to.timedWaits - from.timedWaits, ms += to.at_ms - from.at_ms;
    from = null;
  };
  for (let i = 1; i < samples.length; i++) {
    const silent = samples[i].toneTicks === samples[i - 1].toneTicks;
    if (silent && from === null) from = samples[i - 1];
    if (!silent) close(samples[i - 1]);
  }
  close(samples[samples.length - 1]);
  const first = samples[0], last = samples[samples.length - 1];
  return {silent: (passes / ms) * 1000, silentSeconds: ms / 1000,
          whole: ((last.timedWaits - first.timedWaits) / (last.at_ms - first.at_ms)) * 1000};
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const gzipSize = (file) => zlib.gzipSync(fs.readFileSync(file), {level: 9}).length;
const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KB`;

const [site, ...asked] = process.argv.slice(2);
if (!site) {
  console.error('usage: node tests/web/figures.mjs SITE [GAME...]');
  process.exit(2);
}
const games = asked.length ? asked : fs.readdirSync(site).filter(
  (g) => fs.existsSync(path.join(site, g, 'index.html')));
const server = await startServer([site]);
const browser = await openBrowser();
console.log(`${browser.process().spawnfile}, ${await browser.version()}; ${LOADS} loads, ` +
            `CPU over ${CPU_SECONDS} s (1.00 = one core)`);
try {
  for (const game of games) {
    const dir = path.join(site, game);
    for (const file of fs.readdirSync(dir).filter((f) => /\.(wasm|js)$/.test(f))) {
      const full = path.join(dir, file);
      console.log(`${game}: ${file} ${kb(fs.statSync(full).size)}, gzip ${kb(gzipSize(full))}`);
    }
    const loads = [];
    for (let i = 0; i < LOADS; i++) loads.push(await firstFrameMs(browser, server.url, game));
    console.log(`${game}: navigation to first frame: median ${median(loads).toFixed(0)} ms ` +
                `(${Math.min(...loads).toFixed(0)}-${Math.max(...loads).toFixed(0)})`);
    const page = await openGame(browser, server.url, game, '?mute=1');
    console.log(`${game}: CPU at the title: ${(await cpuShare(browser)).toFixed(2)}`);
    await page.keyboard.press('Space');
    console.log(`${game}: CPU in play (the title's key, then nothing): ` +
                `${(await cpuShare(browser)).toFixed(2)}`);
    await page.close();
    if (game === 'veldrak') {
      const played = await openGame(browser, server.url, game, '?mute=1');
      await played.keyboard.press('Space');
      await new Promise((r) => setTimeout(r, 500));
      const pace = await passesPerSecond(played);
      console.log(`${game}: passes a second over ${PACE_SECONDS} s of play left alone: ` +
                  `${pace.silent.toFixed(1)} in the ${pace.silentSeconds.toFixed(1)} s without ` +
                  `tones, ${pace.whole.toFixed(1)} over the whole`);
      await played.close();
    }
  }
} finally {
  await browser.close();
  await server.close();
}
