// Mode 7 scenes drawn with console-script, as golden dumps: each script in
// tests/fixtures/raster/ must give the checked-in <scene>.json (and the dumps
// the script itself writes) byte for byte.
//
// After a deliberate change of what a scene shows, regenerate with
//   RASTER_REGENERATE_GOLDEN=1 unit_tests --gtest_filter='*RasterScript*'
// and look at every changed dump before checking it in.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(FIXTURES_DIR) / "raster";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

fs::path freshDirectory(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("raster-script-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs console-script in `dir` on `script`; returns the exit status.
int runScript(const fs::path& dir, const fs::path& script, const std::string& dump) {
  const std::string command = "cd '" + dir.string() + "' && '" CONSOLE_SCRIPT_BIN "' " +
                              (dump.empty() ? "" : "--dump '" + dump + "' ") + "'" +
                              script.string() + "' >output.txt 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  std::vector<std::string> files = scene.dumps;
  files.push_back(name);
  const bool regenerate = std::getenv("RASTER_REGENERATE_GOLDEN") != nullptr;
  for (const std::string& file : files) {
    const fs::path made = dir / (file + ".json");
    const fs::path golden = kFixtures / (file + ".json");
    ASSERT_TRUE(fs::exists(made)) << file << ".json was not written";
    if (regenerate) fs::copy_file(made, golden, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(readFile(made) == readFile(golden)) << file << ".json differs from " << golden;
  }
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
