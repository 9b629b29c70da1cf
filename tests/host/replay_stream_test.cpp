// A recorder writes the same recording into a stream its caller made as
// into a file of its own, and the end line it gives without writing is the
// one it writes at the program's end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/null_host.h"
#include "host/common/replay.h"
#include "tests/support/headless_test_support.h"

namespace {

enum class Into { File, Stream };

// A program of a few thousand operations, recorded into a file or a stream;
// the text written, and the end line asked for just before it is written.
struct Recorded {
  std::string text;
  std::string endAskedFor;
};

Recorded record(Into into) {
  con::NullHost host;
  con::Console console(host, {"recorded", true});
  common::Recorder recorder(console, "recorded");
  const std::string path = headless_test::tempPath("stream.rec");
  char* memory = nullptr;
  std::size_t size = 0;
  if (into == Into::File) {
    std::string error;
    EXPECT_TRUE(recorder.open(path, error)) << error;
  } else {
    recorder.openStream(open_memstream(&memory, &size));
  }
  common::RunWatchers watchers;
  watchers.watch(console, nullptr, &recorder);
  console.run([](con::Console& c) {
    for (int i = 0; i < 2500; ++i) c.setCursor(static_cast<std::int16_t>(1 + i % 25), 1);
  });
  Recorded recorded;
  recorded.endAskedFor = recorder.endLineNow(con::RunEnd::Program);
  recorder.programEnded(con::RunEnd::Program);
  std::string error;
  EXPECT_TRUE(recorder.finish(error)) << error;
  if (into == Into::File) {
    recorded.text = headless_test::readFile(path);
  } else {
    recorded.text.assign(memory, size);
    std::free(memory);
  }
  return recorded;
}

TEST(RecorderStream, WritesWhatAFileGetsAndTheEndLineAskedFor) {
  const Recorded file = record(Into::File);
  const Recorded stream = record(Into::Stream);
  EXPECT_EQ(stream.text, file.text);
  // Checks at the thousands, then the end.
  EXPECT_NE(file.text.find(" check "), std::string::npos);
  const std::size_t last = file.text.rfind("\n@", file.text.size() - 2) + 1;
  EXPECT_EQ(file.text.substr(last), file.endAskedFor);
  EXPECT_NE(file.endAskedFor.find(" end "), std::string::npos);
  EXPECT_EQ(stream.endAskedFor, file.endAskedFor);
}

}  // namespace
