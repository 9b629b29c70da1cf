/*
 * Turns text logs into checked lists of speaker events, and such lists into a log or into samples.
 * Both readers pull lines through one bounded line reader, split them at commas and accept plain
 * digits alone, so a bad field ends in BadInput with its place. A tone log's ticks become clocks
 * in changesOf, whose result can be written as a LOG; a LOG read back can be rendered by soundOf.
 * The readers refuse events that go back in time, and soundOf relies on that order, since it feeds
 * the wave front to back in one pass.
 */
#include "tools/sound_check/timeline.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "host/audio/square_wave.h"
#include "host/common/command_line.h"

namespace sound_check {

namespace {

// Lines of a text file, at most kLongestLine characters each (an endless or
// binary input is refused at its first long line).
class Lines {
 public:
  static constexpr std::size_t kLongestLine = 200;
  explicit Lines(const std::string& path) : path_(path) {
    // On Linux fopen opens a directory for reading without complaint and the first read fails, so
    // directories are refused here by name.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      throw BadInput{path + ": a directory, not a file"};
    file_ = std::fopen(path.c_str(), "r");
    if (!file_) throw BadInput{path + ": " + std::strerror(errno)};
  }
  // Runs only when the constructor finished, so file_ is never null here.
  ~Lines() { std::fclose(file_); }
  // A copy would close the same FILE twice.
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;

  // The next line without its newline; false at the end.
  bool next(std::string& line) {
    line.clear();
    // An int, not a char, so that a byte of 0xFF is not taken for EOF.
    int c = 0;
    while ((c = std::getc(file_)) != EOF && c != '\n') {
      if (line.size() == kLongestLine)
        fail("longer than " + std::to_string(kLongestLine) + " characters");
      line.push_back(static_cast<char>(c));
    }
    if (std::ferror(file_)) throw BadInput{path_ + ": " + std::strerror(errno)};
    // A last line without a newline still counts: "a\nb" gives two lines, "a\n" only one.
    if (c == EOF && line.empty()) return false;
    ++number_;
    return true;
  }
  [[noreturn]] void fail(const std::string& why) const {
    throw BadInput{path_ + ":" + std::to_string(number_ + (number_ == 0)) + ": " + why};
  }
  int number() const { return number_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  int number_ = 0;
};

// Splits at commas.
std::vector<std::string> fieldsOf(const std::string& line) {
  // Starts with one field, so n commas give n + 1 fields and empty ones are kept: "12,stop,,"
  // gives four, the last two empty.
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == ',')
      fields.emplace_back();
    else
      fields.back().push_back(c);
  }
  return fields;
}

// Plain digits, at most `most`; nullopt-like -1 when not.
long long wholeOf(const std::string& text, long long most) {
  // Eighteen digits fit a long long, so stoll cannot throw for range. Signs, spaces and points are
  // refused; leading zeros count towards the 18.
  if (text.empty() || text.size() > 18 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  const long long n = std::stoll(text);
  return n <= most ? n : -1;
}

}  // namespace

std::vector<Change> readLog(const std::string& path) {
  Lines lines(path);
  std::vector<Change> changes;
  std::string line;
  while (lines.next(line)) {
    const std::vector<std::string> f = fieldsOf(line);
    if (f.size() != 2) lines.fail("wants clock,divisor (two whole numbers), not '" + line + "'");
    const long long at = wholeOf(f[0], std::numeric_limits<std::int64_t>::max() / 2);
    const long long divisor = wholeOf(f[1], 65535);
    if (at < 0) lines.fail("the clock wants a whole number, not '" + f[0] + "'");
    if (divisor < 0) lines.fail("the divisor wants a whole number 0-65535, not '" + f[1] + "'");
    // Equal clocks pass, and events at one clock keep the file's order.
    if (!changes.empty() && at < changes.back().at)
      lines.fail("clock " + f[0] + " is before the line above's");
    changes.push_back({at, static_cast<std::uint16_t>(divisor)});
  }
  // Callers may use back() on the result without a check.
  if (changes.empty()) throw BadInput{path + ": no events"};
  return changes;
}

bool writeLog(const std::string& path, const std::vector<Change>& changes) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  for (const Change& c : changes)
    std::fprintf(f, "%lld,%u\n", static_cast<long long>(c.at), unsigned{c.divisor});
  const bool failed = std::ferror(f) != 0;
  // fclose comes first so that the file is closed even after a failed write; it also flushes, so a
  // full disk may show only here.
  return std::fclose(f) == 0 && !failed;
}

std::vector<LoggedEvent> readToneLog(const std::string& path) {
  Lines lines(path);
  std::string line;
  if (!lines.next(line) || line != "tick,event,divisor,length")
    lines.fail("wants the header tick,event,divisor,length");
  std::vector<LoggedEvent> events;
  while (lines.next(line)) {
    const std::vector<std::string> f = fieldsOf(line);
    if (f.size() != 4) lines.fail("wants tick,event,divisor,length, not '" + line + "'");
    // The bound leaves room for changesOf to multiply the tick by a factor of up to 4096 without
    // overflow.
    const long long tick = wholeOf(f[0], std::numeric_limits<std::int64_t>::max() / 4096);
    if (tick < 0) lines.fail("the tick wants a whole number, not '" + f[0] + "'");
    if (!events.empty() && tick < events.back().tick)
      lines.fail("tick " + f[0] + " is before the line above's");
    if (f[1] == "stop") {
      if (!f[2].empty() || !f[3].empty()) lines.fail("a stop has no divisor or length");
      // Divisor 0 marks a stop; a start's divisor is at least 1, so the two cannot be confused.
      events.push_back({tick, 0, 0, lines.number()});
    } else if (f[1] == "start") {
      const long long divisor = wholeOf(f[2], 65535);
      const long long length = wholeOf(f[3], 65535);
      if (divisor < 1) lines.fail("the divisor wants a whole number 1-65535, not '" + f[2] + "'");
      if (length < 1) lines.fail("the length wants a whole number 1-65535, not '" + f[3] + "'");
      events.push_back({tick, static_cast<std::uint16_t>(divisor),
                        static_cast<std::uint16_t>(length), lines.number()});
    } else {
      lines.fail("the event wants start or stop, not '" + f[1] + "'");
    }
  }
  if (events.empty()) throw BadInput{path + ": no events"};
  return events;
}

std::vector<Change> changesOf(const std::vector<LoggedEvent>& events) {
  std::vector<Change> changes;
  for (const LoggedEvent& e : events) changes.push_back({e.tick * con::kToneTickClocks, e.divisor});
  return changes;
}

std::vector<float> soundOf(const std::vector<Change>& changes, std::size_t samples,
                           double samplesPerClock, double delayClocks) {
  audio::SquareWave wave(1.0, samplesPerClock);
  // While nothing sounds the timeline may be moved: clock 0 comes later.
  wave.shiftBy(-delayClocks);
  std::vector<float> out(samples);
  std::size_t next = 0;
  for (std::size_t done = 0; done < samples;) {
    // Small blocks let events be handed over shortly before they sound: 2500 samples go as 1024,
    // 1024 and 452.
    const std::size_t n = std::min<std::size_t>(1024, samples - done);
    const double needed = wave.clockNeededFor(n);
    // Every event the block can reach, with one clock to spare, must be in the wave before render.
    // Events past the last block are never handed over.
    while (next < changes.size() && double(changes[next].at) < needed + 1) {
      if (changes[next].divisor)
        wave.toneStarted(changes[next].at, changes[next].divisor);
      else
        wave.playerStopped(changes[next].at);
      ++next;
    }
    wave.render(out.data() + done, n);
    done += n;
  }
  return out;
}

double decimalArgument(const std::string& text, double least, double most,
                       const std::string& what) {
  char range[64];
  std::snprintf(range, sizeof range, "%g to %g", least, most);
  const std::string wanted =
      what + " wants a plain decimal number " + range + ", not '" + text + "'";
  double value = 0;
  try {
    value = common::decimalNumber(text, wanted);
  } catch (const common::ValueRefused&) {
    throw BadInput{wanted};
  }
  // Written as a negation so that a NaN, which fails both comparisons, is refused too. Both ends
  // are allowed: 0.5 and 2 pass for a range of 0.5 to 2.
  if (!(value >= least && value <= most)) throw BadInput{wanted};
  return value;
}

}  // namespace sound_check
