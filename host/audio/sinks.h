// Speaker listeners that write files: the tone log and the WAV rendering of
// headless runs.
#pragma once

#include <memory>
#include <string>

#include "console/host.h"

namespace audio {

// A listener that is told when the run ends, so that it can finish its file.
class FileSink : public con::SpeakerSink {
 public:
  // Called once at the end of the run, with the final virtual time. Returns
  // false and sets `error` when the file could not be written.
  virtual bool finish(con::Clocks endAt, std::string& error) = 0;
};

// `--tone-log FILE`: one CSV line per player event, header tick,event,divisor,length.
// Returns nullptr and sets `error` when the file cannot be created.
std::unique_ptr<FileSink> openToneLog(const std::string& path, std::string& error);

// `--wav FILE`: the sound as a 48 kHz mono 16-bit WAV, synthesised as in the window.
std::unique_ptr<FileSink> openWavWriter(const std::string& path, int volume, std::string& error);

}  // namespace audio
