#include "host/common/replay_and_recording.h"

#include <utility>

namespace common {

ReplayAndRecording::ReplayAndRecording(con::Console& console, std::string programName)
    : console_(console), programName_(std::move(programName)) {}

bool ReplayAndRecording::record(const std::string& path, std::string& error) {
  recorder_ = std::make_unique<Recorder>(console_, programName_);
  return recorder_->open(path, error);
}

void ReplayAndRecording::recordTo(std::FILE* stream) {
  recorder_ = std::make_unique<Recorder>(console_, programName_);
  recorder_->openStream(stream);
}

void ReplayAndRecording::replay(const Script& recording, CaptureWriter write,
                                std::function<void(const std::string&)> sayFailure) {
  feed_ = std::make_unique<ReplayFeed>(
      console_, recording, ReplayFeed::Mode::Play,
      // On the game thread, at the capture's count.
      [this, &recording, write = std::move(write),
       sayFailure = std::move(sayFailure)](const ScriptEvent& e) {
        std::string failure;
        if (!write(e, failure)) {
          sayFailure(recording.fileName + ":" + std::to_string(e.line) + ": " + failure);
          captureFailed_.store(true);
        }
      },
      // The recorded run was stopped from outside: the replay ends there as
      // a run closed from outside ends.
      [this](con::RunEnd how) {
        replayStoppedAt_ = how;
        throw con::HostStop{con::RunEnd::Closed};
      });
}

void ReplayAndRecording::watch() {
  watchers_.watch(console_, feed_.get(), recorder_.get());
}

void ReplayAndRecording::programEnded(con::RunEnd how) {
  // A replay stopped where the recorded run was stopped ends as that one
  // did; this run was stopped from outside, as by closing.
  if (feed_) feed_->programEnded(replayStoppedAt_.value_or(how));
  if (recorder_) recorder_->programEnded(replayStoppedAt_ ? con::RunEnd::Closed : how);
}

bool ReplayAndRecording::finish() {
  const bool recorded = !recorder_ || recorder_->finishAndReport();
  return recorded && !captureFailed_.load();
}

}  // namespace common
