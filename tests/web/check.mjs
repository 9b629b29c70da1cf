// One web test of one game: its page in headless Chromium against the
// headless host.
//
//   node check.mjs CASE GAME GAME_BINARY SITE WORK
//
// CASE is one of the cases below; SITE the folder holding GAME/index.html;
// WORK an empty folder for the scripts, the pictures and the recording.
// Exit status 0 passed, 77 skipped (the reason printed), 1 failed.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {startServer} from './serve.mjs';
import {
  Failure, Skip, expectPicture, expectPictureLeaves, headlessPicture, openBrowser, openGame,
  pagePicture, runTest, writePng,
} from './harness.mjs';

// What each game plays in the tests. Every end screen here waits for a key
// and shows nothing that moves, and comes out the same wherever, within tens
// of milliseconds, the keys land on the real clock:
// - zentar's Q (typed, Shift held) asks for the fee on a screen of text
//   alone, whether it comes as play starts or a second into it;
// - the shooter left alone loses its ships to the faces in the same way
//   every time (no key touches the play), asks to play again at about
//   21.7 s, and "n" then Enter leave GAME OVER on the starfield with the
//   score 0; later answers (tried from 22.0 to 23.1 s) give the same screen.
const GAMES = {
  zentar: {
    play: '500 press space\n1500 type Q\n',
    playSeconds: 15,
    // The same keys from the keyboard, then the fee screen.
    keys: async (page) => {
      await page.keyboard.press('Space');
      await page.keyboard.down('ShiftLeft');
      await page.keyboard.press('KeyQ');
      await page.keyboard.up('ShiftLeft');
    },
    keysScript: '500 press space\n600 type Q\n',
    // The same keys through the settings' maps (Z acts as Space, X as Q):
    // the fee screen.
    settings: 'map z = space\nvolume = loud\nmap x = q\n',
    mappedKeys: async (page, {bin, work}) => {
      await page.keyboard.press('KeyZ');
      await page.keyboard.down('ShiftLeft');
      await page.keyboard.press('KeyX');
      await page.keyboard.up('ShiftLeft');
      await expectPicture(page, headlessPicture(bin, GAMES.zentar.keysScript, work, 'keys'), 10,
                          work, 'keys');
    },
    // The title's key a second in sounds the start's tone (about 0.2 s).
    sound: {script: '1000 press space\n', seconds: 1.6},
    // A recording the page plays to its end: the program's own.
    replay: {recording: 'replay/zentar-game.recording', seconds: 15},
    // From the keyboard: the title's key, Q, the fee screen, and a key that
    // ends the program.
    session: {
      seconds: 10,
      keys: async (page, bin, work) => {
        await GAMES.zentar.keys(page);
        await expectPicture(page, headlessPicture(bin, GAMES.zentar.keysScript, work, 'keys'), 10,
                            work, 'keys');
        await page.keyboard.press('Space');
      },
    },
  },
  veldrak: {
    play: '100 press space\n23000 press n\n23100 press enter\n',
    playSeconds: 45,
    // The title's key: the play starts (its screen moves, so only leaving
    // the title is checked), then the ship steps left and down.
    keys: async (page) => {
      await page.keyboard.press('Space');
    },
    keysScript: null,
    // X acts as Space and starts the play; Z, held, as the keypad's 4: the
    // ship goes left, from its place at the start (its nose, the one dark
    // grey pixel above the bars, at x 102) to the left edge.
    settings: 'map x = space\nvolume = loud\nmap z = kp4\n',
    mappedKeys: async (page, {title, work}) => {
      await page.keyboard.press('KeyX');
      await expectPictureLeaves(page, title, 10, work, 'play');
      const start = await waitForShip(page, (x) => x === 102, 5, work, 'at the start');
      await page.keyboard.down('KeyZ');
      await waitForShip(page, (x) => x !== null && x < start - 20, 5, work, 'gone left');
      await page.keyboard.up('KeyZ');
    },
    // Its first sounds: the sweep of 28 one-tick tones as the first ship is
    // lost, about 5.4 s into play (the title's key at 0.1 s), and the
    // speaker's fall after it, about a quarter second in all. Its tones come
    // as late as the game's passes run behind the headless clock on the real
    // one (6-10 ms here); the tones of the sweep keep their ticks' times.
    sound: {script: '100 press space\n', seconds: 6.2},
    // A recording the page plays to its end: the time limit it was made
    // with, at whose count the page stops it as a closed page.
    replay: {recording: 'replay/veldrak-moves.recording', seconds: 15},
    // Played by the page from a script: the ship moved left and down, then
    // (the question comes at about 22.5 s) no replay, GAME OVER, and a key
    // that ends the program.
    session: {
      seconds: 45,
      script: '100 press space\n1000 press kp4\n1500 press kp2\n23000 press n\n23100 press enter\n' +
              '23200 press space\n',
    },
  },
};

// The samples of a headless --wav (16-bit mono) as numbers of full scale 1.
function wavSamples(file) {
  const bytes = fs.readFileSync(file);
  const at = bytes.indexOf('data', 12, 'latin1');
  const size = bytes.readUInt32LE(at + 4);
  const pcm = new Int16Array(bytes.buffer.slice(bytes.byteOffset + at + 8,
                                                bytes.byteOffset + at + 8 + size));
  return Float32Array.from(pcm, (v) => v / 32768);
}

// The page's sound against the headless WAV. Every buffer is one fixed
// delay after the host's clock, to the frame. The tones themselves sound at
// the same times within SOUND_TIME_FRAMES: the page's keys land on the real
// clock, a few milliseconds after the script's times (timers fire late), a
// tone that a key starts moves with it, and on a loaded machine (the whole
// suite in parallel) its end came up to 10 ms late.
const SOUND_DELAY_FRAMES = 0.080 * 48000;
const SOUND_TIME_FRAMES = 0.020 * 48000;
// The audio clock the audio_clock case makes the page see: this much fast,
// and later this much further on.
const AUDIO_FAST = 0.005;
const AUDIO_AHEAD_S = 0.15;
// Above two 16-bit steps a sample is heard.
const SOUND_AUDIBLE = 2 / 32768;

// The stretches of sound in `samples` from `from` on, split where 2 ms pass
// in silence: where each starts and ends, its peak, its energy (the sum of
// its squares) and how often it crosses zero (its pitches, whatever their
// order).
function soundRuns(samples, from) {
  const gap = 0.002 * 48000;
  const runs = [];
  let run = null;
  for (let i = from; i < samples.length; ++i) {
    const v = samples[i];
    if (Math.abs(v) <= SOUND_AUDIBLE) continue;
    if (!run || i - run.end > gap) {
      run = {start: i, end: i, peak: 0, energy: 0, crossings: 0, sign: Math.sign(v)};
      runs.push(run);
    }
    run.end = i;
    run.peak = Math.max(run.peak, Math.abs(v));
    run.energy += v * v;
    if (Math.sign(v) !== run.sign) {
      run.sign = Math.sign(v);
      ++run.crossings;
    }
  }
  return runs;
}

// A stretch's level: the root of its energy, which grows with the sound's
// gain and its length alike. Neither its peak nor its mean: the peak of
// one-tick tones of high pitch moves by up to a percent with where between
// two samples a tone starts, and the mean with where the speaker's slow fall
// after the last tone drops below hearing, which the WAV's 16-bit steps move
// by milliseconds; the energy moves with neither.
function level(run) {
  return Math.sqrt(run.energy);
}

// The shooter's ship: the column of its nose, the one dark grey pixel of
// it, above the bars at the foot of the screen (rows 170 on); null when
// none shows.
function shipX(picture) {
  for (let y = 0; y < 170; y++) {
    for (let x = 0; x < picture.width; x++) {
      const i = (y * picture.width + x) * 4;
      const [r, g, b] = picture.rgba.subarray(i, i + 3);
      if (r === 85 && g === 85 && b === 85) return x;
    }
  }
  return null;
}

// Waits until the ship's column passes the test, at most `seconds`; the
// column it has then.
async function waitForShip(page, test, seconds, work, what) {
  let picture = null;
  for (const end = Date.now() + seconds * 1000; Date.now() < end;) {
    picture = await pagePicture(page);
    if (test(shipX(picture))) return shipX(picture);
    await new Promise((r) => setTimeout(r, 50));
  }
  writePng(path.join(work, 'ship-page.png'), picture);
  throw new Failure(`the ship is not ${what} after ${seconds} s: its nose is at x ` +
                    `${shipX(picture)} (${path.join(work, 'ship-page.png')})\n` + page.log.join('\n'));
}

// The game's sound scene run headless into a WAV, written beside the page
// as scene.script: the samples of the scene and the last audible one.
function headlessScene(game, bin, work) {
  const {script, seconds} = GAMES[game].sound;
  const scriptFile = path.join(work, 'scene.script');
  fs.writeFileSync(scriptFile, script);
  const wavFile = path.join(work, 'scene.wav');
  const run = spawnSync(bin, ['--headless', '--script', scriptFile, '--wav', wavFile],
                        {encoding: 'utf8', timeout: 120000});
  if (run.status !== 0 && run.status !== 3) {
    throw new Failure(`the headless run of the scene gave status ${run.status}: ${run.stderr}`);
  }
  const wav = wavSamples(wavFile).subarray(0, Math.round(seconds * 48000));
  let lastAudible = -1;
  wav.forEach((v, i) => { if (Math.abs(v) > SOUND_AUDIBLE) lastAudible = i; });
  if (lastAudible < 0) throw new Failure(`the scene sounds nothing headless (${wavFile})`);
  return {wav, wavFile, lastAudible};
}

// Waits, at most `seconds`, until the page (opened with ?sound-log=1) has
// scheduled its sound up to sample `last`.
async function soundScheduledTo(page, last, seconds, what) {
  try {
    await page.waitForFunction((end) => {
      const sound = window.pcArcade.sound();
      const chunk = sound && sound.chunks[sound.chunks.length - 1];
      return chunk && chunk.firstSample + chunk.samples.length > end;
    }, {timeout: seconds * 1000, polling: 50}, last);
  } catch {
    throw new Failure(`${what}: the page scheduled no sound up to sample ${last} within ` +
                      `${seconds} s\n` + page.log.join('\n'));
  }
}

// The title left alone: the headless run stops a second after the script's
// last line, waiting at the title.
const TITLE_SCRIPT = '# the title, left alone\n';

const FIXTURES = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'fixtures');

const CASES = {
  // The title as the page first settles on it, pixel for pixel.
  async title({page, game, bin, work}) {
    await expectPicture(page, headlessPicture(bin, TITLE_SCRIPT, work, 'title'), 10, work, 'title');
  },

  // A script played by the page on the real clock ends where headless does.
  async script({browser, url, game, bin, work}) {
    const expected = headlessPicture(bin, GAMES[game].play, work, 'play');
    const page = await openGame(browser, url, game, '?script=play.script&mute=1');
    await expectPicture(page, expected, GAMES[game].playSeconds, work, 'play');
  },

  // Keys from the keyboard reach the game as a player's.
  async keys({page, game, bin, work}) {
    const title = headlessPicture(bin, TITLE_SCRIPT, work, 'title');
    await expectPicture(page, title, 10, work, 'title');
    await GAMES[game].keys(page);
    if (GAMES[game].keysScript) {
      const expected = headlessPicture(bin, GAMES[game].keysScript, work, 'keys');
      await expectPicture(page, expected, 10, work, 'keys');
    } else {
      await expectPictureLeaves(page, title, 10, work, 'keys');
    }
  },

  // The keyboard layout's own characters reach the game with their keys'
  // places, as in the window: what the page's recording says the console
  // took in. Sent as Chromium gets a French and a German keyboard's events:
  // the place of Q typing "a", AltGr (Right Alt as "AltGraph") with Q
  // typing "@", and AltGr as a Windows-style layout sends it, a Left Ctrl
  // stamped with the same moment first, which must not reach the game.
  async layout({page}) {
    const cdp = await page.target().createCDPSession();
    const send = (type, code, key, more = {}) =>
      cdp.send('Input.dispatchKeyEvent', {type, code, key, ...more});
    const typed = async (code, key, more = {}) => {
      await send('keyDown', code, key, {text: key, unmodifiedText: key, ...more});
      await send('keyUp', code, key, more);
    };
    await typed('KeyQ', 'a');
    await send('rawKeyDown', 'AltRight', 'AltGraph');
    await typed('KeyQ', '@');
    await send('keyUp', 'AltRight', 'AltGraph');
    const at = Date.now() / 1000;
    await send('rawKeyDown', 'ControlLeft', 'Control', {modifiers: 2, timestamp: at});
    await send('rawKeyDown', 'AltRight', 'AltGraph', {modifiers: 3, timestamp: at});
    await typed('Digit7', '{', {modifiers: 3});
    await send('keyUp', 'ControlLeft', 'Control', {modifiers: 1});
    await send('keyUp', 'AltRight', 'AltGraph');
    const expected = ['down q char=97', 'up q', 'down ralt', 'down q char=64', 'up q', 'up ralt',
                      'down ralt', 'down 7 char=123', 'up 7', 'up ralt'];
    let keys = [];
    for (const end = Date.now() + 5000; Date.now() < end;) {
      const text = await page.evaluate(() => window.pcArcade.recording());
      keys = text.split('\n').map((l) => l.replace(/^@\d+ [\d.]+ /, ''))
                 .filter((l) => /^(down|up|repeat) /.test(l));
      if (keys.length >= expected.length) break;
      await new Promise((r) => setTimeout(r, 50));
    }
    if (keys.join('\n') !== expected.join('\n')) {
      throw new Failure(`the console took in\n  ${keys.join('\n  ')}\nnot\n  ` +
                        expected.join('\n  '));
    }
  },

  // A recording played by the page, as the window plays one (?script= of
  // it, or the file dropped on the page): its keys at their counts, to the
  // screen the headless run of it ends on.
  async replay({browser, url, game, bin, work}) {
    const {recording, seconds} = GAMES[game].replay;
    const text = fs.readFileSync(path.join(FIXTURES, recording), 'utf8');
    fs.writeFileSync(path.join(work, 'replay.recording'), text);
    const expected = headlessPicture(bin, text, work, 'replay');
    const page = await openGame(browser, url, game, '?script=replay.recording&mute=1');
    await expectPicture(page, expected, seconds, work, 'replay');
    // The same recording dropped on the page: it starts again with it.
    const dropped = await openGame(browser, url, game, '?mute=1');
    await Promise.all([
      dropped.waitForNavigation({timeout: 10000}),
      dropped.evaluate((recordingText) => {
        const data = new DataTransfer();
        data.items.add(new File([recordingText], 'game.recording', {type: 'text/plain'}));
        document.dispatchEvent(new DragEvent('drop', {dataTransfer: data, cancelable: true}));
      }, text),
    ]);
    await dropped.waitForFunction(() => window.pcArcade && window.pcArcade.ready.then(() => true),
                                  {timeout: 10000, polling: 20});
    if (!dropped.url().includes('opened=game.recording') || !dropped.url().includes('mute=1')) {
      throw new Failure(`the dropped recording opened ${dropped.url()}`);
    }
    await expectPicture(dropped, expected, seconds, work, 'dropped');
  },

  // The settings kept in the page's local storage, read by the window's
  // reader: their maps act on the keys, and a bad line is shown, naming its
  // line, while the game starts with the rest.
  async settings({browser, url, game, bin, work}) {
    const text = GAMES[game].settings;
    const page = await openGame(browser, url, game, '?mute=1', 10, {[`${game}/settings`]: text});
    const note = await page.evaluate(() => document.getElementById('message').textContent);
    if (!note.includes(`${game}/settings:2:`) || !note.includes('loud')) {
      throw new Failure(`the page shows "${note}" for a bad second line of its settings`);
    }
    const title = headlessPicture(bin, TITLE_SCRIPT, work, 'title');
    await expectPicture(page, title, 10, work, 'title');
    await GAMES[game].mappedKeys(page, {bin, work, title});
  },

  // The stored volume scales the sound: the level (the root of the energy)
  // the page schedules for the sound scene at volume 40 is 0.4 of the one
  // at volume 100.
  async volume({browser, url, game, bin, work}) {
    if (!GAMES[game].sound) throw new Skip(`no short scene of ${game}'s sound is checked yet`);
    const {seconds} = GAMES[game].sound;
    const {lastAudible} = headlessScene(game, bin, work);
    const levelAt = async (volume) => {
      const page = await openGame(browser, url, game, '?script=scene.script&sound-log=1', 10,
                                  {[`${game}/settings`]: `volume = ${volume}\n`});
      await page.mouse.click(5, 5);
      await soundScheduledTo(page, lastAudible, seconds + 10, `at volume ${volume}`);
      const energy = await page.evaluate(() => window.pcArcade.sound().chunks.reduce(
        (sum, c) => c.samples.reduce((e, v) => e + v * v, sum), 0));
      await page.close();
      return Math.sqrt(energy);
    };
    const full = await levelAt(100);
    const part = await levelAt(40);
    if (!(full > 0.01) || Math.abs(part / full - 0.4) > 0.004) {
      throw new Failure(`the sound's level is ${part} at volume 40 and ${full} at 100 ` +
                        `(${(part / full).toFixed(4)} of it, not 0.4)`);
    }
  },

  // Ctrl+Alt+M silences the sound and the page keeps it: after a reload
  // the page starts silenced, and the stored settings say so; again, and
  // it is heard again, after a reload too.
  async mute({page, game}) {
    const state = async () => ({
      muted: await page.evaluate(() => window.pcArcade.muted()),
      stored: await page.evaluate((key) => localStorage.getItem(key), `${game}/settings`),
    });
    const toggle = async () => {
      await page.keyboard.down('ControlLeft');
      await page.keyboard.down('AltLeft');
      await page.keyboard.press('KeyM');
      await page.keyboard.up('AltLeft');
      await page.keyboard.up('ControlLeft');
    };
    const reload = async () => {
      await page.reload();
      await page.waitForFunction(() => window.pcArcade && window.pcArcade.ready.then(() => true),
                                 {timeout: 10000, polling: 20});
    };
    const expectMuted = async (muted, when) => {
      const s = await state();
      const line = muted ? 'mute = yes' : 'mute = no';
      if (s.muted !== muted || !s.stored.split('\n').includes(line)) {
        throw new Failure(`${when}: the page's sound is ${s.muted ? 'silenced' : 'heard'}, its ` +
                          `settings read\n${s.stored}`);
      }
    };
    if ((await state()).muted) throw new Failure('the page starts silenced on its first visit');
    await toggle();
    await expectMuted(true, 'after Ctrl+Alt+M');
    await reload();
    await expectMuted(true, 'reloaded after Ctrl+Alt+M');
    await toggle();
    await expectMuted(false, 'after Ctrl+Alt+M twice');
    await reload();
    await expectMuted(false, 'reloaded after Ctrl+Alt+M twice');
  },

  // The tones of a short scene, as the page schedules them on its audio
  // clock, are the headless WAV's, at their times plus one delay.
  async sound({browser, url, game, bin, work}) {
    if (!GAMES[game].sound) throw new Skip(`no short scene of ${game}'s sound is checked yet`);
    const {seconds} = GAMES[game].sound;
    const {wav, wavFile, lastAudible} = headlessScene(game, bin, work);

    const page = await openGame(browser, url, game, '?script=scene.script&sound-log=1');
    // The gesture that opens the sound, before the scene's first tone.
    await page.mouse.click(5, 5);
    await soundScheduledTo(page, lastAudible, seconds + 10, 'the scene');
    const sound = await page.evaluate(() => {
      const s = window.pcArcade.sound();
      return {...s, chunks: s.chunks.map((c) => ({firstSample: c.firstSample, atFrame: c.atFrame,
                                                  samples: Array.from(c.samples)}))};
    });
    if (sound.sampleRate !== 48000) throw new Failure(`the page's audio runs at ${sound.sampleRate} Hz`);
    const firstTone = wav.findIndex((v) => Math.abs(v) > SOUND_AUDIBLE);
    if (sound.startSample >= firstTone) {
      throw new Failure(`the click came at sample ${sound.startSample}, after the scene's first ` +
                        `tone at ${firstTone}: the test is out of step with the page`);
    }
    // One delay: every buffer's frame on the audio clock is its first
    // sample's, shifted by the same amount, which puts the start's sample
    // one delay after the audio clock's time at the start.
    const shift = sound.chunks[0].atFrame - sound.chunks[0].firstSample;
    for (const chunk of sound.chunks) {
      if (chunk.atFrame - chunk.firstSample !== shift) {
        throw new Failure(`the buffer of sample ${chunk.firstSample} is scheduled at frame ` +
                          `${chunk.atFrame}, ${chunk.atFrame - chunk.firstSample - shift} frames ` +
                          'off the one delay');
      }
    }
    const delay = sound.startSample + shift - sound.startTime * 48000;
    if (Math.abs(delay - SOUND_DELAY_FRAMES) > 1) {
      throw new Failure(`the sound plays ${delay} frames after the host's clock, not ` +
                        `${SOUND_DELAY_FRAMES}`);
    }
    // The tones from the start on, the page's (silence where it scheduled
    // nothing) against the WAV's.
    const heard = new Float32Array(wav.length);
    for (const chunk of sound.chunks) {
      chunk.samples.forEach((v, i) => {
        if (chunk.firstSample + i < heard.length) heard[chunk.firstSample + i] = v;
      });
    }
    const from = Math.ceil(sound.startSample) + 64;
    const expected = soundRuns(wav, from);
    const played = soundRuns(heard, from);
    const describe = (runs) => runs.map((r) => `${(r.start / 48000).toFixed(4)}-` +
                                               `${(r.end / 48000).toFixed(4)} s peak ` +
                                               `${r.peak.toFixed(4)} level ` +
                                               `${level(r).toFixed(4)} ` +
                                               `${r.crossings} crossings`)
                                   .join('; ');
    const mismatch = (why) => new Failure(`${why}\n  headless: ${describe(expected)}\n  page:     ` +
                                          `${describe(played)}\n  (${wavFile})`);
    if (expected.length !== played.length) throw mismatch('not the same tones');
    expected.forEach((e, n) => {
      const p = played[n];
      if (Math.abs(p.start - e.start) > SOUND_TIME_FRAMES || Math.abs(p.end - e.end) > SOUND_TIME_FRAMES)
        throw mismatch(`sound ${n + 1} is not at its time`);
      if (Math.abs(level(p) - level(e)) > 0.01 * level(e))
        throw mismatch(`sound ${n + 1} has another level`);
      if (Math.abs(p.crossings - e.crossings) > 2 + 0.01 * e.crossings)
        throw mismatch(`sound ${n + 1} has other pitches`);
    });
  },

  // The page's sound follows its audio clock: here one that the page is
  // told runs 0.5 % fast, whose moments the speaker follows through the
  // scene's long silence, moving its timeline between tones; and from 4 s on
  // a clock 150 ms further on than the buffers expect, so that the sweep's
  // buffers come late: the delay grows to cover them, once.
  async audio_clock({browser, url, game, work}) {
    const {script, seconds} = GAMES[game].sound;
    fs.writeFileSync(path.join(work, 'scene.script'), script);
    const drifting = (fast) => {
      const stamp = AudioContext.prototype.getOutputTimestamp;
      AudioContext.prototype.getOutputTimestamp = function () {
        const s = stamp.call(this);
        return {contextTime: s.contextTime * fast, performanceTime: s.performanceTime};
      };
      const time = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'currentTime').get;
      Object.defineProperty(BaseAudioContext.prototype, 'currentTime', {
        get() { return time.call(this) + (window.pcAudioAhead_s || 0); },
      });
    };
    const page = await openGame(browser, url, game, '?script=scene.script&sound-log=1', 10, {},
                                `(${drifting})(${1 + AUDIO_FAST})`);
    await page.mouse.click(5, 5);
    await new Promise((r) => setTimeout(r, 4000));
    const before = await page.evaluate(() => window.pcArcade.soundFigures());
    await page.evaluate((s) => { window.pcAudioAhead_s = s; }, AUDIO_AHEAD_S);
    // Until the scene's sound has all been scheduled, and a window after it.
    await soundScheduledTo(page, Math.round((seconds - 0.6) * 48000), seconds + 10, 'the scene');
    await new Promise((r) => setTimeout(r, 500));
    const after = await page.evaluate(() => window.pcArcade.soundFigures());
    const shown = `before the late buffers: ${JSON.stringify(before)}; after: ` +
                  `${JSON.stringify(after)}\n${page.log.join('\n')}`;
    // A window of moments lasts 0.2 s: 1 ms of drift in each, moved away.
    if (before.windows < 10 || before.moves < 10 || Math.abs(before.lastOffset_ms) > 2)
      throw new Failure(`the sound did not follow its audio clock: ${shown}`);
    if (Math.abs(before.delay_ms - 80) > 0.01)
      throw new Failure(`the delay grew with no buffer late: ${shown}`);
    // Each buffer 150 ms on less the delay's 80 ms and what the drift's moves
    // gave: late by 45-70 ms; the delay grown by the latest of them and 2 ms,
    // once: not on to its most, 100 ms more, as each late buffer again
    // adding its lateness would take it.
    if (after.delay_ms < 80 + 30 || after.delay_ms > 80 + 90)
      throw new Failure(`late buffers grew the delay to ${after.delay_ms} ms: ${shown}`);
  },

  // A whole session recorded in the page replays headless to the same
  // screens, its end included.
  async recording({browser, url, game, bin, work}) {
    const {session} = GAMES[game];
    let page;
    if (session.script) {
      fs.writeFileSync(path.join(work, 'session.script'), session.script);
      page = await openGame(browser, url, game, '?script=session.script&mute=1');
    } else {
      page = await openGame(browser, url, game, '?mute=1');
      await expectPicture(page, headlessPicture(bin, TITLE_SCRIPT, work, 'title'), 10, work, 'title');
      await session.keys(page, bin, work);
    }
    const has = await page.evaluate(() => typeof window.pcArcade.recording === 'function' &&
                                          window.pcArcade.recording() !== null);
    if (!has) throw new Skip('the page makes no recording yet (recording() gives null)');
    try {
      await page.waitForFunction(() => /\n@\d+ [\d.]+ end [0-9a-f]+ program\n/.test(window.pcArcade.recording()),
                                 {timeout: session.seconds * 1000, polling: 50});
    } catch {
      fs.writeFileSync(path.join(work, 'page.recording'), await page.evaluate(
        () => window.pcArcade.recording()));
      throw new Failure(`the page's recording has no end line after ${session.seconds} s ` +
                        `(${path.join(work, 'page.recording')})\n` + page.log.join('\n'));
    }
    const text = await page.evaluate(() => window.pcArcade.recording());
    const file = path.join(work, 'page.recording');
    fs.writeFileSync(file, text);
    const run = spawnSync(bin, ['--verify', file], {encoding: 'utf8', timeout: 120000});
    if (run.status !== 0 || !/replay verified/.test(run.stdout + run.stderr)) {
      throw new Failure(`the page's recording (${file}) does not verify headless: status ` +
                        `${run.status}\n${run.stdout}${run.stderr}`);
    }
  },
};

const [testCase, game, bin, site, work] = process.argv.slice(2);
if (!CASES[testCase] || !GAMES[game] || !work) {
  console.error('usage: node check.mjs CASE GAME GAME_BINARY SITE WORK\n' +
                `  CASE: ${Object.keys(CASES).join(', ')}; GAME: ${Object.keys(GAMES).join(', ')}`);
  process.exit(2);
}
runTest(`${game} ${testCase}`, async ({setBrowser, setServer}) => {
  if (!fs.existsSync(path.join(site, game, 'index.html'))) {
    throw new Skip(`no page at ${path.join(site, game, 'index.html')} (scripts/build-web builds it)`);
  }
  fs.rmSync(work, {recursive: true, force: true});
  // The scripts a test writes are served from beside the page.
  fs.mkdirSync(path.join(work, game), {recursive: true});
  const server = await startServer([site, work]);
  setServer(server);
  const browser = await openBrowser();
  setBrowser(browser);
  const page = testCase === 'script' ? null : await openGame(browser, server.url, game, '?mute=1');
  await CASES[testCase]({browser, page, url: server.url, game, bin, work: path.join(work, game)});
});
