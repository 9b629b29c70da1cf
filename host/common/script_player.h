// Plays timed script events on a host's clock, the same way in both hosts:
// every event due by a moment has happened by then, in script order, so keys
// typed ahead all wait in the key buffer (or the trap flags) before the
// program's next operation looks. A held key repeats on the keyboard's
// typematic timer (host/common/typematic.h).
//
// The headless host runs it from its sleeps on the virtual clock and once
// before the program's first operation; the window runs it on its main thread
// on the real clock, and once before the game thread starts.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/host.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "host/common/script.h"
#include "host/common/typematic.h"

namespace common {

// Something that happens at a time: a key event, or an action of the script
// (a dump, a screenshot) given the screen of that moment.
struct TimedEvent {
  con::Clocks at = 0;
  std::optional<con::PcKeyEvent> key;
  std::function<void(const con::Screen&)> action;
};

// A capture (a dump or a screenshot line) of a script that plays by its
// times, handed the screen of its moment and its index in the script's
// events.
using CaptureAction =
    std::function<void(const ScriptEvent& capture, std::size_t index, const con::Screen&)>;

class ScriptPlayer {
 public:
  // Where the key events go: the console's keyboard (and, in the window, a
  // wake-up of the game thread).
  using KeySink = std::function<void(const con::PcKeyEvent&)>;
  explicit ScriptPlayer(KeySink deliver) : deliver_(std::move(deliver)) {}

  // Appends an event; times never decrease.
  void add(TimedEvent event) { events_.push_back(std::move(event)); }
  // Plays a script (not a recording) by its times: each key event at its
  // time, each capture handed to `capture`. Its events are read as they
  // fall due, so the player holds none of them; at equal times those added
  // come first.
  void play(const Script& script, CaptureAction capture);
  bool eventsLeft() const { return !events_.empty() || !source_.done(); }

  // When the next script event or repeat is due, or kNever.
  con::Clocks nextAt() const;

  struct Played {
    bool keys = false;    // key events (the script's or repeats) reached the keyboard
    bool events = false;  // events of the script itself ran (not only repeats)
  };
  // Runs, in time order, every script event and every repeat due at or before
  // `now`; at equal times the script's events come before the repeat.
  Played runDue(con::Clocks now, const con::Screen& screen);

  // A key event from elsewhere at `now` (console-script's key verbs): it goes
  // to the keyboard at once, and a press starts the typematic repeat.
  void keyEventNow(const con::PcKeyEvent& event, con::Clocks now);

 private:
  KeySink deliver_;
  std::deque<TimedEvent> events_;
  ScriptEvents::Cursor source_;
  CaptureAction capture_;
  TypematicRepeat typematic_;
};

// Called by the hosts on the real clock as they start, for a script that plays
// by its times: a player that hands its keys to `deliver` and writes each
// capture of what the host shows at the capture's moment, stamped with the
// host's clock `now`, as the script's captures are written headless. A
// capture that cannot be written is handed to `failed` as "FILE:LINE: why";
// the run goes on.
std::unique_ptr<ScriptPlayer> playWithCaptures(const Script& script, ScriptPlayer::KeySink deliver,
                                               std::function<con::Clocks()> now,
                                               std::function<void(const std::string&)> failed);

}  // namespace common
