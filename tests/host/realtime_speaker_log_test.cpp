// --speaker-log: every speaker event passed on to the sound unchanged and
// kept, then written one `clock,divisor` line an event, the speaker's going
// off as divisor 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/realtime/speaker_log.h"

namespace {

// Checks a log that sits between a source of speaker events and a sink. This struct stands in as
// the sink and turns each call into a line of text, so a wrong value, a lost event or a changed
// order shows up in one vector comparison. The tests feed the log, compare what came through, then
// write the file and read it back.
struct Heard : con::SpeakerSink {
  std::vector<std::string> events;
  void toneStarted(con::Clocks at, std::uint16_t divisor, std::uint16_t length) override {
    events.push_back("tone " + std::to_string(at) + " " + std::to_string(divisor) + " " +
                     std::to_string(length));
  }
  void playerStopped(con::Clocks at) override { events.push_back("stop " + std::to_string(at)); }
};

// A file that cannot be opened gives an empty string, so the comparison fails rather than the
// read.
std::string contentsOf(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SpeakerLog, PassesEveryEventOnAndWritesThemInOrder) {
  Heard sound;
  realtime::SpeakerLog log(sound);
  log.toneStarted(1000, 2386, 33);
  log.toneStarted(40'000'000'000, 65535, 1);  // past 32 bits of clocks
  log.playerStopped(40'000'001'000);
  EXPECT_EQ(sound.events, (std::vector<std::string>{"tone 1000 2386 33", "tone 40000000000 65535 1",
                                                    "stop 40000001000"}));
  const std::string path = testing::TempDir() + "speaker_log_test.csv";
  std::string error;
  ASSERT_TRUE(log.write(path, error)) << error;
  // The tone length, 33 for the first event, is passed on to the sink but has no column in the
  // file.
  EXPECT_EQ(contentsOf(path), "1000,2386\n40000000000,65535\n40000001000,0\n");
  std::remove(path.c_str());
}

TEST(SpeakerLog, AFileThatCannotBeWrittenSaysWhich) {
  Heard sound;
  realtime::SpeakerLog log(sound);
  log.playerStopped(5);
  std::string error;
  // The folder does not exist, so the write has to return false and name the path in `error`.
  EXPECT_FALSE(log.write("/nonexistent-folder/s.csv", error));
  EXPECT_NE(error.find("cannot write /nonexistent-folder/s.csv"), std::string::npos) << error;
}

}  // namespace
