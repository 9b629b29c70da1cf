// Verified replays: a recording of a run's key events, each stamped with the
// operation count at which it took effect, and the replay of one.
//
// A recording is a stamped script (host/common/script.h). Beside the key
// events it holds checks, the screen and state hash once an operation has
// ended: after every operation at which key events took effect and after
// every kCheckEvery-th operation; and an end line with the final count, the
// final hash and how the run ended. The program's state depends only on its
// keys and the counts at which they took effect, so a recording made in the
// window replays headless, bit for bit, on any machine.
//
// Both run on the game thread as the console's OperationWatcher, set up by
// the host (headless or window) before the program starts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "host/common/script.h"
#include "host/common/typematic.h"

namespace common {

// A check every this many operations besides those at key events: the
// count a replay reports for a difference is at most this far past the
// operation that made it (at a key event's own count when it shows there).
// The shooter runs some 50000 operations a second, so its recordings carry
// about 50 checks a second; the dodging game runs a few hundred.
inline constexpr std::uint64_t kCheckEvery = 1000;

// FNV-1a (64 bits) over what the program can see: the screen (mode, cells or
// pixels, the cursor and its mark), the text colours, the random generator
// and the keys waiting in the key buffer. The same on every machine.
std::uint64_t stateHash(con::Console& console);

// The hash as a recording writes it: 16 lower-case hex digits.
std::string hashText(std::uint64_t hash);

// Writes a recording as the run goes.
class Recorder : public con::OperationWatcher {
 public:
  Recorder(con::Console& console, std::string programName)
      : console_(console), programName_(std::move(programName)) {}
  ~Recorder() override;
  // Creates the file; false with `error` set when it cannot.
  bool open(const std::string& path, std::string& error);
  // Writes into a stream the caller made instead (the web page keeps its
  // recording in memory); finish closes it.
  void openStream(std::FILE* stream);
  // The first position the recorder wants (for Console::watchOperations).
  static std::uint64_t firstWanted() { return kCheckEvery; }

  void keyTakenIn(const con::PcKeyEvent& event, std::uint64_t position) override;
  std::uint64_t positionReached(std::uint64_t position, con::IntakePoint where) override;

  // At Host::programEnding: the end line.
  void programEnded(con::RunEnd how);
  // The end line the run would get if it ended now as `how` says, without
  // writing it: the web page's recording so far, made whole for a replay.
  std::string endLineNow(con::RunEnd how);
  // After the run: closes the file; false with `error` set if it could not
  // be written whole.
  bool finish(std::string& error);
  // The same for the window and the terminal, once their game thread has
  // ended: a file that could not be written whole is said on standard error
  // as "PROGRAM: message".
  bool finishAndReport();

 private:
  void line(std::uint64_t position, const std::string& text);
  std::string lineText(std::uint64_t position, const std::string& text);

  con::Console& console_;
  std::string programName_;
  std::string path_;
  std::FILE* file_ = nullptr;
  // A check is owed after this operation (key events took effect in it).
  std::uint64_t checkOwed_ = con::kNoPosition;
};

// A host that can give a replay's key at the moment the recorded run took
// it, within a wait of the program (the headless host on its virtual clock).
class TimedKeyHost {
 public:
  virtual ~TimedKeyHost() = default;
  // The key takes effect once the host's clock reaches `at` while the
  // program waits; keys handed over take effect in that order.
  virtual void keyAt(const con::PcKeyEvent& event, con::Clocks at) = 0;
  // Keys handed over that have not taken effect.
  virtual bool keysWaiting() const = 0;
  // Gives every key handed over now, in order.
  virtual void giveKeysNow() = 0;
};

// Plays a stamped script: each event once the count reaches its stamp, the
// checks compared, and the run stopped at the recording's end.
//
// A recording that a headless run ended by itself (waiting for input, at its
// time limit) is replayed at its moments too, given a TimedKeyHost: each key
// still takes effect at its count, and where the program waits there, at
// the moment it took effect in the recorded run. The replay's virtual clock
// then keeps the recorded run's time, and the replay stops by itself as the
// recorded run did, at the recorded moment (a second after the last key, or
// the time limit): the end's count and reason are verified, not taken from
// the recording. A recording the window made (ended by the program or by
// closing it) plays at its counts alone: its times are of the real clock.
class ReplayFeed : public con::OperationWatcher {
 public:
  enum class Mode : std::uint8_t {
    Play,    // --script: a difference is named once on standard error
    Verify,  // --verify: the first difference stops the run
  };
  // `action` runs a dump or screenshot event with the screen of the moment;
  // `stop` ends the run for the host (throws con::HostStop).
  // With `timed`, keys are given at their moments (above); the run's end
  // is then the host's to make.
  ReplayFeed(con::Console& console, const Script& script, Mode mode,
             std::function<void(const ScriptEvent&)> action, std::function<void(con::RunEnd)> stop,
             TimedKeyHost* timed = nullptr);

  // Whether a recording is one to replay at its moments: one that a
  // headless run ended by itself.
  static bool playsAtMoments(const Script& script);

  std::uint64_t firstWanted() const;
  bool eventsLeft() const;
  // Whether events of the recorded run's script are still to come: keys
  // other than repeats (which the keyboard made), dumps and screenshots,
  // not yet given or handed to the host.
  bool scriptEventsLeft() const { return scriptEventsLeft_ > 0; }

  void keyTakenIn(const con::PcKeyEvent& event, std::uint64_t position) override;
  std::uint64_t positionReached(std::uint64_t position, con::IntakePoint where) override;

  // At Host::programEnding: compares the end.
  void programEnded(con::RunEnd how);

  // The first count at which the replay differs from the recording.
  std::optional<std::uint64_t> divergedAt() const { return divergedAt_; }
  // What differed there, for a message.
  const std::string& difference() const { return difference_; }

 private:
  std::uint64_t nextWanted(con::IntakePoint where, std::uint64_t position) const;
  // Whether a verifying replay ends the run at its first difference: while
  // the program runs it does (the rest need not run); at the program's end
  // there is nothing left to stop.
  enum class OnDifference : std::uint8_t { StopTheRun, LetTheRunEnd };
  // The first difference.
  void differs(std::uint64_t position, std::string what,
               OnDifference then = OnDifference::StopTheRun);
  // The moment a key took effect in the recorded run: its time, or for a
  // repeat the keyboard's own moment for it where the time names that one.
  con::Clocks momentOf(const ScriptEvent& e) const;
  // Whether a key's moment is past the recorded end's (timed).
  bool afterTheEnd(const ScriptEvent& e) const;
  // Hands the next event, a key at `position`, to the host.
  void handOver(std::uint64_t position);
  bool handedKeysWaiting() const {
    return timed_ && handedAt_ != con::kNoPosition && timed_->keysWaiting();
  }

  con::Console& console_;
  const Script& script_;
  Mode mode_;
  std::function<void(const ScriptEvent&)> action_;
  std::function<void(con::RunEnd)> stop_;
  // The next event to take effect.
  ScriptEvents::Cursor next_;
  std::size_t scriptEventsLeft_ = 0;
  TimedKeyHost* timed_ = nullptr;
  // Timed: the count at which keys were handed to the host and the line of
  // the first of them; the typematic repeat the keys given so far make.
  std::uint64_t handedAt_ = con::kNoPosition;
  int handedLine_ = 0;
  TypematicRepeat typematic_;
  std::optional<std::uint64_t> divergedAt_;
  std::string difference_;
};

// Two watchers on the console's one place: a replay that is recorded again.
// The first sees every position before the second.
class WatcherPair : public con::OperationWatcher {
 public:
  WatcherPair(con::OperationWatcher& first, con::OperationWatcher& second)
      : first_(first), second_(second) {}
  void keyTakenIn(const con::PcKeyEvent& event, std::uint64_t position) override {
    first_.keyTakenIn(event, position);
    second_.keyTakenIn(event, position);
  }
  // Both are shown every position the console shows the pair; each takes
  // what is due for it and passes over the rest.
  std::uint64_t positionReached(std::uint64_t position, con::IntakePoint where) override {
    const std::uint64_t a = first_.positionReached(position, where);
    const std::uint64_t b = second_.positionReached(position, where);
    return a < b ? a : b;
  }

 private:
  con::OperationWatcher& first_;
  con::OperationWatcher& second_;
};

// The console's one watcher for a run: a replay, a recorder, or both (a
// replay recorded again, the replay first). Called by each host once it has
// made them, before the run starts; it keeps the pair the console watches.
class RunWatchers {
 public:
  RunWatchers() = default;
  RunWatchers(const RunWatchers&) = delete;
  RunWatchers& operator=(const RunWatchers&) = delete;
  // Either may be nullptr; with neither, nothing watches.
  void watch(con::Console& console, ReplayFeed* feed, Recorder* recorder);

 private:
  std::optional<WatcherPair> pair_;
};

}  // namespace common
