#include "host/realtime/thread_priority.h"

#include <SDL.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace realtime {

namespace {

// Real-time priorities: low ones, under the kernel's own threads and a sound
// server's usual 5; the tone clock above the audio callback, whose samples
// need its ticks first.
constexpr int kToneClockPriority = 4;
constexpr int kAudioPriority = 3;
// The nice value asked for where no real-time class is granted.
constexpr int kNice = -10;

const char* threadName(ThreadRole role) {
  switch (role) {
    case ThreadRole::ToneClock:
      return "tone-clock";
    case ThreadRole::Audio:
      return nullptr;  // SDL's own thread keeps SDL's name
    case ThreadRole::Game:
      return "game";
  }
  return nullptr;
}

bool realTime(int priority) {
  sched_param param{};
  param.sched_priority = priority;
  // For this thread only (on Linux the scheduler's policy is per thread); a
  // child process would start at the ordinary priority.
  return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

bool nice() {
  const auto tid = static_cast<id_t>(syscall(SYS_gettid));
  return setpriority(PRIO_PROCESS, tid, kNice) == 0;
}

}  // namespace

PriorityGranted raiseThisThread(ThreadRole role) {
  if (const char* name = threadName(role)) pthread_setname_np(pthread_self(), name);
  if (role != ThreadRole::Game) {
    if (realTime(role == ThreadRole::ToneClock ? kToneClockPriority : kAudioPriority))
      return PriorityGranted::RealTime;
    if (nice()) return PriorityGranted::Nice;
    // A desktop user's way: SDL asks rtkit over D-Bus for a real-time class
    // (within rtkit's limits, which it sets on the process) and, failing
    // that, for a higher nice value. Without a bus or rtkit both fail.
    const auto tid = static_cast<Sint64>(syscall(SYS_gettid));
    if (SDL_LinuxSetThreadPriorityAndPolicy(tid, SDL_THREAD_PRIORITY_TIME_CRITICAL, SCHED_FIFO) ==
        0)
      return PriorityGranted::RealTime;
    if (SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH) == 0) return PriorityGranted::Nice;
    return PriorityGranted::None;
  }
  if (nice()) return PriorityGranted::Nice;
  if (SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH) == 0) return PriorityGranted::Nice;
  return PriorityGranted::None;
}

const char* nameOf(PriorityGranted granted) {
  switch (granted) {
    case PriorityGranted::None:
      return "none";
    case PriorityGranted::Nice:
      return "nice";
    case PriorityGranted::RealTime:
      return "real-time";
  }
  return "none";
}

}  // namespace realtime
