// The recordings of a run on the real clock (the window, the terminal, the
// page): a recording given as --script, played at its operation counts, and
// the run's own recording (--record), which a replay makes again.
//
// Each host makes one before its game starts and calls it from its
// Host::programEnding and once the game has ended; the replay and the
// recorder themselves run on the game thread as the console's watchers.
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "host/common/replay.h"
#include "host/common/script.h"

namespace common {

// Makes a replay's capture (a dump or screenshot line), on the game thread:
// false with `failure` set when it could not (common::captureWriterOf for
// the hosts that write files).
using CaptureWriter = std::function<bool(const ScriptEvent&, std::string& failure)>;

class ReplayAndRecording {
 public:
  ReplayAndRecording(con::Console& console, std::string programName);
  ReplayAndRecording(const ReplayAndRecording&) = delete;
  ReplayAndRecording& operator=(const ReplayAndRecording&) = delete;

  // --record: creates the file; false with `error` set when it cannot.
  bool record(const std::string& path, std::string& error);
  // The page's recording: into `stream`, which the caller keeps.
  void recordTo(std::FILE* stream);
  // The run's recorder, null without --record.
  Recorder* recorder() { return recorder_.get(); }
  // A recording given as --script: each key takes effect at its count and
  // each capture is made at its count by `write`; a capture that cannot be
  // made is handed to `sayFailure` ("FILE:LINE: what failed"), on the game
  // thread. A recorded run that was stopped from outside (a closed window, a
  // signal) stops here at the same count, ended as a run closed from outside.
  void replay(const Script& recording, CaptureWriter write,
              std::function<void(const std::string&)> sayFailure);
  // Once record and replay have been called as the command line asks: the
  // console watches them.
  void watch();

  // At Host::programEnding, on the game thread: the replay compares the end
  // with the recorded one; the recording ends as the run did, closed where
  // the replay stopped it.
  void programEnded(con::RunEnd how);
  // Once the game thread has ended: closes the recording. False when a
  // capture or the recording could not be written (the recording's failure
  // said on standard error as "PROGRAM: message"), for exit status 2.
  bool finish();

 private:
  con::Console& console_;
  std::string programName_;
  std::unique_ptr<Recorder> recorder_;
  std::unique_ptr<ReplayFeed> feed_;
  RunWatchers watchers_;
  // Game thread: the recorded end at which the replay stopped the run.
  std::optional<con::RunEnd> replayStoppedAt_;
  std::atomic<bool> captureFailed_{false};
};

}  // namespace common
