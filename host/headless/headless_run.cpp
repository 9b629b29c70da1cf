#include "host/headless/headless_run.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/audio/sinks.h"
#include "host/common/dump.h"
#include "host/common/script.h"

namespace hl {

using common::canCreate;
using common::kExitBadInput;
using common::kExitEnded;
using common::kExitTimeLimit;
using common::kExitWaiting;
using common::Script;
using common::ScriptAction;
using common::ScriptError;
using common::ScriptEvent;

namespace {

std::optional<con::EndKind> endKindOf(std::optional<con::HostStopReason> reason) {
  if (!reason || *reason == con::HostStopReason::WindowClosed) return con::EndKind::Program;
  return *reason == con::HostStopReason::TimeLimit ? con::EndKind::TimeLimit : con::EndKind::Input;
}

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
            std::optional<con::EndKind> ended) {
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
  std::string error;
  for (const auto* path : {&files.dump, &files.screenshot, &files.toneLog, &files.wav}) {
    if (*path && !canCreate(**path, error)) return badInput(error);
  }
  for (const ScriptEvent& e : script.events) {
    if (e.action != ScriptAction::Key && !canCreate(e.file, error)) {
      return badInput(script.fileName + ":" + std::to_string(e.line) + ": " + error);
    }
  }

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

  HeadlessHost host;
  host.setConsoleInteractive(files.interactiveConsole);
  con::Console console(host, info);
  host.attach(console);
  for (const auto& sink : sinks) host.addSpeakerListener(sink.get());
  RunOutputs outputs{programName};

  // The script's captures that ran; one that the end of the run overtook is
  // named on standard error, as its file was never written.
  std::vector<bool> captured(script.events.size(), false);
  for (std::size_t i = 0; i < script.events.size(); ++i) {
    const ScriptEvent& e = script.events[i];
    TimedEvent event;
    event.at = e.at;
    const std::string where = script.fileName + ":" + std::to_string(e.line) + ": ";
    if (e.action == ScriptAction::Key) {
      event.key = e.key;
    } else if (e.action == ScriptAction::Dump) {
      event.action = [&outputs, &host, &captured, i, where,
                      file = e.file](const con::Screen& screen) {
        captured[i] = true;
        outputs.dump(where, file, screen, host.now(), std::nullopt);
      };
    } else {
      event.action = [&outputs, &captured, i, where, file = e.file](const con::Screen& screen) {
        captured[i] = true;
        outputs.screenshot(where, file, screen);
      };
    }
    host.addEvent(std::move(event));
  }
  if (files.timeLimitSeconds) {
    host.setTimeLimit(
        static_cast<Clocks>(std::ceil(*files.timeLimitSeconds * static_cast<double>(con::kPitHz))));
  }
  host.onProgramEnding = [&](const con::Screen& screen) {
    if (files.dump) outputs.dump({}, *files.dump, screen, host.now(), endKindOf(host.stopReason()));
    if (files.screenshot) outputs.screenshot({}, *files.screenshot, screen);
  };

  console.run([&](con::Console& c) { body(c, host); });
  for (const auto& sink : sinks) {
    if (!sink->finish(host.now(), error)) outputs.report({}, error);
  }

  const std::int64_t ms = con::msFromClocks(host.now());
  for (std::size_t i = 0; i < script.events.size(); ++i) {
    const ScriptEvent& e = script.events[i];
    if (e.action != ScriptAction::Key && !captured[i]) {
      std::fprintf(stderr, "%s: %s:%d: not written, the run ended at %lld ms: %s\n",
                   programName.c_str(), script.fileName.c_str(), e.line, static_cast<long long>(ms),
                   e.file.c_str());
    }
  }
  if (outputs.failed) return kExitBadInput;
  switch (endKindOf(host.stopReason()).value_or(con::EndKind::Program)) {
    case con::EndKind::Program:
      return kExitEnded;
    case con::EndKind::Input:
      std::fprintf(stderr, "stopped at %lld ms: waiting for input\n", static_cast<long long>(ms));
      return kExitWaiting;
    case con::EndKind::TimeLimit:
      std::fprintf(stderr, "stopped at %lld ms: time limit reached\n", static_cast<long long>(ms));
      return kExitTimeLimit;
  }
  return kExitEnded;
}

}  // namespace hl
