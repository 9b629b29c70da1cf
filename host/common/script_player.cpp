/*
 * Turns a script into timed events and plays them merged with the keyboard's typematic repeats.
 * Script events wait in a queue with the earliest in front, and runDue keeps taking the earlier of
 * that front and the next repeat until neither is due. Script keys and keys from outside both pass
 * through keyEventNow, so they start and stop repeats alike.
 */
#include "host/common/script_player.h"

#include <algorithm>

namespace common {

std::vector<TimedEvent> timedEventsOf(const Script& script, const CaptureAction& capture) {
  std::vector<TimedEvent> events;
  events.reserve(script.events.size());
  for (std::size_t i = 0; i < script.events.size(); ++i) {
    const ScriptEvent& e = script.events[i];
    TimedEvent event{e.at, std::nullopt, {}};
    if (e.action == ScriptAction::Key)
      event.key = e.key;
    else
      event.action = [capture, e, i](const con::Screen& screen) { capture(e, i, screen); };
    events.push_back(std::move(event));
  }
  return events;
}

con::Clocks ScriptPlayer::nextAt() const {
  const con::Clocks nextEvent = events_.empty() ? con::kNever : events_.front().at;
  return std::min(nextEvent, typematic_.nextRepeatAt());
}

ScriptPlayer::Played ScriptPlayer::runDue(con::Clocks now, const con::Screen& screen) {
  Played played;
  for (;;) {
    const con::Clocks nextEvent = events_.empty() ? con::kNever : events_.front().at;
    const con::Clocks nextRepeat = typematic_.nextRepeatAt();
    // At a tie the script goes first, so a release due at the same clock as a repeat still cancels
    // it.
    if (nextEvent <= now && nextEvent <= nextRepeat) {
      TimedEvent event = std::move(events_.front());
      events_.pop_front();
      played.events = true;
      if (event.action) event.action(screen);
      if (event.key) {
        // The press counts from event.at, not `now`: pressed at 0 ms and played at 700 ms, it
        // leaves repeats due at 500, 592 and 684 ms for this loop.
        keyEventNow(*event.key, event.at);
        played.keys = true;
      }
    } else if (nextRepeat <= now) {
      deliver_({typematic_.takeRepeat(), con::KeyAction::Repeat, std::nullopt});
      played.keys = true;
    } else {
      return played;
    }
  }
}

void ScriptPlayer::keyEventNow(const con::PcKeyEvent& event, con::Clocks now) {
  if (event.action == con::KeyAction::Press) typematic_.pressed(event.key, now);
  if (event.action == con::KeyAction::Release) typematic_.released(event.key);
  deliver_(event);
}

}  // namespace common
