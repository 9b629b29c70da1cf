// Mode 7 scenes drawn with console-script, as golden dumps: each script in
// tests/fixtures/raster/ must give the checked-in <scene>.json (and the dumps
// the script itself writes) byte for byte.
//
// (tests/support/golden_runs.h says how to regenerate them).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/golden_runs.h"

namespace {

namespace fs = std::filesystem;
using golden::freshDirectory;

const fs::path kFixtures = fs::path(FIXTURES_DIR) / "raster";

std::string readFile(const fs::path& path) {
  return headless_test::readFile(path.string());
}

// Runs console-script in `dir` on `script`; returns the exit status.
int runScript(const fs::path& dir, const fs::path& script, const std::string& dump) {
  return golden::runIn(dir, "'" CONSOLE_SCRIPT_BIN "' " +
                                (dump.empty() ? "" : "--dump '" + dump + "' ") + "'" +
                                script.string() + "'");
}

struct Scene {
  const char* name;
  std::vector<std::string> dumps;  // written by the script's own dump lines
};

class RasterScript : public ::testing::TestWithParam<Scene> {};

TEST_P(RasterScript, MatchesItsDumps) {
  const Scene& scene = GetParam();
  const fs::path dir = freshDirectory(scene.name);
  const std::string name = scene.name;
  ASSERT_EQ(runScript(dir, kFixtures / (name + ".cs"), name + ".json"), 0)
      << readFile(dir / "output.txt");
  std::vector<std::string> files;
  for (const std::string& dump : scene.dumps) files.push_back(dump + ".json");
  files.push_back(name + ".json");
  golden::expectSameAsGoldens(dir, kFixtures, files);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, RasterScript,
    ::testing::Values(
        // The shooter's five sprites as its start-up builds them ("built"),
        // then put side by side with a white bar under them.
        Scene{"sprites", {"built"}},
        // Every drawing operation with colours given, left out and -1, cut
        // shapes, text, and a put off the screen whose report covers the picture.
        Scene{"shapes", {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RasterScriptLines, BadBlockLinesAreRefusedBeforeAnythingRuns) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"setScreenMode 7\nputBlock 1 1 saucer\n", "bad.cs:2: no capture into block 'saucer'"},
      {"setScreenMode 7\ncaptureBlock 0 0 1 1 ship\n",
       "bad.cs:2: the first capture into block 'ship' reserves its storage"},
      {"captureBlock 0 0 1 1 ship 8x8\n", "bad.cs:1: block storage is a number of elements"},
      {"captureBlock 0 0 1 1 ship x16\n", "bad.cs:1: block storage is a number of elements"},
      {"captureBlock 0 0 1 1 ship 0x16\n", "bad.cs:1: block storage is a number of elements"},
      {"captureBlock 0 0 1 1 ship 8x16\ncaptureBlock 0 0 1 1 ship 8x32\n",
       "bad.cs:2: block 'ship' was given other storage before"},
      {"floodFill 0 0 1 2 3\n", "bad.cs:1:"},
      {"drawCircle 10 10\n", "bad.cs:1:"},
      {"plot 0 0\n", "bad.cs:1:"},
  };
  for (const auto& c : cases) {
    const fs::path dir = freshDirectory("bad");
    { std::ofstream(dir / "bad.cs") << c.script; }
    EXPECT_EQ(runScript(dir, dir / "bad.cs", "never.json"), 2) << c.script;
    EXPECT_NE(readFile(dir / "output.txt").find(c.message), std::string::npos)
        << readFile(dir / "output.txt");
    EXPECT_FALSE(fs::exists(dir / "never.json")) << c.script;
    fs::remove_all(dir);
  }
}

}  // namespace
