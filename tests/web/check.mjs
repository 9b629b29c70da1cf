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
  runTest,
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

// The title left alone: the headless run stops a second after the script's
// last line, waiting at the title.
const TITLE_SCRIPT = '# the title, left alone\n';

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
