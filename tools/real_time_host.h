// A console host on the real clock with the window's tone clock and sound,
// and nothing else (no window, no keys): for the sound's measuring programs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "console/console.h"
#include "host/sdl/tone_clock.h"

namespace tools {

class RealTimeHost : public con::Host {
 public:
  con::Clocks now() override {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now() - start_)
                        .count();
    return ns / 1'000'000'000 * con::kPitHz + ns % 1'000'000'000 * con::kPitHz / 1'000'000'000;
  }
  void sleepUntil(con::Clocks deadline, con::WaitReason) override {
    std::unique_lock lock(mutex_);
    const std::uint64_t seen = wakeups_;
    const con::Clocks ahead = std::max<con::Clocks>(0, deadline - now());
    wake_.wait_for(lock, std::chrono::nanoseconds(ahead * 1'000'000'000 / con::kPitHz + 1),
                   [&] { return wakeups_ != seen; });
  }
  void screenChanged(const con::Screen&, con::ScreenMoment) override {}
  void toneClockStarted() override { clock->started(); }
  con::SpeakerSink& speaker() override { return *sink; }
  void programEnding(const con::Screen&, con::RunEnd) override {}
  // The tone clock's onTick.
  void wakeGame() {
    std::lock_guard lock(mutex_);
    ++wakeups_;
    wake_.notify_all();
  }
  sdlhost::ToneClock* clock = nullptr;
  con::SpeakerSink* sink = nullptr;

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t wakeups_ = 0;
};

}  // namespace tools
