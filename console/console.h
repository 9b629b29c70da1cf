// The emulated PC console that both games are written against.
//
// One Console per program run, created by the host. Every operation runs on
// the game thread and has taken effect on the screen before it returns.
// Operations that can fail take the caller's source location, so that a
// run-time error reports the failing step.
//
// The operations are grouped by area; each area's implementation lives in a
// file of its own (text.cpp, line_editor.cpp, raster.cpp, traps.cpp,
// tones.cpp, ending.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/errors.h"
#include "console/host.h"
#include "console/key_inbox.h"
#include "console/keyboard.h"
#include "console/numbers.h"
#include "console/raster.h"
#include "console/screen.h"
#include "console/tones.h"
#include "console/traps.h"

namespace con {

// What a program carries for its error reports.
struct ProgramInfo {
  // The deliverable's name ("zentar"); the report shows it in capitals,
  // padded with blanks to 8 characters.
  std::string programName;
  // The dodging game reports the source line of the failing step; the
  // shooter's steps carry no line numbers.
  bool reportsLineNumbers = true;
};

// How a run ended.
enum class EndKind : std::uint8_t {
  Program,    // endProgram, a run-time error, a break, or the window closed
  Input,      // headless: stopped waiting for input
  TimeLimit,  // headless: --time-limit reached
};

// The trap operations' error 5 for a slot that does not exist.
inline void checkTrapSlot(std::int16_t slot, Loc where) {
  if (!trap::slotExists(slot)) [[unlikely]]
    throw RunTimeError{error::kIllegalFunctionCall, where};
}

class Console {
 public:
  Console(Host& host, ProgramInfo info);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Runs the program to its end: the program body, then the ending of the
  // program (report and prompt after an error or a break, tones stopped,
  // Host::programEnding, the text mode put back). Called once, by the host.
  EndKind run(const std::function<void(Console&)>& program);

  // --- Text screen, printing and key input ---------------------------------
  void setScreenMode(std::int16_t mode, Loc where = Loc::current());
  void setTextColour(std::int16_t foreground, std::int16_t background, Loc where = Loc::current());
  void clearScreen();
  void setCursor(std::int16_t row, std::int16_t column, Loc where = Loc::current());
  void printString(std::string_view text);
  void printLine(std::string_view text);
  void printNumber(float value);
  void printNumber(std::int32_t value);
  std::string inputLine(std::string_view prompt);
  std::string pollKey();

  // --- Raster drawing (mode 7) ---------------------------------------------
  void plot(std::int16_t x, std::int16_t y, std::int16_t colour, Loc where = Loc::current());
  void plotForeground(std::int16_t x, std::int16_t y, Loc where = Loc::current());
  void drawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                std::int16_t colour = -1, Loc where = Loc::current());
  void drawBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               std::int16_t colour = -1, Loc where = Loc::current());
  void drawCircle(std::int16_t x, std::int16_t y, float radius, std::int16_t colour = -1,
                  Loc where = Loc::current());
  void floodFill(std::int16_t x, std::int16_t y, std::int16_t paint = -1, std::int16_t border = -1,
                 Loc where = Loc::current());
  void captureBlock(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                    ImageBlock& block, Loc where = Loc::current());
  void putBlock(std::int16_t x, std::int16_t y, const ImageBlock& block,
                Loc where = Loc::current());

  // --- Key traps -------------------------------------------------------------
  void defineTrapKey(std::int16_t slot, std::string_view binding, Loc where = Loc::current());
  // Inline, so that the shooter's handlers, attached on every pass, go
  // straight into their slots.
  void setTrapHandler(std::int16_t slot, TrapHandler handler, Loc where = Loc::current()) {
    beginOperation();
    checkTrapSlot(slot, where);
    traps_.setHandler(slot, std::move(handler));
  }
  template <TrapRoutine F>
  void setTrapHandler(std::int16_t slot, F&& handler, Loc where = Loc::current()) {
    beginOperation();
    checkTrapSlot(slot, where);
    traps_.setHandler(slot, std::forward<F>(handler));
  }
  void enableTrap(std::int16_t slot, Loc where = Loc::current());
  void disableTrap(std::int16_t slot, Loc where = Loc::current());
  // Stops with error 7 where a handler would start past trap::kNestingLimit.
  // Inline, as the shooter calls it before every step: with nothing captured
  // or queued it is the operation's count, one load and a compare, and the
  // count of idle dispatch points.
  void dispatchTraps(Loc where = Loc::current()) {
    countOperation();
    if (traps_.hasEvents()) [[unlikely]]
      return dispatchEvents(where);
    // A program that only dispatches waits for a trap key: after a long run
    // of such dispatch points, each further one rests as a pollKey wait loop
    // does.
    if (--idleDispatchesLeft_ == 0) [[unlikely]]
      restAfterIdleDispatches();
  }

  // --- Tones -----------------------------------------------------------------
  void tone(std::int16_t frequency, float duration, Loc where = Loc::current());

  // --- A game's own time -------------------------------------------------------
  // The host's clock (virtual in headless runs) less the time the program
  // stood paused, for a game that paces itself: after a pause its pace goes
  // on from where it was.
  Clocks now() {
    clockSeenAt_ = operationCount();
    return host_.now() - pausedClocks_;
  }
  // A game's own timed wait (its pace): sleeps until now() reaches
  // `deadline`; returns at once when that has passed.
  void waitUntil(Clocks deadline);

  // --- Numbers, random numbers and run-time errors ----------------------------
  float nextRandom() {
    beginOperation();
    return random_.next();
  }
  [[noreturn]] void stopWithError(std::int16_t number, Loc where = Loc::current());
  [[noreturn]] void stopWithBreak();
  [[noreturn]] void endProgram();

  // --- For hosts and tests -----------------------------------------------------
  const Screen& screen() const { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  KeyBuffer& keyBuffer() { return keyBuffer_; }
  TrapTable& traps() { return traps_; }
  TonePlayer& tonePlayer() { return tonePlayer_; }
  RandomGenerator& random() { return random_; }
  Host& host() { return host_; }
  // Operations run so far. Safe to read from any thread. inputLine counts one
  // more for every key its editor takes, the error prompt one for its pause
  // and one for the key that answers it: the count names every point of the
  // program at which a key can make a difference.
  std::uint64_t operationCount() const { return operations_.load(std::memory_order_relaxed); }

  // --- Key events from the host ------------------------------------------------
  // Input side, any thread: the event waits in the console's inbox and takes
  // effect on the game thread at the program's next operation, or at once if
  // the program waits (the host wakes it). The window's keys come this way.
  void postKey(const PcKeyEvent& event) { inbox_.post(event, intakeAt_); }
  // Game thread: the event takes effect now, at the current count (the
  // headless host's script, a replay).
  void takeKey(const PcKeyEvent& event);
  // Before run: who follows the operations (a recording, a replay), and the
  // first position it wants (OperationWatcher).
  void watchOperations(OperationWatcher* watcher, std::uint64_t firstWanted);
  // The text colours as last given to setTextColour.
  std::uint8_t foreground() const { return foreground_; }
  std::uint8_t background() const { return background_; }
  // Waits until `deadline` on the host's clock, whatever wakes the host early.
  void sleepUntil(Clocks deadline, WaitReason why);

 private:
  // Text: one character at the cursor, with the pending wrap; a line end.
  void writeCharacter(std::uint8_t code);
  void lineEnd();
  void printItem(std::string_view item);
  void scrollTextWindow();
  // Mode 7's side of the text operations (raster.cpp).
  void enterRasterMode();                                      // setScreenMode 7 from text mode
  void clearPicture();                                         // clearScreen in mode 7
  void drawGlyphCell(int row, int column, std::uint8_t code);  // one character into its cell
  void scrollPictureText();  // rows 2-24 up by 8 pixels, row 24 to colour 0
  void xorCursorMark(int row, int column, CursorShape shape);  // inputLine's mark in mode 7
  // Back to the text mode at the end of a program that changed the mode.
  void restoreTextMode();
  // Mode 0 as a switch to it leaves it: blank cells in attribute 7, colours
  // 7 and 0, cursor at 1,1 (text.cpp).
  void enterTextMode();
  // Rows 1-24 form the text window that scrolls; row 25 lies outside it.
  static constexpr int kTextWindowBottom = 24;
  // Scrolls of the text window so far; the line editor follows its line up.
  std::uint64_t scrollCount_ = 0;
  // A key buffer entry without a character: code 0, or 224 or 240 for the
  // grey keys. pollKey and the line editor read such keys by scan code.
  static bool isExtendedEntry(const KeyEntry& entry) {
    return entry.character == 0 || entry.character == 224 || entry.character == 240;
  }
  // The line editor of inputLine (line_editor.cpp).
  friend class LineEditor;
  void changed(ScreenMoment moment) { host_.screenChanged(screen_, moment); }
  // Every operation starts with this. The count tells pollKey's wait loop
  // (an empty poll right after an empty poll) and can stamp key events for
  // replays. Only the game thread writes it, so a plain load and store make
  // the increment. Any operation but an idle dispatch point also ends a run of
  // idle dispatch points.
  std::uint64_t beginOperation() {
    idleDispatchesLeft_ = kDispatchWaitLoopRun;
    return countOperation();
  }
  // Keys posted, a paused program and a watcher's wanted position all make
  // the next count reach intakeAt_: one load and a compare when nothing is due.
  std::uint64_t countOperation() {
    const std::uint64_t done = operations_.load(std::memory_order_relaxed);
    if (done >= intakeAt_.load(std::memory_order_relaxed)) [[unlikely]]
      intake(IntakePoint::Boundary);
    operations_.store(done + 1, std::memory_order_relaxed);
    return done + 1;
  }
  std::atomic<std::uint64_t> operations_{0};
  // Takes in posted keys, lets the watcher see the position, and pauses the
  // program if the keyboard says so. Returns whether key events took effect.
  bool intake(IntakePoint where);
  bool takeInKeys(IntakePoint where);
  void pauseProgram();
  // Every wait of the console sleeps through this: keys due are taken in
  // before the sleep (which is then skipped, so that the caller looks at
  // them first) and after it.
  void rest(Clocks deadline, WaitReason why);
  std::atomic<std::uint64_t> intakeAt_{kNoPosition};
  KeyInbox inbox_;
  std::vector<PcKeyEvent> inboxTaken_;
  OperationWatcher* watcher_ = nullptr;
  std::uint64_t watchAt_ = kNoPosition;
  bool keysTaken_ = false;  // key events took effect since the last intake
  Clocks pausedClocks_ = 0;
  std::uint64_t lastEmptyPoll_ = ~std::uint64_t{0};
  // A wait loop rests this long between two of its turns: short enough that a
  // key is seen at once, long enough that a waiting program leaves the
  // processor alone (the window sleeps until a key or a tick, at least 5 ms).
  static constexpr std::int64_t kWaitLoopRest_ms = 1;
  // Whose looks a wait loop makes: the program's (pollKey, dispatchTraps),
  // each one an operation, or the console's own (the line editor, the error
  // prompt), which count none.
  enum class WaitLoop : std::uint8_t { Program, Console };
  // One rest of a wait loop: `turn` clocks, or more where the host passes
  // over turns (Host::passOverWaitTurns).
  void restInWaitLoop(Clocks turn, WaitLoop loop);
  // The program's own wait loop lets the host pass over turns only once it
  // has rested this many turns in a row without looking at the clock: its
  // turns are then all alike, and a program that leaves its loop after a
  // few empty looks, or reads the clock on the way (a timeout), sees every
  // turn as it comes. A virtual second of the pollKey loop's turns.
  static constexpr std::uint64_t kAlikeTurnsBeforePassingOver = 1000;
  // The count of operations when the program last saw the clock (now(),
  // sleepUntil); the last rest of the program's wait loop, and the turns
  // rested in a row by then.
  std::uint64_t clockSeenAt_ = 0;
  std::uint64_t lastProgramRestAt_ = 0;
  std::uint64_t alikeTurns_ = 0;
  // Dispatch points in a row with nothing to dispatch and no other operation
  // between them: far more than a pass of the shooter holds, which
  // re-attaches its handlers every pass, so only a loop that does nothing but
  // dispatch ever rests.
  static constexpr std::uint32_t kDispatchWaitLoopRun = 1000;
  // Idle dispatch points left before the run counts as a wait loop.
  std::uint32_t idleDispatchesLeft_ = kDispatchWaitLoopRun;
  // dispatchTraps away from its usual case (traps.cpp): a dispatch point
  // with an event captured or queued, which polls and runs at most one
  // handler; and the rest of a long run of idle dispatch points.
  void dispatchEvents(Loc where);
  void restAfterIdleDispatches();

  // The line editor's short beep: a tone queued on the player, not waited for.
  void beep();

  // Ending.
  void writeErrorReport(std::int16_t number, const Loc& where);
  void errorPrompt();
  void finishProgram();

  Host& host_;
  ProgramInfo info_;
  Screen screen_;
  std::uint8_t foreground_ = 7;
  std::uint8_t background_ = 0;
  std::uint8_t attribute_ = 7;
  RasterState raster_;
  KeyBuffer keyBuffer_;
  TrapTable traps_;
  Keyboard keyboard_{keyBuffer_, traps_};
  TonePlayer tonePlayer_;
  RandomGenerator random_;
  // Set once the program has begun to end: no trap handler runs after it.
  bool ending_ = false;
  // Trap handlers running now, each nested inside the one before.
  int trapNesting_ = 0;
  bool modeChanged_ = false;
};

}  // namespace con
