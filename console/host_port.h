// The console's narrow port for hosts: what a host does with the console it
// runs, beside Console::run. Its input side hands in key events, its tone
// clock ticks the tone player, and a recording or a replay follows the
// operations and reads what a check records.
//
// Console::port() gives one; it holds references into that console, so it
// lives no longer than it.
#pragma once

#include <array>
#include <cstdint>

#include "console/host.h"
#include "console/key_intake.h"
#include "console/keyboard.h"
#include "console/numbers.h"
#include "console/tones.h"

namespace con {

class Console;

// The tone clock's side of the tone player: the time of its next tick, and
// the tick. Made from the player, so that a tone clock can be built on any.
class ToneTicks {
 public:
  // Not explicit: a tone clock takes a player as its ticks.
  ToneTicks(TonePlayer& player) : player_(&player) {}
  // Any thread: the time of the next tick, or kNever while the player stops.
  Clocks nextTickAt() const { return player_->nextTickAt(); }
  bool running() const { return player_->running(); }
  // The tone clock: the tick due now, or only the one due at `due`.
  void tick() { player_->tick(); }
  bool tickIfDue(Clocks due) { return player_->tickIfDue(due); }

 private:
  TonePlayer* player_;
};

class HostPort {
 public:
  // Input side, any thread: the event waits and takes effect on the game
  // thread at the program's next operation, or at once if the program waits
  // (the host wakes it). The window's and the terminal's keys come this way.
  void postKey(const PcKeyEvent& event) { intake_.post(event); }
  // Game thread: the event takes effect now, at the current count (the
  // headless host's script, a replay).
  void takeKey(const PcKeyEvent& event) { intake_.take(event); }
  // Before run: who follows the operations (a recording, a replay), and the
  // first position it wants (OperationWatcher).
  void watchOperations(OperationWatcher* watcher, std::uint64_t firstWanted) {
    intake_.watch(watcher, firstWanted);
  }
  // Operations run so far (Console::operationCount). Any thread.
  std::uint64_t operationCount() const { return intake_.operationCount(); }
  // Whether the keyboard holds the program paused.
  bool paused() const { return keyboard_.paused(); }
  // The tone player, for the host's tone clock.
  ToneTicks tones() { return tonePlayer_; }
  // The host's own clock, as the console reads it, without counting as the
  // program seeing its clock (Console::now does).
  Clocks hostNow() { return host_.now(); }

  // What a recording's check holds beside the screen and the colours: the
  // random generator's state, and the keys waiting in the buffer, oldest
  // first, into `out` (returns how many).
  std::uint32_t randomState() const { return random_.state(); }
  int keysWaiting(std::array<KeyEntry, KeyBuffer::kCapacity>& out) const {
    return keyBuffer_.copyTo(out);
  }

 private:
  friend class Console;
  HostPort(KeyIntake& intake, Keyboard& keyboard, const KeyBuffer& keyBuffer,
           TonePlayer& tonePlayer, const RandomGenerator& random, Host& host)
      : intake_(intake),
        keyboard_(keyboard),
        keyBuffer_(keyBuffer),
        tonePlayer_(tonePlayer),
        random_(random),
        host_(host) {}
  KeyIntake& intake_;
  Keyboard& keyboard_;
  const KeyBuffer& keyBuffer_;
  TonePlayer& tonePlayer_;
  const RandomGenerator& random_;
  Host& host_;
};

}  // namespace con
