// --speaker-log: every event of the speaker's timeline as the tone player
// wrote it on the real clock, on the host's clock, for checking a recording of what the
// device played against it (sound-check analyse).
//
// Threads: the tone clock's and the game thread write events (through the
// host's speaker()); the main thread writes the file once the game has ended.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "console/host.h"

namespace realtime {

class SpeakerLog : public con::SpeakerSink {
 public:
  // Every event goes on to `next` (the sound) as well.
  explicit SpeakerLog(con::SpeakerSink& next) : next_(next) {}
  void toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t length) override;
  void playerStopped(con::Clocks at) override;
  // The file: one line `clock,divisor` an event, in time order, clock in
  // 1193182 Hz clocks from the program's start, divisor 0 where the speaker
  // goes off. Sets `error` when it cannot be written.
  bool write(const std::string& path, std::string& error) const;

 private:
  struct Event {
    con::Clocks at;
    std::uint16_t divisor;
  };
  con::SpeakerSink& next_;
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace realtime
