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

namespace hl {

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

}  // namespace

int runHeadlessProgram(const std::string& programName, const con::ProgramInfo& info,
                       const RunFiles& files, const HeadlessBody& body) {
  auto badInput = [&](const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), message.c_str());
    return kExitBadInput;
  };

  Script script;
  if (files.script) {
    try {
      script = common::loadScript(*files.script);
    } catch (const ScriptError& e) {
      return badInput(e.what());
    }
  }
  if (files.verify && (!script.stamped || !script.end)) {
    return badInput(script.fileName + ": not a recording to verify (" +
                    (script.stamped ? "it has no end line" : "its lines carry no @COUNT") + ")");
  }
  std::string error;
  for (const auto* path :
       {&files.dump, &files.screenshot, &files.toneLog, &files.wav, &files.record}) {
    if (*path && !canCreate(**path, error)) return badInput(error);
  }
  if (!common::canCreateCaptures(script, error)) return badInput(error);

  // From here on a stop signal ends the run with its files written.
  const common::StopSignals stopSignals;
  // The sound files last: opening them creates them.
  std::vector<std::unique_ptr<audio::FileSink>> sinks;
  if (files.toneLog) {
    sinks.push_back(audio::openToneLog(*files.toneLog, error));
    if (!sinks.back()) return badInput(error);
  }
  if (files.wav) {
    sinks.push_back(audio::openWavWriter(*files.wav, files.volume, error));
    if (!sinks.back()) return badInput(error);
  }

  StoppableHost host;
  host.setConsoleInteractive(files.interactiveConsole);
  con::Console console(host, info);
  host.attach(console);
  std::optional<common::Recorder> recorder;
  if (files.record) {
    recorder.emplace(console, programName);
    if (!recorder->open(*files.record, error)) return badInput(error);
  }
  for (const auto& sink : sinks) host.addSpeakerListener(sink.get());
  RunOutputs outputs{programName};

  // The script's captures that ran, which run in the script's order; one
  // that the end of the run overtook is named on standard error, as its file
  // was never written.
  std::size_t captured = 0;
  auto capture = [&](const ScriptEvent& e, std::size_t, const con::Screen& screen) {
    ++captured;
    const std::string where = script.fileName + ":" + std::to_string(e.line) + ": ";
    if (e.action == ScriptAction::Dump)
      outputs.dump(where, e.file, screen, host.now(), std::nullopt);
    else
      outputs.screenshot(where, e.file, screen);
  };
  // A recording plays at its counts, on the game thread, as the console's
  // watcher; a plain script at its times.
  std::optional<common::ReplayFeed> feed;
  const bool atMoments = common::ReplayFeed::playsAtMoments(script);
  if (script.stamped) {
    feed.emplace(
        console, script,
        files.verify ? common::ReplayFeed::Mode::Verify : common::ReplayFeed::Mode::Play,
        [&](const ScriptEvent& e) { capture(e, 0, console.screen()); },
        [&](con::RunEnd how) { host.stopNow(how); }, atMoments ? &host : nullptr);
    if (atMoments) {
      // The host ends the replay as it ended the recorded run: not before
      // the recorded moment, by the same rules.
      host.setReplayKeysLeft([&] { return feed->scriptEventsLeft(); });
      host.setGiveUpNotBefore(script.end->at);
    } else {
      // Up to the recorded end, a wait for a key is on its way to it.
      host.setReplayPending([&] {
        return feed->eventsLeft() ||
               (script.end && console.operationCount() < script.end->position);
      });
    }
  }
  std::optional<common::WatcherPair> both;
  if (feed && recorder) {
    both.emplace(*feed, *recorder);
    console.port().watchOperations(&*both,
                                   std::min(feed->firstWanted(), common::Recorder::firstWanted()));
  } else if (feed) {
    console.port().watchOperations(&*feed, feed->firstWanted());
  } else if (recorder) {
    console.port().watchOperations(&*recorder, common::Recorder::firstWanted());
  }
  if (!script.stamped) host.play(script, capture);
  // A replay that never reaches its next count (a hand-edited count far
  // ahead) must not run for ever: headless it runs faster than the recorded
  // run, so twice the recording's time and a minute more is plenty.
  bool replayOutOfTime = false;
  if (atMoments && script.end->how == con::RunEnd::TimeLimit) {
    host.setTimeLimit(script.end->at);
  } else if (script.stamped && !files.timeLimitSeconds) {
    host.setTimeLimit(2 * script.events.latestAt() + 60 * con::kPitHz);
    replayOutOfTime = true;
  }
  if (files.timeLimitSeconds) {
    host.setTimeLimit(
        static_cast<Clocks>(std::ceil(*files.timeLimitSeconds * static_cast<double>(con::kPitHz))));
  }
  host.onProgramEnding = [&](const con::Screen& screen, con::RunEnd how) {
    if (feed) feed->programEnded(how);
    if (recorder) recorder->programEnded(how);
    if (files.dump) outputs.dump({}, *files.dump, screen, host.now(), how);
    if (files.screenshot) outputs.screenshot({}, *files.screenshot, screen);
  };

  const con::RunEnd how = console.run([&](con::Console& c) { body(c, host); });
  for (const auto& sink : sinks) {
    if (!sink->finish(host.now(), error)) outputs.report({}, error);
  }
  if (recorder && !recorder->finish(error)) outputs.report({}, error);

  const std::int64_t ms = con::msFromClocks(host.now());
  if (captured < script.events.captures()) {
    std::size_t seen = 0;
    for (const ScriptEvent& e : script.events) {
      if (e.writesFile() && ++seen > captured) {
        std::fprintf(stderr, "%s: %s:%d: not written, the run ended at %lld ms: %s\n",
                     programName.c_str(), script.fileName.c_str(), e.line,
                     static_cast<long long>(ms), e.file.c_str());
      }
    }
  }
  if (const int signal = host.stoppedBy()) {
    std::fprintf(stderr, "stopped at %lld ms: %s\n", static_cast<long long>(ms),
                 common::stopSignalName(signal));
    return 128 + signal;
  }
  if (outputs.failed) return kExitBadInput;
  const bool outOfTime = replayOutOfTime && how == con::RunEnd::TimeLimit &&
                         !(script.end && script.end->how == con::RunEnd::TimeLimit);
  if (outOfTime) {
    std::fprintf(stderr, "%s: the replay ran twice the recording's time and a minute more\n",
                 script.fileName.c_str());
  }
  if (files.verify) {
    if (const std::optional<std::uint64_t> at = feed->divergedAt()) {
      std::printf("replay diverged at operation %llu: %s\n", static_cast<unsigned long long>(*at),
                  feed->difference().c_str());
      return kExitDiverged;
    }
    std::printf("replay verified\n");
    return kExitEnded;
  }
  switch (how) {
    case con::RunEnd::Program:
    case con::RunEnd::Closed:
      return kExitEnded;
    case con::RunEnd::Input:
      std::fprintf(stderr, "stopped at %lld ms: waiting for input\n", static_cast<long long>(ms));
      return kExitWaiting;
    case con::RunEnd::TimeLimit:
      std::fprintf(stderr, "stopped at %lld ms: time limit reached\n", static_cast<long long>(ms));
      return kExitTimeLimit;
  }
  return kExitEnded;
}

}  // namespace hl
