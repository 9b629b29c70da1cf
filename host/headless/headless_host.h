// The headless host: a virtual clock that starts at 0 and advances only where
// the program waits, scripted key events with the keyboard's typematic
// repeat, and the tone player stepped on that clock. One thread; the same
// inputs give the same run, bit for bit.
//
// Endings it makes (through con::HostStop, so that the console ends the
// program in its own way):
// - WaitingForInput: the script has no events left and the program has spent
//   one continuous virtual second in key waits (WaitReason::Key: inputLine on
//   an empty buffer, a pollKey wait loop, the error prompt). Any sleep for
//   another reason (tones, a game's pace, the prompt's pause) starts the
//   second anew, and so does each script event. Repeats of a key still held
//   when the script ends do not: a script that ends on `down` still stops.
//   A replay's keys count as the script's events (keyAt, a key of a replay
//   at its moment: a repeat among them does not start the second anew).
// - TimeLimit: the virtual clock reached the time limit.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "console/console.h"
#include "host/common/replay.h"
#include "host/common/script_player.h"

namespace headless {

using con::Clocks;

// Something that happens at a virtual time: a key event, or any action of the
// script (a dump, a screenshot).
using common::TimedEvent;

// A run waiting this long for a key with nothing left to read stops.
inline constexpr Clocks kInputGiveUp = con::kPitHz;  // one virtual second

class HeadlessHost : public con::Host, public con::SpeakerSink, public common::TimedKeyHost {
 public:
  HeadlessHost() = default;

  // The console this host drives; set before Console::run.
  void attach(con::Console& console) { console_ = &console; }

  // Events in time order (times never decrease). Every event due by a
  // moment has reached the keyboard before the program's next operation.
  void addEvent(TimedEvent event) { script_.add(std::move(event)); }
  // A script (not a recording) played by its times, read as it falls due
  // (common::ScriptPlayer::play).
  void play(const common::Script& script, common::CaptureAction capture) {
    script_.play(script, std::move(capture));
  }

  // Stop with RunEnd::TimeLimit once the virtual clock reaches this.
  void setTimeLimit(Clocks limit) { timeLimit_ = limit; }

  // Extra listeners of the speaker timeline (tone log, WAV).
  void addSpeakerListener(con::SpeakerSink* sink) { listeners_.push_back(sink); }

  // Called at the end of the run, with the final screen (before the text mode
  // is put back) and how the run ended (what Console::run returns).
  std::function<void(const con::Screen&, con::RunEnd)> onProgramEnding;

  // Called just before the virtual clock moves on to `to`, with the screen
  // that stood until then: the screen of the program's last rest, as the
  // clock moves only while the program rests (--video takes its frames so).
  std::function<void(const con::Screen&, Clocks to)> onClockMoving;

  // Called by console-script's input verbs on the game thread: the event takes
  // effect now, and a press starts the typematic repeat as a script's would.
  void keyEventNow(const con::PcKeyEvent& event);

  // A replay's events still to come, at counts rather than times (a stamped
  // script, host/common/replay.h). While it says yes, a key wait gives up
  // only after one virtual second at one count: a wait loop that goes on
  // counting is on its way to the next event.
  void setReplayPending(std::function<bool()> pending) { replayPending_ = std::move(pending); }

  // A replay that gives its keys at their recorded moments (keyAt): while
  // it says yes, key events are still to come, and the second of waiting
  // for input does not count, as with a script's events still to come.
  void setReplayKeysLeft(std::function<bool()> left) { replayKeysLeft_ = std::move(left); }
  // No stop for input before this moment: the recorded run's own end, which
  // may have come later than the replay's keys alone tell (a script's dump
  // after its last key started its second anew).
  void setGiveUpNotBefore(Clocks at) { giveUpNotBefore_ = at; }

  // common::TimedKeyHost: the key takes effect when the clock reaches `at`
  // in a wait, after a tone tick due then, in the order handed over.
  void keyAt(const con::PcKeyEvent& event, Clocks at) override;
  bool keysWaiting() const override { return !replayKeys_.empty(); }
  void giveKeysNow() override;

  // Ends the run now as `how` says, as the host's own endings do.
  [[noreturn]] void stopNow(con::RunEnd how) { stop(now_, how); }

  // Whether Host::consoleIsInteractive answers yes (the default).
  void setConsoleInteractive(bool interactive) { interactive_ = interactive; }

  // How the host stopped the run, once it has (Closed, Input or TimeLimit).
  std::optional<con::RunEnd> stopReason() const { return stopReason_; }

  // con::Host
  Clocks now() override { return now_; }
  void sleepUntil(Clocks deadline, con::WaitReason why) override;
  // Moves the clock straight over the turns that end before the first moment
  // anything can happen (a script event or repeat, a tone tick, the time
  // limit, the end of the second of waiting); the turn that holds it is then
  // rested as before. The same times, wakes and endings as turn after turn,
  // however far away the next event is.
  std::uint64_t passOverWaitTurns(Clocks turn, std::uint64_t mostTurns) override;
  void screenChanged(const con::Screen&, con::ScreenMoment) override {}
  void toneClockStarted() override {}
  void programStarting() override;
  con::SpeakerSink& speaker() override { return *this; }
  bool consoleIsInteractive() override { return interactive_; }
  void programEnding(const con::Screen& screen, con::RunEnd how) override {
    if (onProgramEnding) onProgramEnding(screen, how);
  }

  // con::SpeakerSink
  void toneStarted(Clocks at, std::uint16_t divisor, std::uint16_t length) override;
  void playerStopped(Clocks at) override;

  bool eventsLeft() const { return script_.eventsLeft(); }

  // Rests taken so far: the steps of the virtual clock from one moment to
  // the next (a deadline, an event, a tick), however far each goes.
  std::uint64_t rests() const { return rests_; }

 private:
  [[noreturn]] void stop(Clocks at, con::RunEnd how);
  // Moves the virtual clock on to `to`, telling onClockMoving first.
  void moveClockTo(Clocks to);
  // Plays every script event and repeat due by now.
  common::ScriptPlayer::Played playDue();

  con::Console* console_ = nullptr;
  Clocks now_ = 0;
  Clocks timeLimit_ = con::kNever;
  // Virtual time spent in key waits since the script's last event or the last
  // wait of another kind.
  Clocks idleKeyWait_ = 0;
  common::ScriptPlayer script_{[this](const con::PcKeyEvent& event) {
    if (console_) console_->port().takeKey(event);
  }};
  std::function<bool()> replayPending_;
  std::function<bool()> replayKeysLeft_;
  Clocks giveUpNotBefore_ = 0;
  struct TimedKey {
    con::PcKeyEvent event;
    Clocks at;
  };
  std::deque<TimedKey> replayKeys_;
  // Those of them that are no repeat: a script's event still to come.
  std::size_t replayScriptKeys_ = 0;
  // Whether the second of waiting for input counts: no script event or
  // replay key is still to come.
  bool nothingToCome() const;
  // When the next script event, repeat or replay key is due, or kNever.
  Clocks nextEventAt() const;
  // When a wait for a key that began at `now_` gives up, if it counts.
  Clocks inputGiveUpAt() const;
  std::uint64_t idlePosition_ = 0;
  std::vector<con::SpeakerSink*> listeners_;
  std::optional<con::RunEnd> stopReason_;
  bool interactive_ = true;
  std::uint64_t rests_ = 0;
};

}  // namespace headless
