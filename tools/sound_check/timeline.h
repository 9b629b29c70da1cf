// sound-check's timelines: the speaker events of a run (LOG: one
// `clock,divisor` line each, divisor 0 for the speaker off), the tone logs of
// headless runs they can be made from, and the sound a timeline makes,
// rendered by the window's own square wave.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/host.h"

namespace sound_check {

// Bad input (a file or an argument): the message names the place; the
// program exits with status 2.
struct BadInput {
  std::string message;
};

struct Change {
  con::Clocks at;
  std::uint16_t divisor;  // 0: stopped
};

// Reads a LOG: `clock,divisor` lines, clocks in time order. Throws BadInput
// naming the file and line.
std::vector<Change> readLog(const std::string& path);
// Returns false when the file could not be written.
bool writeLog(const std::string& path, const std::vector<Change>& changes);

// A tone log of a headless run (`tick,event,divisor,length`).
struct LoggedEvent {
  std::int64_t tick;
  std::uint16_t divisor;  // 0: stop
  std::uint16_t length;   // tone ticks; 0 for a stop
  int line;               // in the file, for messages
};
// Throws BadInput naming the file and line.
std::vector<LoggedEvent> readToneLog(const std::string& path);
// The tone log's events as a LOG: each at its tick's first clock.
std::vector<Change> changesOf(const std::vector<LoggedEvent>& events);

// The sound of `changes` as the window renders it at volume 100, the
// timeline's clock 0 at sample -`delayClocks` * `samplesPerClock`
// (`samplesPerClock` is 48 kHz's times the device's rate), `samples` long.
std::vector<float> soundOf(const std::vector<Change>& changes, std::size_t samples,
                           double samplesPerClock, double delayClocks = 0);

// A plain decimal number (digits, a point and more digits) in [least, most],
// or BadInput naming `what`.
double decimalArgument(const std::string& text, double least, double most, const std::string& what);

}  // namespace sound_check
