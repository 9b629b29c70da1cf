// What both readers of script files refuse before anything runs: a directory,
// an endless or huge input, an overlong line, a NUL byte; and how a message
// shows a bad token that is very long.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/common/script.h"
#include "tests/support/headless_test_support.h"

namespace {

using headless_test::CommandResult;
using headless_test::runCommand;
using headless_test::tempPath;
using headless_test::writeTempFile;

struct Reader {
  std::string name;     // as messages begin
  std::string command;  // the script's path follows
};

const std::vector<Reader> kReaders = {
    {"zentar", std::string(ZENTAR_BIN) + " --headless --script "},
    {"console-script", std::string(CONSOLE_SCRIPT_BIN) + " "},
};

std::string directory() {
  const std::string path = tempPath("a-directory");
  ::mkdir(path.c_str(), 0755);
  return path;
}

// A file just past the limit, made without writing it: its size is enough.
std::string sparseFileOverTheLimit() {
  const std::string path = writeTempFile("huge.txt", "");
  EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(common::kMaxScriptBytes) + 1), 0);
  return path;
}

TEST(ScriptFileLimits, FilesThatCannotBeReadWhole) {
  struct Case {
    std::string name;
    std::string path;
    std::string message;  // after "PROGRAM: PATH: "
  };
  const std::vector<Case> cases = {
      {"a directory", directory(), "cannot read the script: it is a directory"},
      {"an endless device", "/dev/zero", "cannot read the script: it is larger than 64 MiB"},
      {"a file past the limit", sparseFileOverTheLimit(),
       "cannot read the script: it is larger than 64 MiB"},
  };
  for (const Reader& reader : kReaders) {
    for (const Case& c : cases) {
      SCOPED_TRACE(reader.name + ": " + c.name);
      const CommandResult r = runCommand(reader.command + c.path);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, reader.name + ": " + c.path + ": " + c.message + "\n");
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST(ScriptFileLimits, LinesThatNoVerbTakes) {
  const std::string longName(60'000, 'x');
  const std::string shown = "'" + std::string(common::kShownTokenBytes, 'x') + "...'";
  struct Case {
    std::string name;
    std::string script;   // the headless script; console-script's differs only where given
    std::string program;  // console-script's, or "" for the same
    std::string message;  // after "PROGRAM: PATH:2: "
    std::string programMessage = {};
  };
  const std::vector<Case> cases = {
      {"a line past the limit", "0 type " + std::string(70'000, 'a') + "\n",
       "type " + std::string(70'000, 'a') + "\n", "the line is longer than 65536 bytes"},
      {"a NUL byte", std::string("0 press a\0b\n", 12), std::string("press a\0b\n", 10),
       "a NUL byte (00 hex) at column 10", "a NUL byte (00 hex) at column 8"},
      {"a very long key name", "0 press " + longName + "\n", "press " + longName + "\n",
       "unknown key " + shown},
      {"a very long verb", "0 " + longName + "\n", longName + "\n",
       "unknown verb " + shown + " (known: press, down, up, type, dump, screenshot)",
       "unknown operation " + shown},
      {"bytes outside printable ASCII", "0 press \x01\xff\n", "press \x01\xff\n",
       "unknown key '\\x01\\xFF'"},
  };
  for (std::size_t i = 0; i < kReaders.size(); ++i) {
    const Reader& reader = kReaders[i];
    for (const Case& c : cases) {
      SCOPED_TRACE(reader.name + ": " + c.name);
      const std::string text = "# line 1\n" + (i == 0 ? c.script : c.program);
      const std::string path = writeTempFile("bad-line.txt", text);
      const CommandResult r = runCommand(reader.command + path);
      EXPECT_EQ(r.status, 2);
      const std::string message =
          i == 1 && !c.programMessage.empty() ? c.programMessage : c.message;
      EXPECT_EQ(r.err, reader.name + ": " + path + ":2: " + message + "\n");
    }
  }
}

}  // namespace
