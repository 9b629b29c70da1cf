/*
 * Records a run as text lines stamped with the console's operation count, and plays such a script
 * back at the same counts. The recorder needs open before it writes anything and finish to learn
 * whether the writing succeeded; in between it logs keys, checks and the end. The feed walks the
 * script with one index, next_, and compares the replay with the recorded hashes. Both answer
 * positionReached with the next position they want to be called at. Both use stateHash, so
 * changing which bytes it covers, or their order, makes existing recordings differ.
 */
#include "host/common/replay.h"

#include <cinttypes>

#include "host/common/key_names.h"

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
  // Only the memory that the mode shows is hashed.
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
  f.word(console.random().state());
  std::array<con::KeyEntry, con::KeyBuffer::kCapacity> keys{};
  const int waiting = console.keyBuffer().copyTo(keys);
  // The count goes in before the entries; slots beyond it are not hashed.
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
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot create " + path;
    return false;
  }
  // The game thread writes here: a large buffer keeps it from the disk.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  // The first write has to come after setvbuf, which must precede other operations on the stream.
  std::fprintf(file_,
               "# %s recording: each key event stamped with the operation count at which it\n"
               "# took effect. @COUNT TIME_MS VERB ...; replay with --script or --verify.\n",
               programName_.c_str());
  return true;
}

void Recorder::line(std::uint64_t position, const std::string& text) {
  // Without an open file the recorder stays silent.
  if (!file_) return;
  std::fprintf(file_, "@%" PRIu64 " %s %s\n", position, msText(console_.host().now()).c_str(),
               text.c_str());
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

void Recorder::programEnded(RunEnd how) {
  line(console_.operationCount(),
       "end " + hashText(stateHash(console_)) + " " + std::string(runEndName(how)));
}

bool Recorder::finish(std::string& error) {
  if (!file_) return true;
  // Earlier writes go unchecked, so their failures are collected here, before fclose takes the
  // stream away.
  const bool failed = std::ferror(file_) != 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed || !closed) {
    error = "could not write the whole recording " + path_;
    return false;
  }
  return true;
}

// --- ReplayFeed -------------------------------------------------------------------

ReplayFeed::ReplayFeed(con::Console& console, const Script& script, Mode mode,
                       std::function<void(const ScriptEvent&)> action,
                       std::function<void(RunEnd)> stop)
    : console_(console),
      script_(script),
      mode_(mode),
      action_(std::move(action)),
      stop_(std::move(stop)) {}

std::uint64_t ReplayFeed::firstWanted() const {
  return nextWanted(con::IntakePoint::Boundary, 0);
}

// Events come first, then the recorded end. The answer can equal the current position when a check
// is still waiting for its boundary.
std::uint64_t ReplayFeed::nextWanted(con::IntakePoint, std::uint64_t) const {
  if (eventsLeft()) return script_.events[next_].position;
  if (script_.end) return script_.end->position;
  return con::kNoPosition;
}

void ReplayFeed::differs(std::uint64_t position, std::string what, bool stop) {
  // Only the first difference counts; later ones are mostly its consequences.
  if (divergedAt_) return;
  divergedAt_ = position;
  difference_ = std::move(what);
  // Verifying, the outcome is known: the rest need not run.
  if (mode_ == Mode::Verify) {
    if (stop) stop_(RunEnd::Closed);
    return;
  }
  std::fprintf(stderr, "%s: the replay differs from the recording at operation %" PRIu64 ": %s\n",
               script_.fileName.c_str(), position, difference_.c_str());
}

// Handles the events due up to `position`, in script order. A check at 500 met during a wait at
// 500 stays in place, and the boundary call at 500 compares it.
std::uint64_t ReplayFeed::positionReached(std::uint64_t position, con::IntakePoint where) {
  while (eventsLeft() && script_.events[next_].position <= position) {
    const ScriptEvent& e = script_.events[next_];
    if (e.action == ScriptAction::Check) {
      // Compared once its operation has ended.
      if (where == con::IntakePoint::Wait && e.position == position) break;
      ++next_;
      // A check whose position has already been passed is dropped uncompared, as its state is
      // gone.
      if (e.position == position && stateHash(console_) != e.hash)
        differs(position, "the screen or state differs from the recording's check");
      continue;
    }
    // Moved on before the event is handed out, so a call back into the feed cannot deliver it
    // twice.
    ++next_;
    if (e.action == ScriptAction::Key)
      console_.takeKey(e.key);
    else
      action_(e);
  }
  // The end is considered only once all events are used up.
  if (!eventsLeft() && script_.end && position >= script_.end->position) {
    const RecordedEnd& end = *script_.end;
    if (end.how != RunEnd::Program) {
      // Where the recorded run was stopped from outside, the replay stops.
      stop_(end.how);
    } else if (where == con::IntakePoint::Boundary && !divergedAt_) {
      differs(end.position, "the program goes on where the recorded one ended");
    }
  }
  return nextWanted(where, position);
}

// Tests from coarse to fine: events left over, then where and how the run ended, then the final
// hash. They pass false for `stop`, as the run is already over.
void ReplayFeed::programEnded(RunEnd how) {
  if (divergedAt_) return;
  const std::uint64_t position = console_.operationCount();
  if (eventsLeft()) {
    differs(position,
            "the program ended before the recording's last events (line " +
                std::to_string(script_.events[next_].line) + ")",
            false);
    return;
  }
  // A script without a recorded end has nothing to compare with.
  if (!script_.end) return;
  const RecordedEnd& end = *script_.end;
  if (position != end.position || how != end.how) {
    // The earlier of the two ends is where the runs part: 480 against a recorded 500 reports 480.
    differs(std::min(position, end.position),
            "the run ended at operation " + std::to_string(position) + " (" +
                std::string(runEndName(how)) + "), the recorded one at " +
                std::to_string(end.position) + " (" + std::string(runEndName(end.how)) + ")",
            false);
  } else if (stateHash(console_) != end.hash) {
    differs(position, "the final screen or state differs from the recording's", false);
  }
}

}  // namespace common
