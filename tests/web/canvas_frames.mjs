// What a player sees in the page (not a test): grabs FRAMES frames from the
// shooter's canvas, one every 16 ms, during its first seconds of play with
// the keypad's 4 held, each sampled at the centres of the game's 320 x 200
// pixels and written as a PNG into OUT, for tests/window/veldrak_faces.py
// to check that each shows all three faces (a whole picture).
//
//   node tests/web/canvas_frames.mjs SITE OUT [FRAMES]
import fs from 'node:fs';
import path from 'node:path';
import {startServer} from './serve.mjs';
import {PNG} from 'pngjs';
import {openBrowser, openGame} from './harness.mjs';

const [site, out, frames = '300'] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node tests/web/canvas_frames.mjs SITE OUT [FRAMES]');
  process.exit(2);
}
fs.mkdirSync(out, {recursive: true});
const server = await startServer([site]);
const browser = await openBrowser();
try {
  const page = await openGame(browser, server.url, 'veldrak', '?mute=1');
  await page.setViewport({width: 640, height: 480});
  await page.keyboard.press('Space');
  await page.keyboard.down('Numpad4');
  for (let i = 0; i < Number(frames); i++) {
    await new Promise((r) => setTimeout(r, 16));
    const base64 = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const {width, height} = canvas;
      const all = canvas.getContext('2d').getImageData(0, 0, width, height).data;
      const picture = new Uint8Array(320 * 200 * 4);
      for (let y = 0; y < 200; y++) {
        const sy = Math.floor(((y + 0.5) * height) / 200);
        for (let x = 0; x < 320; x++) {
          const sx = Math.floor(((x + 0.5) * width) / 320);
          picture.set(all.subarray((sy * width + sx) * 4, (sy * width + sx) * 4 + 4),
                      (y * 320 + x) * 4);
        }
      }
      let text = '';
      for (let k = 0; k < picture.length; k += 0x8000) {
        text += String.fromCharCode.apply(null, picture.subarray(k, k + 0x8000));
      }
      return btoa(text);
    });
    // RGB, as the window's screenshots that the face check reads.
    const png = new PNG({width: 320, height: 200});
    Buffer.from(base64, 'base64').copy(png.data);
    fs.writeFileSync(path.join(out, `frame-${String(i).padStart(3, '0')}.png`),
                     PNG.sync.write(png, {colorType: 2}));
  }
  await page.keyboard.up('Numpad4');
} finally {
  await browser.close();
  await server.close();
}
