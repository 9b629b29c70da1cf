/*
 * Builds the host and the console on it, runs the program's body on its own thread, then hands the
 * final screen to the host. A stop from outside polls the host's ended state and gives up after a
 * fixed grace.
 */
#include "host/realtime/real_clock_run.h"

#include <chrono>
#include <cstdio>

namespace realtime {

namespace {

// After a stop from outside, the game has this long to reach its end.
constexpr auto kClosingGrace = std::chrono::seconds(3);
constexpr auto kClosingCheck = std::chrono::milliseconds(20);

}  // namespace

RealClockRun::RealClockRun(const SoundOptions& options, const con::ProgramInfo& info,
                           std::function<void()> wakeMain,
                           std::function<void(const con::Screen&, con::RunEnd)> onProgramEnding)
    : options_(options) {
  host_ = std::make_unique<RealClockHost>(options.volume, options.atStart, std::move(wakeMain),
                                          std::move(onProgramEnding));
  // Before the console: its tone player takes the host's speaker.
  if (options.speakerLog) host_->keepSpeakerLog();
  console_ = std::make_unique<con::Console>(*host_, info);
  host_->attach(*console_);
}

RealClockRun::~RealClockRun() {
  // Destroying a joinable std::thread terminates the process, and the game thread uses both the
  // console and the host, so it must end before they go.
  if (game_.joinable()) game_.join();
}

void RealClockRun::startGame(const std::function<void(con::Console&)>& body) {
  // The thread holds its own copy of `body`, but whatever that refers to must outlive the run.
  game_ = std::thread([this, body] {
    console_->run(body);
    host_->programEnded(console_->screen());
  });
}

bool RealClockRun::stopGame() {
  host_->stopProgram();
  const auto giveUpAt = std::chrono::steady_clock::now() + kClosingGrace;
  while (!host_->programHasEnded() && std::chrono::steady_clock::now() < giveUpAt)
    std::this_thread::sleep_for(kClosingCheck);
  // Asked once more, since the program may end between the loop's last check and the deadline.
  return host_->programHasEnded();
}

void RealClockRun::joinGame() {
  game_.join();
}

bool RealClockRun::writeSpeakerLog(const std::string& programName) const {
  if (!options_.speakerLog) return true;
  std::string error;
  if (host_->writeSpeakerLog(*options_.speakerLog, error)) return true;
  std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.c_str());
  return false;
}

}  // namespace realtime
