#include "host/common/stop_signals.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace common {

namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// What the handler reaches: lock-free atomics only.
std::atomic<int> gReceived{0};
std::array<std::atomic<bool>, 3> gCaught{};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

std::array<struct sigaction, 3> gPrevious{};

void onStopSignal(int signal) {
  int none = 0;
  gReceived.compare_exchange_strong(none, signal);
  // The next one is not caught: it ends the process.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i)
    if (gCaught[i].load()) ::sigaction(kStopSignals[i], &dfl, nullptr);
}

}  // namespace

StopSignals::StopSignals() {
  gReceived.store(0);
  struct sigaction sa {};
  sa.sa_handler = &onStopSignal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a write blocked on a pipe or a FIFO that nobody reads
  // gives up, so that the run can end.
  sa.sa_flags = 0;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    ::sigaction(kStopSignals[i], nullptr, &gPrevious[i]);
    if (gPrevious[i].sa_handler == SIG_IGN) continue;
    gCaught[i].store(true);
    ::sigaction(kStopSignals[i], &sa, nullptr);
  }
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
    if (!gCaught[i].exchange(false)) continue;
    ::sigaction(kStopSignals[i], &gPrevious[i], nullptr);
  }
}

int StopSignals::received() {
  return gReceived.load(std::memory_order_relaxed);
}

const char* stopSignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
  }
  return "a signal";
}

void endByStopSignal() {
  const int signal = gReceived.load();
  if (signal == 0) return;
  std::fflush(nullptr);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigaction(signal, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);
}

}  // namespace common
