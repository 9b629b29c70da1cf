#include "host/common/replay.h"

#include <cinttypes>

#include "host/common/key_names.h"
#include "host/render/atomic_file.h"

namespace common {

namespace {

// 64-bit FNV-1a: each byte is XORed in before the multiplication, which wraps modulo 2^64.
struct Fnv {
  std::uint64_t hash = 14695981039346656037ull;
  void byte(std::uint8_t b) { hash = (hash ^ b) * 1099511628211ull; }
  void word(std::uint32_t w) {
    // Low byte first by shifting, so the hash does not depend on the machine's byte order.
    for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(w >> (8 * i)));
  }
};

// The time beside a stamp, for reading: milliseconds of the host's clock.
std::string msText(con::Clocks at) {
  const std::int64_t us = con::usFromClocks(at);
  char text[32];
  // The padding keeps the fraction right: 5007 microseconds read "5.007", not "5.7".
  std::snprintf(text, sizeof text, "%" PRId64 ".%03" PRId64, us / 1000, us % 1000);
  return text;
}

std::string keyText(const con::PcKeyEvent& event) {
  const char* verb = event.action == con::KeyAction::Press     ? "down"
                     : event.action == con::KeyAction::Release ? "up"
                                                               : "repeat";
  const std::optional<std::string_view> name = nameOfKey(event.key);
  std::string text = std::string(verb) + " " + std::string(name.value_or("?"));
  // The character is written as a number, so a blank or control character cannot break the line. A
  // release carries none.
  if (event.character && event.action != con::KeyAction::Release)
    text += " char=" + std::to_string(*event.character);
  return text;
}

}  // namespace

std::uint64_t stateHash(con::Console& console) {
  const con::Screen& screen = console.screen();
  Fnv f;
  f.byte(static_cast<std::uint8_t>(screen.mode));
  f.byte(static_cast<std::uint8_t>(screen.columns));
  if (screen.mode == con::ScreenMode::Raster) {
    for (const std::uint8_t p : screen.pixels) f.byte(p);
  } else {
    for (const con::TextCell& c : screen.cells) {
      f.byte(c.character);
      f.byte(c.attribute);
    }
  }
  f.byte(static_cast<std::uint8_t>(screen.cursorRow));
  f.byte(static_cast<std::uint8_t>(screen.cursorColumn));
  f.byte(static_cast<std::uint8_t>(screen.cursorShape));
  f.byte(console.foreground());
  f.byte(console.background());
  f.word(console.port().randomState());
  std::array<con::KeyEntry, con::KeyBuffer::kCapacity> keys{};
  const int waiting = console.port().keysWaiting(keys);
  f.byte(static_cast<std::uint8_t>(waiting));
  for (int i = 0; i < waiting; ++i) {
    f.byte(keys[i].character);
    f.byte(keys[i].scanCode);
  }
  return f.hash;
}

std::string hashText(std::uint64_t hash) {
  // Sixteen digits, padded with zeros, and the terminating null.
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

// --- Recorder ---------------------------------------------------------------------

Recorder::~Recorder() {
  // Closes a recording that finish was not called for; finish clears file_, so nothing is closed
  // twice.
  if (file_) std::fclose(file_);
}

bool Recorder::open(const std::string& path, std::string& error) {
  path_ = path;
  // Under its name once finished whole (host/render/atomic_file.h).
  std::FILE* file = render::openAtomic(path);
  if (!file) {
    error = "cannot create " + path;
    return false;
  }
  // The game thread writes here: a large buffer keeps it from the disk.
  std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
  openStream(file);
  return true;
}

void Recorder::openStream(std::FILE* stream) {
  file_ = stream;
  std::fprintf(file_,
               "# %s recording: each key event stamped with the operation count at which it\n"
               "# took effect. @COUNT TIME_MS VERB ...; replay with --script or --verify.\n",
               programName_.c_str());
}

std::string Recorder::lineText(std::uint64_t position, const std::string& text) {
  return "@" + std::to_string(position) + " " + msText(console_.port().hostNow()) + " " + text +
         "\n";
}

void Recorder::line(std::uint64_t position, const std::string& text) {
  if (!file_) return;
  std::fputs(lineText(position, text).c_str(), file_);
}

void Recorder::keyTakenIn(const con::PcKeyEvent& event, std::uint64_t position) {
  line(position, keyText(event));
  // The key's effect is not visible yet, so its check is only noted here and written by
  // positionReached at a boundary.
  checkOwed_ = position;
}

// Writes a check at multiples of kCheckEvery and wherever a key left one owed, but not during a
// wait, when the operation is still under way.
std::uint64_t Recorder::positionReached(std::uint64_t position, con::IntakePoint where) {
  if (where == con::IntakePoint::Boundary &&
      (position % kCheckEvery == 0 || checkOwed_ == position)) {
    line(position, "check " + hashText(stateHash(console_)));
    checkOwed_ = con::kNoPosition;
  }
  // Keys that came while the program waited are checked once the operation
  // has ended.
  if (checkOwed_ == position) return position;
  // The next multiple strictly after this position: if kCheckEvery were 1000, 2500 would give 3000
  // and 3000 would give 4000.
  return (position / kCheckEvery + 1) * kCheckEvery;
}

std::string Recorder::endLineNow(con::RunEnd how) {
  return lineText(console_.operationCount(),
                  "end " + hashText(stateHash(console_)) + " " + std::string(runEndName(how)));
}

void Recorder::programEnded(con::RunEnd how) {
  if (file_) std::fputs(endLineNow(how).c_str(), file_);
}

bool Recorder::finishAndReport() {
  std::string error;
  if (finish(error)) return true;
  std::fprintf(stderr, "%s: %s\n", programName_.c_str(), error.c_str());
  return false;
}

bool Recorder::finish(std::string& error) {
  if (!file_) return true;
  const bool failed = render::closeAtomic(file_) != 0;
  file_ = nullptr;
  if (failed) {
    error = "could not write the whole recording " + path_;
    return false;
  }
  return true;
}

// --- ReplayFeed -------------------------------------------------------------------

ReplayFeed::ReplayFeed(con::Console& console, const Script& script, Mode mode,
                       std::function<void(const ScriptEvent&)> action,
                       std::function<void(con::RunEnd)> stop, TimedKeyHost* timed)
    : console_(console),
      script_(script),
      mode_(mode),
      action_(std::move(action)),
      stop_(std::move(stop)),
      next_(script.events.cursor()),
      scriptEventsLeft_(script.events.size() - script.events.checks() - script.events.repeats()),
      timed_(timed) {}

bool ReplayFeed::playsAtMoments(const Script& script) {
  return script.stamped && script.end &&
         (script.end->how == con::RunEnd::Input || script.end->how == con::RunEnd::TimeLimit);
}

bool ReplayFeed::eventsLeft() const {
  return !next_.done() || handedKeysWaiting();
}

std::uint64_t ReplayFeed::firstWanted() const {
  return nextWanted(con::IntakePoint::Boundary, 0);
}

std::uint64_t ReplayFeed::nextWanted(con::IntakePoint, std::uint64_t) const {
  // Keys handed over take effect within their count; a wait there that
  // only looks for a key may then pass over its turns up to their moment.
  // Should the count move on first, the next intake is at the next count,
  // and the replay differs.
  if (handedKeysWaiting()) return handedAt_ + 1;
  if (!next_.done()) return next_.event().position;
  // A run stopped from outside stops at its end's count; one that the host
  // ends by itself must end there, and is seen again only if it goes on.
  if (script_.end) return script_.end->position + (timed_ ? 1 : 0);
  return con::kNoPosition;
}

void ReplayFeed::differs(std::uint64_t position, std::string what, OnDifference then) {
  if (divergedAt_) return;
  divergedAt_ = position;
  difference_ = std::move(what);
  // Verifying, the outcome is known: the rest need not run.
  if (mode_ == Mode::Verify) {
    if (then == OnDifference::StopTheRun) stop_(con::RunEnd::Closed);
    return;
  }
  std::fprintf(stderr, "%s: the replay differs from the recording at operation %" PRIu64 ": %s\n",
               script_.fileName.c_str(), position, difference_.c_str());
}

con::Clocks ReplayFeed::momentOf(const ScriptEvent& e) const {
  // A time is written to the microsecond, a clock is finer: a repeat falls
  // between, where the keyboard's delay and period put it.
  if (e.key.action == con::KeyAction::Repeat) {
    const con::Clocks due = typematic_.nextRepeatAt();
    if (due != con::kNever && con::usFromClocks(due) == con::usFromClocks(e.at)) return due;
  }
  return e.at;
}

bool ReplayFeed::afterTheEnd(const ScriptEvent& e) const {
  // No key of a run comes after the moment it ended.
  return timed_ && script_.end && e.action == ScriptAction::Key &&
         con::usFromClocks(momentOf(e)) > con::usFromClocks(script_.end->at);
}

void ReplayFeed::handOver(std::uint64_t position) {
  const ScriptEvent& e = next_.event();
  const con::PcKeyEvent key = e.key;
  const con::Clocks at = momentOf(e);
  if (handedAt_ != position) handedLine_ = e.line;
  if (key.action != con::KeyAction::Repeat) --scriptEventsLeft_;
  next_.next();
  handedAt_ = position;
  timed_->keyAt(key, at);
}

void ReplayFeed::keyTakenIn(const con::PcKeyEvent& event, std::uint64_t position) {
  if (!timed_) return;
  const con::Clocks now = console_.port().hostNow();
  if (event.action == con::KeyAction::Press) typematic_.pressed(event.key, now);
  if (event.action == con::KeyAction::Release) typematic_.released(event.key);
  if (event.action == con::KeyAction::Repeat && typematic_.nextRepeatAt() != con::kNever)
    typematic_.takeRepeat();
  // The next key of the same count goes to the host once this one has taken
  // effect, its moment told by the keys before it.
  if (handedAt_ == position && !next_.done()) {
    const ScriptEvent& e = next_.event();
    if (e.position == position && e.action == ScriptAction::Key && !afterTheEnd(e))
      handOver(position);
  }
}

std::uint64_t ReplayFeed::positionReached(std::uint64_t position, con::IntakePoint where) {
  if (handedAt_ != con::kNoPosition) {
    if (timed_->keysWaiting()) {
      // Still in their count, waiting for their moment.
      if (position == handedAt_ && where == con::IntakePoint::Wait) return handedAt_ + 1;
      // The operation ended before their moment came: they take effect now,
      // at the end of their count, or late (and the replay differs).
      timed_->giveKeysNow();
      if (position != handedAt_)
        differs(handedAt_, "the program went on before the key of line " +
                               std::to_string(handedLine_) + " took effect");
    }
    handedAt_ = con::kNoPosition;
  }
  while (!next_.done() && next_.event().position <= position) {
    const ScriptEvent& e = next_.event();
    if (e.action == ScriptAction::Check) {
      // Compared once its operation has ended.
      if (where == con::IntakePoint::Wait && e.position == position) break;
      const bool compared = e.position == position;
      const std::uint64_t hash = e.hash;
      next_.next();
      if (compared && stateHash(console_) != hash)
        differs(position, "the screen or state differs from the recording's check");
      continue;
    }
    if (afterTheEnd(e)) {
      // It takes effect at its count.
      differs(position,
              "the key of line " + std::to_string(e.line) + " comes after the recorded end's time");
    } else if (timed_ && e.action == ScriptAction::Key && e.position == position &&
               (where == con::IntakePoint::Wait || console_.port().paused()) &&
               momentOf(e) > console_.port().hostNow()) {
      // The recorded run took it later in this wait, or in the pause that
      // begins at this boundary: the host gives it then.
      handOver(position);
      return nextWanted(where, position);
    }
    if (e.action != ScriptAction::Key || e.key.action != con::KeyAction::Repeat)
      --scriptEventsLeft_;
    if (e.action == ScriptAction::Key) {
      const con::PcKeyEvent key = e.key;
      next_.next();
      console_.port().takeKey(key);
    } else {
      const ScriptEvent capture = e;
      next_.next();
      action_(capture);
    }
  }
  if (timed_ && next_.done() && script_.end && position > script_.end->position) {
    // The host would have ended the recorded run by now.
    const RecordedEnd& end = *script_.end;
    differs(end.position, "the run went on past operation " + std::to_string(end.position) +
                              ", where the recorded one ended (" +
                              std::string(runEndName(end.how)) + ")");
    stop_(end.how);
  }
  if (!timed_ && next_.done() && script_.end && position >= script_.end->position) {
    const RecordedEnd& end = *script_.end;
    if (end.how != con::RunEnd::Program) {
      // Where the recorded run was stopped from outside, the replay stops.
      stop_(end.how);
    } else if (where == con::IntakePoint::Boundary && !divergedAt_) {
      differs(end.position, "the program goes on where the recorded one ended");
    }
  }
  return nextWanted(where, position);
}

void ReplayFeed::programEnded(con::RunEnd how) {
  if (divergedAt_) return;
  const std::uint64_t position = console_.operationCount();
  if (eventsLeft()) {
    const int line = handedKeysWaiting() ? handedLine_ : next_.event().line;
    differs(
        position,
        "the program ended before the recording's last events (line " + std::to_string(line) + ")",
        OnDifference::LetTheRunEnd);
    return;
  }
  if (!script_.end) return;
  const RecordedEnd& end = *script_.end;
  if (position != end.position || how != end.how) {
    differs(std::min(position, end.position),
            "the run ended at operation " + std::to_string(position) + " (" +
                std::string(runEndName(how)) + "), the recorded one at " +
                std::to_string(end.position) + " (" + std::string(runEndName(end.how)) + ")",
            OnDifference::LetTheRunEnd);
  } else if (stateHash(console_) != end.hash) {
    differs(position, "the final screen or state differs from the recording's",
            OnDifference::LetTheRunEnd);
  }
}

void RunWatchers::watch(con::Console& console, ReplayFeed* feed, Recorder* recorder) {
  if (feed && recorder) {
    pair_.emplace(*feed, *recorder);
    console.port().watchOperations(&*pair_, std::min(feed->firstWanted(), Recorder::firstWanted()));
  } else if (feed) {
    console.port().watchOperations(feed, feed->firstWanted());
  } else if (recorder) {
    console.port().watchOperations(recorder, Recorder::firstWanted());
  }
}

}  // namespace common
