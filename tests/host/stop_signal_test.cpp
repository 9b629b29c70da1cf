// SIGINT, SIGTERM and SIGHUP in the middle of a long headless run or
// console-script: the run ends as a closed window ends it, every file it was
// asked for is written whole under its name (and nothing else is left in its
// folder), and the process then ends by the signal, as an interrupted
// command does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/audio/wav_file.h"
#include "host/common/stop_signals.h"
#include "tests/host/run_child.h"
#include "tests/support/headless_test_support.h"

namespace {

namespace fs = std::filesystem;
using headless_test::CommandResult;
using headless_test::readFile;
using headless_test::runCommand;
using headless_test::tempPath;
using headless_test::writeTempFile;

// Scripts that keep a program busy far longer than any test waits: a key
// every half second, so that no wait for a key ever gives up, and tones one
// after another for console-script.
const std::string& zentarScript() {
  static const std::string path = [] {
    std::string text = "100 press space\n";
    for (int i = 1; i <= 200000; ++i) text += std::to_string(i * 500) + " press y\n";
    return writeTempFile("endless-zentar.script", text);
  }();
  return path;
}
const std::string& veldrakScript() {
  static const std::string path = [] {
    std::string text = "100 down space\n102 up space\n";
    for (int i = 1; i <= 200000; ++i) text += std::to_string(i * 500) + " press y\n";
    return writeTempFile("endless-veldrak.script", text);
  }();
  return path;
}
const std::string& consoleScript() {
  static const std::string path = [] {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "tone 440 18\ntone 660 18\n";
    return writeTempFile("endless.cs", text);
  }();
  return path;
}

std::uintmax_t bytesIn(const std::string& dir) {
  std::uintmax_t total = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::uintmax_t size = fs::file_size(entry.path(), ec);
    if (!ec) total += size;
  }
  return total;
}

// Waits until the run has written `bytes` into `dir`: it is well under way,
// its files open. False if it ended first, or never got there.
bool underWay(pid_t pid, const std::string& dir, std::uintmax_t bytes) {
  const timespec pause{0, 5'000'000};
  for (int i = 0; i < 24000; ++i) {  // two minutes at most
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    if (bytesIn(dir) >= bytes) return true;
    ::nanosleep(&pause, nullptr);
  }
  return false;
}

// Waits for the child to end, a minute at most: one that goes on after the
// signal is killed, and the check fails.
bool endsSoon(pid_t pid, int& status) {
  const timespec pause{0, 5'000'000};
  for (int i = 0; i < 12000; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    ::nanosleep(&pause, nullptr);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return false;
}

std::uint32_t u32At(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// The samples of a plain RIFF WAV whose sizes are right: the RIFF size is
// the file's less 8, and the data chunk runs to the end. -1 (with a
// failure) otherwise.
std::int64_t wholeWavSamples(const std::string& path) {
  const std::string b = readFile(path);
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
    ADD_FAILURE() << path << ": no RIFF WAVE header";
    return -1;
  }
  EXPECT_EQ(u32At(b, 4), b.size() - 8) << path << ": the RIFF size";
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = u32At(b, at + 4);
    if (b.compare(at, 4, "data") == 0) {
      EXPECT_EQ(at + 8 + size, b.size()) << path << ": the data chunk's size";
      std::vector<float> samples;
      std::uint32_t rate = 0;
      std::string error;
      EXPECT_TRUE(audio::readWav(path, samples, rate, error)) << error;
      EXPECT_EQ(samples.size(), size / 2);
      return size / 2;
    }
    at += 8 + size + (size & 1);
  }
  ADD_FAILURE() << path << ": no data chunk";
  return -1;
}

// Every line of `text` matches `line`, and the text ends with a line end.
void expectWholeLines(const std::string& text, const std::regex& line, const std::string& what) {
  ASSERT_FALSE(text.empty()) << what;
  EXPECT_EQ(text.back(), '\n') << what << " ends mid-line";
  std::istringstream in(text);
  int number = 0;
  for (std::string l; std::getline(in, l);) {
    ++number;
    EXPECT_TRUE(std::regex_match(l, line)) << what << ":" << number << ": " << l;
  }
}

std::string lastLine(const std::string& text) {
  const std::size_t end = text.empty() ? 0 : text.size() - 1;
  const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1);
}

struct Case {
  std::string name;
  std::vector<std::string> command;  // the output options follow
  std::vector<std::string> verify;   // replays the recording: RECORDING in its place
  int signal;
};

void expectStoppedWhole(const Case& c);

TEST(StopSignal, ARunStoppedBySignalWritesEveryFileWholeAndEndsByThatSignal) {
  const std::string zentar = ZENTAR_BIN, veldrak = VELDRAK_BIN, cs = CONSOLE_SCRIPT_BIN;
  const std::vector<std::string> zentarRun = {zentar,         "--headless",   "--script",
                                              zentarScript(), "--time-limit", "100000"};
  const std::vector<std::string> veldrakRun = {veldrak,         "--headless",   "--script",
                                               veldrakScript(), "--time-limit", "100000"};
  const std::vector<Case> cases = {
      {"zentar, SIGINT", zentarRun, {zentar, "--verify", "RECORDING"}, SIGINT},
      {"zentar, SIGTERM", zentarRun, {zentar, "--verify", "RECORDING"}, SIGTERM},
      {"zentar, SIGHUP", zentarRun, {zentar, "--verify", "RECORDING"}, SIGHUP},
      {"veldrak, SIGINT", veldrakRun, {veldrak, "--verify", "RECORDING"}, SIGINT},
      {"veldrak, SIGTERM", veldrakRun, {veldrak, "--verify", "RECORDING"}, SIGTERM},
      {"console-script, SIGINT", {cs}, {cs, "--verify", "RECORDING", consoleScript()}, SIGINT},
      {"console-script, SIGTERM", {cs}, {cs, "--verify", "RECORDING", consoleScript()}, SIGTERM},
      {"console-script, SIGHUP", {cs}, {cs, "--verify", "RECORDING", consoleScript()}, SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectStoppedWhole(c);
  }
}

// Removes the run's files, however the checks end.
struct Cleanup {
  std::vector<std::string> paths;
  ~Cleanup() {
    for (const std::string& p : paths) fs::remove_all(p);
  }
};

void expectStoppedWhole(const Case& c) {
  const std::string dir = tempPath("stopped");
  fs::create_directories(dir);
  const std::string out = tempPath("stdout"), err = tempPath("stderr");
  const Cleanup cleanup{{dir, out, err}};
  const std::string dump = dir + "/end.json", wav = dir + "/sound.wav", tones = dir + "/tones.csv",
                    record = dir + "/keys.rec";
  std::vector<std::string> args = c.command;
  for (const std::string& a : {std::string("--dump"), dump, std::string("--wav"), wav,
                               std::string("--tone-log"), tones, std::string("--record"), record})
    args.push_back(a);
  if (c.command.size() == 1) args.push_back(consoleScript());
  const pid_t pid = child_test::start(args, out, err);
  ASSERT_GT(pid, 0);
  // A megabyte of output: the run is far from its end, its files open and
  // partly written.
  const bool going = underWay(pid, dir, 1 << 20);
  if (going) ::kill(pid, c.signal);
  int status = 0;
  const bool ended = endsSoon(pid, status);
  ASSERT_TRUE(ended) << "the run went on after the signal, and was killed: " << readFile(err);
  ASSERT_TRUE(going) << "the run ended by itself: " << readFile(err);

  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
      << "status " << status << "; " << readFile(err);
  // Each file asked for, whole, and nothing else beside them.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"end.json", "keys.rec", "sound.wav", "tones.csv"}));

  // The sound, the tone log and the recording: whole, each to its end.
  const std::int64_t samples = wholeWavSamples(wav);
  expectWholeLines(readFile(tones),
                   std::regex("tick,event,divisor,length|[0-9]+,start,[0-9]+,[0-9]+|[0-9]+,stop,,"),
                   tones);
  const std::string keys = readFile(record);
  expectWholeLines(keys,
                   std::regex("# .*|@[0-9]+ [0-9]+\\.[0-9]{3} "
                              "((down|up|repeat) [a-z0-9]+( char=[0-9]+)?|check [0-9a-f]{16}|"
                              "end [0-9a-f]{16} closed)"),
                   record);
  std::smatch m;
  const std::string end = lastLine(keys);
  ASSERT_TRUE(std::regex_match(end, m, std::regex("@[0-9]+ ([0-9]+)\\.[0-9]{3} end .* closed\n")))
      << "the recording's last line: " << end;
  const std::int64_t endMs = std::stoll(m[1]);
  EXPECT_GT(endMs, 1000);
  // Every sample up to that end.
  EXPECT_GE(samples * 1000, endMs * 48000);
  EXPECT_LE(samples * 1000, (endMs + 1) * 48000 + 1000);

  // The dump of the screen the run ended on, at the same moment.
  const std::string json = readFile(dump);
  EXPECT_NE(json.find("\n  \"time_ms\": " + std::to_string(endMs) + ",\n"), std::string::npos)
      << "the dump: " << json.substr(0, 100);
  EXPECT_NE(json.find("\n  \"ended\": \"program\",\n"), std::string::npos);
  EXPECT_TRUE(json.ends_with("\n}\n"));

  // The stop names its moment and its signal.
  const std::string name = c.signal == SIGINT    ? "SIGINT"
                           : c.signal == SIGTERM ? "SIGTERM"
                                                 : "SIGHUP";
  EXPECT_NE(readFile(err).find("stopped at " + std::to_string(endMs) + " ms: " + name + "\n"),
            std::string::npos)
      << readFile(err);

  // The recording is the run's, to its end: its replay verifies.
  std::string verify;
  for (const std::string& a : c.verify) verify += (a == "RECORDING" ? record : a) + " ";
  const CommandResult replay = runCommand(verify);
  EXPECT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(replay.out, "replay verified\n");
}

// What the handlers do, in this process: the first signal is noted and the
// next would end the process at once; one ignored before stays ignored; the
// handlers before come back after.
TEST(StopSignal, TheFirstIsNotedTheNextWouldEndTheProcessAndAnIgnoredOneStaysIgnored) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction saved[3]{};
  for (int i = 0; i < 3; ++i) ::sigaction(signals[i], nullptr, &saved[i]);
  struct sigaction dfl {
  }, ignore{};
  dfl.sa_handler = SIG_DFL;
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &dfl, nullptr);
  ::sigaction(SIGTERM, &dfl, nullptr);
  ::sigaction(SIGHUP, &ignore, nullptr);  // as nohup leaves it
  const auto handlerOf = [](int signal) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
  };
  {
    const common::StopSignals caught;
    EXPECT_EQ(common::StopSignals::received(), 0);
    EXPECT_NE(handlerOf(SIGINT), SIG_DFL);
    EXPECT_NE(handlerOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    ::raise(SIGHUP);
    EXPECT_EQ(common::StopSignals::received(), 0);
    ::raise(SIGTERM);
    EXPECT_EQ(common::StopSignals::received(), SIGTERM);
    EXPECT_EQ(handlerOf(SIGINT), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGTERM), SIG_DFL);
  }
  EXPECT_EQ(handlerOf(SIGINT), SIG_DFL);
  EXPECT_EQ(handlerOf(SIGTERM), SIG_DFL);
  EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
  // Kept for the end of the process; the next run starts afresh.
  EXPECT_EQ(common::StopSignals::received(), SIGTERM);
  {
    const common::StopSignals caught;
    EXPECT_EQ(common::StopSignals::received(), 0);
  }
  for (int i = 0; i < 3; ++i) ::sigaction(signals[i], &saved[i], nullptr);
}

}  // namespace
