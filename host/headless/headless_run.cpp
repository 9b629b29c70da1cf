#include "host/headless/headless_run.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/audio/sinks.h"
#include "host/common/dump.h"
#include "host/common/replay.h"
#include "host/common/script.h"
#include "host/common/stop_signals.h"
#include "host/video/clip_recorder.h"

namespace headless {

using common::canCreate;
using common::kExitBadInput;
using common::kExitDiverged;
using common::kExitEnded;
using common::kExitTimeLimit;
using common::kExitWaiting;
using common::Script;
using common::ScriptAction;
using common::ScriptError;
using common::ScriptEvent;

namespace {

// Output written during the run. A file that cannot be written is named on
// standard error when it fails, with the script line that asked for it
// (`where`, "FILE:LINE: ", empty for the command line's own files); the run
// goes on, and its status is 2, as its files are not what was asked for.
struct RunOutputs {
  const std::string& programName;
  bool failed = false;
  void report(const std::string& where, const std::string& error) {
    std::fprintf(stderr, "%s: %s%s\n", programName.c_str(), where.c_str(), error.c_str());
    failed = true;
  }
  void dump(const std::string& where, const std::string& path, const con::Screen& screen, Clocks at,
            std::optional<con::RunEnd> ended) {
    std::string error;
    if (!common::writeFileBytes(path, common::dumpJson(screen, at, ended), error)) {
      report(where, error);
    }
  }
  void screenshot(const std::string& where, const std::string& path, const con::Screen& screen) {
    std::string error;
    if (!common::writeScreenshot(path, screen, error)) report(where, error);
  }
};

// The headless host of a run that SIGINT, SIGTERM or SIGHUP may stop: it
// ends the run as a closed window ends it, at the virtual clock's next move.
class StoppableHost final : public HeadlessHost {
 public:
  void sleepUntil(Clocks deadline, con::WaitReason why) override {
    stopOnSignal();
    HeadlessHost::sleepUntil(deadline, why);
  }
  std::uint64_t passOverWaitTurns(Clocks turn, std::uint64_t mostTurns) override {
    stopOnSignal();
    return HeadlessHost::passOverWaitTurns(turn, mostTurns);
  }
  // The signal that stopped the run (0: none did).
  int stoppedBy() const { return stoppedBy_; }

 private:
  void stopOnSignal() {
    if (const int signal = common::StopSignals::received()) [[unlikely]] {
      stoppedBy_ = signal;
      stopNow(con::RunEnd::Closed);
    }
  }
  int stoppedBy_ = 0;
};

// Whatever stops the run before it starts: the script that does not parse,
// a --verify of no recording, a file that cannot be created. Named as
// "NAME: message" on standard error; the status is 2.
struct Refused {
  std::string message;
};

// The script of the run (an empty one without --script), once it and every
// file the run will write have passed their checks. Throws Refused.
Script checkedScript(const RunFiles& files) {
  Script script;
  if (files.script) {
    try {
      script = common::loadScript(*files.script);
    } catch (const ScriptError& e) {
      throw Refused{e.what()};
    }
  }
  if (files.verify && (!script.stamped || !script.end)) {
    throw Refused{script.fileName + ": not a recording to verify (" +
                  (script.stamped ? "it has no end line" : "its lines carry no @COUNT") + ")"};
  }
  std::string error;
  for (const auto* path :
       {&files.dump, &files.screenshot, &files.toneLog, &files.wav, &files.video, &files.record}) {
    if (*path && !canCreate(**path, error)) throw Refused{error};
  }
  if (!common::canCreateCaptures(script, error)) throw Refused{error};
  return script;
}

// One headless run once its checks have passed, from the files it opens to
// its exit status; runHeadlessProgram takes it through its steps in order.
class HeadlessRun {
 public:
  HeadlessRun(const std::string& programName, const con::ProgramInfo& info, const RunFiles& files,
              Script script)
      : programName_(programName),
        files_(files),
        script_(std::move(script)),
        console_(host_, info) {
    host_.setConsoleInteractive(files.interactiveConsole);
    host_.attach(console_);
  }

  // The sound files, then the recording: opening them creates them. Throws
  // Refused.
  void openFiles() {
    std::string error;
    if (files_.toneLog) {
      sinks_.push_back(audio::openToneLog(*files_.toneLog, error));
      if (!sinks_.back()) throw Refused{error};
    }
    if (files_.wav) {
      sinks_.push_back(audio::openWavWriter(*files_.wav, files_.volume, error));
      if (!sinks_.back()) throw Refused{error};
    }
    if (files_.video) {
      std::unique_ptr<video::ClipRecorder> clip =
          video::openClipRecorder(*files_.video, files_.volume, error);
      if (!clip) throw Refused{error};
      clip_ = clip.get();
      host_.onClockMoving = [this](const con::Screen& screen, Clocks to) {
        clip_->screenStandsUntil(screen, to);
      };
      sinks_.push_back(std::move(clip));
    }
    if (files_.record) {
      recorder_.emplace(console_, programName_);
      if (!recorder_->open(*files_.record, error)) throw Refused{error};
    }
    for (const auto& sink : sinks_) host_.addSpeakerListener(sink.get());
  }

  // A recording plays at its counts, on the game thread, as the console's
  // watcher; a plain script at its times.
  void playScript() {
    atMoments_ = common::ReplayFeed::playsAtMoments(script_);
    if (script_.stamped) startReplay();
    watchers_.watch(console_, feed_ ? &*feed_ : nullptr, recorder_ ? &*recorder_ : nullptr);
    if (!script_.stamped)
      host_.play(script_, [this](const ScriptEvent& e, std::size_t, const con::Screen& screen) {
        capture(e, screen);
      });
  }

  void setTimeLimit() {
    // A replay that never reaches its next count (a hand-edited count far
    // ahead) must not run for ever: headless it runs faster than the recorded
    // run, so twice the recording's time and a minute more is plenty.
    if (atMoments_ && script_.end->how == con::RunEnd::TimeLimit) {
      host_.setTimeLimit(script_.end->at);
    } else if (script_.stamped && !files_.timeLimitSeconds) {
      host_.setTimeLimit(2 * script_.events.latestAt() + 60 * con::kPitHz);
      replayOutOfTime_ = true;
    }
    if (files_.timeLimitSeconds) {
      host_.setTimeLimit(static_cast<Clocks>(
          std::ceil(*files_.timeLimitSeconds * static_cast<double>(con::kPitHz))));
    }
  }

  void run(const HeadlessBody& body) {
    host_.onProgramEnding = [this](const con::Screen& screen, con::RunEnd how) {
      programEnding(screen, how);
    };
    ended_ = console_.run([&](con::Console& c) { body(c, host_); });
  }

  void finishFiles() {
    std::string error;
    for (const auto& sink : sinks_) {
      if (!sink->finish(host_.now(), error)) outputs_.report({}, error);
    }
    if (recorder_ && !recorder_->finish(error)) outputs_.report({}, error);
  }

  // The script's captures that the end of the run overtook, each named on
  // standard error, as its file was never written.
  void reportUnwrittenCaptures() {
    if (captured_ >= script_.events.captures()) return;
    std::size_t seen = 0;
    for (const ScriptEvent& e : script_.events) {
      if (e.writesFile() && ++seen > captured_) {
        std::fprintf(stderr, "%s: %s:%d: not written, the run ended at %lld ms: %s\n",
                     programName_.c_str(), script_.fileName.c_str(), e.line, endedAt_ms(),
                     e.file.c_str());
      }
    }
  }

  // The exit status, with the line on standard error or output that says
  // how the run ended where it did not end by itself.
  int exitStatus() {
    const long long ms = endedAt_ms();
    if (const int signal = host_.stoppedBy()) {
      std::fprintf(stderr, "stopped at %lld ms: %s\n", ms, common::stopSignalName(signal));
      return 128 + signal;
    }
    if (outputs_.failed) return kExitBadInput;
    const bool outOfTime = replayOutOfTime_ && ended_ == con::RunEnd::TimeLimit &&
                           !(script_.end && script_.end->how == con::RunEnd::TimeLimit);
    if (outOfTime) {
      std::fprintf(stderr, "%s: the replay ran twice the recording's time and a minute more\n",
                   script_.fileName.c_str());
    }
    if (files_.verify) {
      if (const std::optional<std::uint64_t> at = feed_->divergedAt()) {
        std::printf("replay diverged at operation %llu: %s\n", static_cast<unsigned long long>(*at),
                    feed_->difference().c_str());
        return kExitDiverged;
      }
      std::printf("replay verified\n");
      return kExitEnded;
    }
    switch (ended_) {
      case con::RunEnd::Program:
      case con::RunEnd::Closed:
        return kExitEnded;
      case con::RunEnd::Input:
        std::fprintf(stderr, "stopped at %lld ms: waiting for input\n", ms);
        return kExitWaiting;
      case con::RunEnd::TimeLimit:
        std::fprintf(stderr, "stopped at %lld ms: time limit reached\n", ms);
        return kExitTimeLimit;
    }
    return kExitEnded;
  }

 private:
  // The script's captures run in the script's order.
  void capture(const ScriptEvent& e, const con::Screen& screen) {
    ++captured_;
    const std::string where = script_.fileName + ":" + std::to_string(e.line) + ": ";
    if (e.action == ScriptAction::Dump)
      outputs_.dump(where, e.file, screen, host_.now(), std::nullopt);
    else
      outputs_.screenshot(where, e.file, screen);
  }

  void startReplay() {
    feed_.emplace(
        console_, script_,
        files_.verify ? common::ReplayFeed::Mode::Verify : common::ReplayFeed::Mode::Play,
        [this](const ScriptEvent& e) { capture(e, console_.screen()); },
        [this](con::RunEnd how) { host_.stopNow(how); }, atMoments_ ? &host_ : nullptr);
    if (atMoments_) {
      // The host ends the replay as it ended the recorded run: not before
      // the recorded moment, by the same rules.
      host_.setReplayKeysLeft([this] { return feed_->scriptEventsLeft(); });
      host_.setGiveUpNotBefore(script_.end->at);
    } else {
      // Up to the recorded end, a wait for a key is on its way to it.
      host_.setReplayPending([this] {
        return feed_->eventsLeft() ||
               (script_.end && console_.operationCount() < script_.end->position);
      });
    }
  }

  void programEnding(const con::Screen& screen, con::RunEnd how) {
    if (feed_) feed_->programEnded(how);
    if (recorder_) recorder_->programEnded(how);
    if (files_.dump) outputs_.dump({}, *files_.dump, screen, host_.now(), how);
    if (files_.screenshot) outputs_.screenshot({}, *files_.screenshot, screen);
    if (clip_) clip_->programEnded(screen, host_.now());
  }

  long long endedAt_ms() { return static_cast<long long>(con::msFromClocks(host_.now())); }

  const std::string& programName_;
  const RunFiles& files_;
  const Script script_;
  // From here on a stop signal ends the run with its files written.
  const common::StopSignals stopSignals_;
  StoppableHost host_;
  con::Console console_;
  std::vector<std::unique_ptr<audio::FileSink>> sinks_;
  video::ClipRecorder* clip_ = nullptr;  // among the sinks, with --video
  std::optional<common::Recorder> recorder_;
  std::optional<common::ReplayFeed> feed_;
  common::RunWatchers watchers_;
  RunOutputs outputs_{programName_};
  bool atMoments_ = false;
  bool replayOutOfTime_ = false;
  con::RunEnd ended_ = con::RunEnd::Program;  // what the console's run returned
  std::size_t captured_ = 0;
};

}  // namespace

int runHeadlessProgram(const std::string& programName, const con::ProgramInfo& info,
                       const RunFiles& files, const HeadlessBody& body) {
  try {
    HeadlessRun run(programName, info, files, checkedScript(files));
    run.openFiles();
    run.playScript();
    run.setTimeLimit();
    run.run(body);
    run.finishFiles();
    run.reportUnwrittenCaptures();
    return run.exitStatus();
  } catch (const Refused& refused) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), refused.message.c_str());
    return kExitBadInput;
  }
}

}  // namespace headless
