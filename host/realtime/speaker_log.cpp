/*
 * Keeps the speaker's events in memory while passing them on to the next sink, and writes them out
 * as text on request.
 */
#include "host/realtime/speaker_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace realtime {

void SpeakerLog::toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t length) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back({at, divisor});
  }
  // Called outside the lock, so that a slow sink does not hold up others who need the list.
  next_.toneStarted(at, divisor, length);
}

void SpeakerLog::playerStopped(con::Clocks at) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back({at, 0});
  }
  next_.playerStopped(at);
}

bool SpeakerLog::write(const std::string& path, std::string& error) const {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  {
    std::lock_guard lock(mutex_);
    // A tone at clock 2386364 with divisor 1193 becomes `2386364,1193`; after one failed line the
    // rest are skipped.
    for (const Event& e : events_)
      ok = ok && std::fprintf(file, "%lld,%u\n", static_cast<long long>(e.at), e.divisor) > 0;
  }
  ok = std::fflush(file) == 0 && ok;
  // Saved before fclose, which may change errno.
  const int flushError = errno;
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    error = "cannot write " + path + ": " + std::strerror(flushError ? flushError : EIO);
    std::remove(path.c_str());
  }
  return ok;
}

}  // namespace realtime
