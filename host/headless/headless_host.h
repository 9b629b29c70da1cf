// The headless host: a virtual clock that starts at 0 and advances only where
// the program waits, scripted key events, and the tone player stepped on that
// clock. One thread; the same inputs give the same run, bit for bit.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "console/console.h"

namespace hl {

using con::Clocks;

// Something that happens at a virtual time: a key event, or any action of the
// script (a dump, a screenshot).
struct TimedEvent {
  Clocks at = 0;
  std::optional<con::PcKeyEvent> key;
  std::function<void(const con::Screen&)> action;
};

class HeadlessHost : public con::Host, public con::SpeakerSink {
 public:
  HeadlessHost() = default;

  // The console this host drives; set before Console::run.
  void attach(con::Console& console) { console_ = &console; }

  // Events in time order (times never decrease).
  void addEvent(TimedEvent event) { events_.push_back(std::move(event)); }

  // Stop with HostStopReason::TimeLimit once the virtual clock reaches this.
  void setTimeLimit(Clocks limit) { timeLimit_ = limit; }

  // Extra listeners of the speaker timeline (tone log, WAV).
  void addSpeakerListener(con::SpeakerSink* sink) { listeners_.push_back(sink); }

  // Called at the end of the run, with the final screen (before the text mode
  // is put back).
  std::function<void(const con::Screen&)> onProgramEnding;

  // con::Host
  Clocks now() override { return now_; }
  void sleepUntil(Clocks deadline, con::WaitReason why) override;
  void screenChanged(const con::Screen&) override {}
  void toneClockStarted() override {}
  con::SpeakerSink& speaker() override { return *this; }
  void programEnding(const con::Screen& screen) override {
    if (onProgramEnding) onProgramEnding(screen);
  }

  // con::SpeakerSink
  void toneStarted(Clocks at, std::uint16_t divisor, std::uint16_t length) override;
  void playerStopped(Clocks at) override;

  bool eventsLeft() const { return !events_.empty(); }

 private:
  void runEvent(TimedEvent& event);

  con::Console* console_ = nullptr;
  Clocks now_ = 0;
  Clocks timeLimit_ = con::kNever;
  // Virtual time spent waiting for a key since the last event of the script.
  Clocks idleKeyWait_ = 0;
  std::deque<TimedEvent> events_;
  std::vector<con::SpeakerSink*> listeners_;
};

}  // namespace hl
