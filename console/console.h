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
#include "console/host_port.h"
#include "console/key_intake.h"
#include "console/keyboard.h"
#include "console/numbers.h"
#include "console/raster.h"
#include "console/screen.h"
#include "console/tones.h"
#include "console/traps.h"
#include "console/wait_loops.h"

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

namespace testing {
class ConsoleAccess;
}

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
  // Returns how the run ended: Program, or what a HostStop said.
  RunEnd run(const std::function<void(Console&)>& program);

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
    if (waitLoops_.idleDispatchPoint()) [[unlikely]]
      waitLoops_.restAfterIdleDispatches();
  }

  // --- Tones -----------------------------------------------------------------
  void tone(std::int16_t frequency, float duration, Loc where = Loc::current());

  // --- A game's own time -------------------------------------------------------
  // The host's clock (virtual in headless runs) less the time the program
  // stood paused, for a game that paces itself: after a pause its pace goes
  // on from where it was.
  Clocks now() {
    waitLoops_.clockSeen(operationCount());
    return host_.now() - intake_.pausedClocks();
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
  // What the screen shows now.
  const Screen& screen() const { return screen_; }
  // Operations run so far. Safe to read from any thread. inputLine counts one
  // more for every key its editor takes, the error prompt one for its pause
  // and one for the key that answers it: the count names every point of the
  // program at which a key can make a difference.
  std::uint64_t operationCount() const { return intake_.operationCount(); }
  // The game's own timed waits so far (waitUntil, also those already over):
  // the shooter's passes, which begin with one each, for a host that
  // measures its pace. Game thread.
  std::uint64_t timedWaitCount() const { return timedWaits_; }
  // The text colours as last given to setTextColour.
  std::uint8_t foreground() const { return foreground_; }
  std::uint8_t background() const { return background_; }
  // Waits until `deadline` on the host's clock, whatever wakes the host early.
  // Not an operation: for tools and tests that drive the console as a
  // program would (a script's sleep, a sound check's pause).
  void sleepUntil(Clocks deadline, WaitReason why);
  // The host's port into this console (console/host_port.h).
  HostPort port() { return {intake_, keyboard_, keyBuffer_, tonePlayer_, random_, host_}; }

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
  // replays. Any operation but an idle dispatch point also ends a run of
  // idle dispatch points.
  std::uint64_t beginOperation() {
    waitLoops_.operationBegan();
    return countOperation();
  }
  // Keys posted, a paused program and a watcher's wanted position all make
  // the next count an intake point (KeyIntake).
  std::uint64_t countOperation() { return intake_.countOperation(); }
  // Every wait of the console sleeps through this (KeyIntake::rest).
  void rest(Clocks deadline, WaitReason why) { intake_.rest(deadline, why); }
  // dispatchTraps away from its usual case (traps.cpp): a dispatch point
  // with an event captured or queued, which polls and runs at most one
  // handler.
  void dispatchEvents(Loc where);

  // The line editor's short beep: a tone queued on the player, not waited for.
  void beep();

  // Ending.
  void writeErrorReport(std::int16_t number, const Loc& where);
  void errorPrompt();
  void finishProgram(RunEnd how);
  friend class testing::ConsoleAccess;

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
  KeyIntake intake_{host_, keyboard_, tonePlayer_, screen_};
  WaitLoops waitLoops_{host_, intake_, screen_};
  // Set once the program has begun to end: no trap handler runs after it.
  bool ending_ = false;
  std::uint64_t timedWaits_ = 0;
  // Trap handlers running now, each nested inside the one before.
  int trapNesting_ = 0;
  bool modeChanged_ = false;
};

}  // namespace con
