// The end of a program: endProgram, the run-time error report and its key
// prompt, the break, and the steps every ending shares.
#include <cstdio>
#include <optional>
#include <string>

#include "console/console.h"

namespace con {

namespace {

// The pause before the prompt empties the key buffer, so that keys still
// arriving from the moment of the error (a held key repeating) do not answer
// the prompt at once. Well under a second.
constexpr Clocks kPromptPause = clocksFromMs(250);

// The longest the prompt sleeps before it looks at the key buffer again; the
// host wakes it earlier when a key comes in, so this only bounds each sleep.
constexpr Clocks kPromptKeyWait = clocksFromMs(100);

constexpr std::string_view kPrompt = "Hit any key to return to system";
constexpr std::string_view kBreak = "*Break*";

// The module name of a report: the program's name in capitals, blank-padded
// to 8 characters as a file name of the PC's is.
std::string reportName(std::string_view programName) {
  constexpr std::size_t kWidth = 8;
  std::string name;
  for (const char c : programName.substr(0, kWidth))
    name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  name.resize(kWidth, ' ');
  return name;
}

// The file of a source location without its directories, so that the address
// does not change with the place the tree is built in.
std::string_view baseName(const char* path) {
  std::string_view name(path);
  const auto slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The failing step's code location as segment:offset: a segment per source
// file (a 16-bit FNV-1a hash of its name) and an offset from the line, so the
// same step always reports the same address.
std::string addressOf(const Loc& where) {
  std::uint32_t hash = 2166136261u;
  for (const char ch : baseName(where.file_name())) {
    hash = (hash ^ static_cast<std::uint8_t>(ch)) * 16777619u;
  }
  const auto segment = static_cast<unsigned>((hash >> 16) ^ (hash & 0xFFFF));
  constexpr unsigned kBytesPerLine = 4;  // room for a few instructions per line
  const auto offset = static_cast<unsigned>((where.line() * kBytesPerLine) & 0xFFFF);
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", segment & 0xFFFF, offset);
  return text;
}

}  // namespace

std::string_view errorMessage(std::int16_t number) {
  switch (number) {
    case error::kIllegalFunctionCall:
      return "Illegal function call";
    case error::kOverflow:
      return "Overflow";
    case error::kOutOfMemory:
      return "Out of memory";
    case error::kDivisionByZero:
      return "Division by zero";
    default:
      return "Unprintable error";
  }
}

void Console::stopWithError(std::int16_t number, Loc where) {
  ending_ = true;
  throw RunTimeError{number, where};
}

void Console::stopWithBreak() {
  ending_ = true;
  throw BreakStop{};
}

void Console::endProgram() {
  ending_ = true;
  throw ProgramEnd{};
}

RunEnd Console::run(const std::function<void(Console&)>& program) {
  // The exception only says how the body ended; the ending itself runs after
  // the handler, where a HostStop from the prompt can be caught in turn.
  std::optional<RunTimeError> error;
  bool broken = false;
  RunEnd how = RunEnd::Program;
  try {
    host_.programStarting();
    program(*this);
  } catch (const ProgramEnd&) {
  } catch (const RunTimeError& raised) {
    error = raised;
  } catch (const BreakStop&) {
    broken = true;
  } catch (const HostStop& stop) {
    how = stop.how;
  }
  // No trap handler runs from here on.
  ending_ = true;
  if (error || broken) {
    try {
      if (error) {
        writeErrorReport(error->number, error->where);
      } else {
        keyBuffer_.clear();
        for (const char ch : kBreak) writeCharacter(static_cast<std::uint8_t>(ch));
      }
      changed(ScreenMoment::Resting);
      if (host_.consoleIsInteractive()) errorPrompt();
    } catch (const HostStop& stop) {
      how = stop.how;
    }
  }
  finishProgram(how);
  return how;
}

void Console::writeErrorReport(std::int16_t number, const Loc& where) {
  std::string report(errorMessage(number));
  report += " in line ";
  if (info_.reportsLineNumbers) {
    report += std::to_string(where.line()) + " of ";
  } else {
    report += "No line number in ";
  }
  report += "module " + reportName(info_.programName) + " at address " + addressOf(where);
  lineEnd();
  for (const char ch : report) writeCharacter(static_cast<std::uint8_t>(ch));
  lineEnd();
}

void Console::errorPrompt() {
  lineEnd();
  for (const char ch : kPrompt) writeCharacter(static_cast<std::uint8_t>(ch));
  // The pause, the emptying of the buffer and the key that answers each
  // count as an operation: keys that came during the pause are dropped.
  countOperation();
  sleepUntil(host_.now() + kPromptPause, WaitReason::Prompt);
  countOperation();
  keyBuffer_.clear();
  // A key that an armed trap captures never reaches the buffer, so only
  // other keys end the wait. The key is taken and not shown.
  while (keyBuffer_.empty()) waitLoops_.rest(kPromptKeyWait, WaitLoop::Console);
  countOperation();
  keyBuffer_.pop();
  lineEnd();
}

void Console::finishProgram(RunEnd how) {
  tonePlayer_.stop(host_.now());
  // Headless dumps are taken here, before the display is put back.
  host_.programEnding(screen_, how);
  if (modeChanged_) restoreTextMode();
  keyboard_.detachCapture();
  screen_.programEnded = true;
  changed(ScreenMoment::Resting);
}

}  // namespace con
