/*
 * Merges three timed sources into one ordered stream: queued events, a script read through a
 * cursor, and a held key's repeats. A host asks when something is next due, then has everything
 * due by its current time run. Presses and releases from both event sources pass through one
 * function, which updates the repeat timer before delivering them.
 */
#include "host/common/script_player.h"

#include <algorithm>

namespace common {

// The cursor shares ownership of the script's text, so `script` need not outlive this call.
void ScriptPlayer::play(const Script& script, CaptureAction capture) {
  source_ = script.events.cursor();
  capture_ = std::move(capture);
}

con::Clocks ScriptPlayer::nextAt() const {
  con::Clocks nextEvent = events_.empty() ? con::kNever : events_.front().at;
  if (!source_.done()) nextEvent = std::min(nextEvent, source_.event().at);
  return std::min(nextEvent, typematic_.nextRepeatAt());
}

ScriptPlayer::Played ScriptPlayer::runDue(con::Clocks now, const con::Screen& screen) {
  Played played;
  for (;;) {
    const con::Clocks nextAdded = events_.empty() ? con::kNever : events_.front().at;
    const con::Clocks nextRead = source_.done() ? con::kNever : source_.event().at;
    const con::Clocks nextEvent = std::min(nextAdded, nextRead);
    const con::Clocks nextRepeat = typematic_.nextRepeatAt();
    // With all three due at 50, the queued event runs first (strict <), then the script's, then
    // the repeat.
    if (nextRead < nextAdded && nextRead <= now && nextRead <= nextRepeat) {
      played.events = true;
      const ScriptEvent& e = source_.event();
      if (e.action == ScriptAction::Key) {
        // Copied first, since next() overwrites the event `e` refers to.
        const con::PcKeyEvent key = e.key;
        const con::Clocks at = e.at;
        source_.next();
        keyEventNow(key, at);
        played.keys = true;
      } else {
        const ScriptEvent capture = e;
        const std::size_t index = source_.index();
        source_.next();
        if (capture_) capture_(capture, index, screen);
      }
    } else if (nextEvent <= now && nextEvent <= nextRepeat) {
      TimedEvent event = std::move(events_.front());
      events_.pop_front();
      played.events = true;
      if (event.action) event.action(screen);
      if (event.key) {
        // Passing event.at rather than `now` times repeats from the scheduled press, even when
        // this runs late.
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
