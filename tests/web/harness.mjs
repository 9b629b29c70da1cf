// What the web tests share: the headless game's pictures, the browser, a
// game's page and its picture, and waits that end at a bound.
//
// Every wait here waits on something the page shows (its ready promise, its
// picture, its operation count), polled, and gives up after a bound: a page
// that never gets there fails with what it showed instead.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {PNG} from 'pngjs';
import puppeteer from 'puppeteer-core';

// ctest's code for a test that could not run here (SKIP_RETURN_CODE).
export const SKIP_STATUS = 77;

export class Skip extends Error {}
export class Failure extends Error {}

export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium-headless-shell';

export function readPng(file) {
  const png = PNG.sync.read(fs.readFileSync(file));
  return {width: png.width, height: png.height, rgba: new Uint8Array(png.data)};
}

export function writePng(file, picture) {
  const png = new PNG({width: picture.width, height: picture.height});
  Buffer.from(picture.rgba.buffer, picture.rgba.byteOffset, picture.rgba.byteLength).copy(png.data);
  fs.writeFileSync(file, PNG.sync.write(png));
}

// The game run headless on the script text; resolves to its last screen.
// Status 3 (the script ran out while the game waited for a key) is how a run
// that stops at a waiting screen ends, 4 how the replay of a recording made
// with a time limit does.
export function headlessPicture(gameBin, scriptText, work, name) {
  const script = path.join(work, `${name}.script`);
  const shot = path.join(work, `${name}-headless.png`);
  fs.writeFileSync(script, scriptText);
  const run = spawnSync(gameBin, ['--headless', '--script', script, '--screenshot', shot], {
    encoding: 'utf8',
    timeout: 120000,
  });
  if (![0, 3, 4].includes(run.status)) {
    throw new Failure(`the headless run of ${name} gave status ${run.status}: ${run.stderr}`);
  }
  return readPng(shot);
}

// Where two pictures first differ, as text, or null when they are the same.
export function firstDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    return `sizes differ: ${a.width}x${a.height} against ${b.width}x${b.height}`;
  }
  for (let i = 0; i < a.rgba.length; i++) {
    if (a.rgba[i] !== b.rgba[i]) {
      const p = i - (i % 4);
      const x = (p / 4) % a.width;
      const y = Math.floor(p / 4 / a.width);
      const rgba = (pic) => Array.from(pic.rgba.subarray(p, p + 4)).join(',');
      return `first difference at (${x}, ${y}): ${rgba(a)} against ${rgba(b)}`;
    }
  }
  return null;
}

export async function openBrowser() {
  if (!fs.existsSync(CHROMIUM)) throw new Skip(`no browser at ${CHROMIUM}`);
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: 'shell',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
}

// A game's page from the server, once its first frame is on the canvas.
// What the page logs is kept in page.log, for the failure message.
// `storage`: texts put in the page's local storage before it loads;
// `pageScript`: a function run in the page before its own scripts.
export async function openGame(browser, serverUrl, game, query = '', readySeconds = 10,
                               storage = {}, pageScript = null) {
  const page = await browser.newPage();
  if (pageScript) await page.evaluateOnNewDocument(pageScript);
  await page.evaluateOnNewDocument((items) => {
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
  }, storage);
  page.log = [];
  page.on('console', (m) => page.log.push(`console.${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => page.log.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => page.log.push(`request failed: ${r.url()}`));
  await page.goto(`${serverUrl}${game}/${query}`, {timeout: readySeconds * 1000});
  try {
    await page.waitForFunction(
      () => window.pcArcade && window.pcArcade.ready && window.pcArcade.ready.then(() => true),
      {timeout: readySeconds * 1000, polling: 20});
  } catch {
    throw new Failure(`the page of ${game} was not ready within ${readySeconds} s\n` +
                      page.log.join('\n'));
  }
  return page;
}

// The console's screen as the page has it now.
export async function pagePicture(page) {
  const p = await page.evaluate(() => {
    const {width, height, rgba} = window.pcArcade.picture();
    const bytes = new Uint8Array(rgba.buffer, rgba.byteOffset, rgba.byteLength);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return {width, height, base64: btoa(text)};
  });
  return {width: p.width, height: p.height, rgba: new Uint8Array(Buffer.from(p.base64, 'base64'))};
}

// Polls the page until the test holds of its picture, at most `seconds`;
// resolves to the last picture and whether it held.
async function pollPicture(page, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const picture = await pagePicture(page);
    if (test(picture)) return {picture, held: true};
    if (Date.now() >= end) return {picture, held: false};
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Waits until the page shows exactly `expected`; on a bound reached, writes
// both pictures into work and fails with the first differing pixel.
export async function expectPicture(page, expected, seconds, work, name) {
  const {picture, held} = await pollPicture(page, (p) => !firstDifference(p, expected), seconds);
  if (held) return;
  const pageFile = path.join(work, `${name}-page.png`);
  const headlessFile = path.join(work, `${name}-headless.png`);
  writePng(pageFile, picture);
  writePng(headlessFile, expected);
  throw new Failure(`${name}: after ${seconds} s the page shows another screen than the ` +
                    `headless run; ${firstDifference(picture, expected)}\n` +
                    `  page: ${pageFile}\n  headless: ${headlessFile}\n` + page.log.join('\n'));
}

// Waits until the page shows anything but `left`, at most `seconds`.
export async function expectPictureLeaves(page, left, seconds, work, name) {
  const {picture, held} = await pollPicture(page, (p) => !!firstDifference(p, left), seconds);
  if (held) return picture;
  writePng(path.join(work, `${name}-page.png`), picture);
  throw new Failure(`${name}: the page still shows the same screen after ${seconds} s\n` +
                    page.log.join('\n'));
}

// Runs a test body with a server and a browser, and exits as ctest expects:
// 0 passed, SKIP_STATUS skipped (the reason on standard output), 1 failed.
export async function runTest(name, body) {
  let browser = null;
  let server = null;
  let status = 1;
  try {
    status = (await body({
      setBrowser: (b) => (browser = b),
      setServer: (s) => (server = s),
    })) ?? 0;
    console.log(`PASS ${name}`);
  } catch (error) {
    if (error instanceof Skip) {
      console.log(`SKIP ${name}: ${error.message}`);
      status = SKIP_STATUS;
    } else {
      console.log(`FAIL ${name}: ${error instanceof Failure ? error.message : error.stack}`);
      status = 1;
    }
  } finally {
    if (browser) await browser.close().catch(() => {});
    if (server) await server.close();
  }
  process.exit(status);
}
