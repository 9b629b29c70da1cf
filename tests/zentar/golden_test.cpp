// Whole scenes of the dodging game as golden headless runs. Each scene is a
// script in tests/fixtures/zentar/; the run's final dump (<scene>.json) and
// every dump the script itself asks for must match the checked-in files byte
// for byte, and the run must end with the scene's exit status.
//
// After a deliberate change of what the game shows, regenerate with
//   ZENTAR_REGENERATE_GOLDEN=1 unit_tests --gtest_filter='Scenes/Golden*'
// and read every changed dump before checking it in.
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

const fs::path kFixtures = fs::path(FIXTURES_DIR) / "zentar";

struct Scene {
  const char* name;
  int exitStatus;                  // 0 the program ended, 3 it waited for a key
  std::vector<std::string> dumps;  // written by the script's own dump lines
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A fresh directory for one run, so that the script's relative dump paths
// land apart from every other run.
fs::path freshDirectory(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("zentar-golden-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs the game headless on a scene's script in `dir`; returns the exit status.
int runScene(const std::string& name, const fs::path& dir) {
  const std::string command =
      "cd '" + dir.string() + "' && '" ZENTAR_BIN "' --headless --script '" +
      (kFixtures / (name + ".script")).string() + "' --dump '" + name + ".json' >output.txt 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Golden : public ::testing::TestWithParam<Scene> {};

TEST_P(Golden, MatchesItsDumps) {
  const Scene& scene = GetParam();
  const fs::path dir = freshDirectory(scene.name);
  EXPECT_EQ(runScene(scene.name, dir), scene.exitStatus) << readFile(dir / "output.txt");
  std::vector<std::string> files = scene.dumps;
  files.push_back(scene.name);
  const bool regenerate = std::getenv("ZENTAR_REGENERATE_GOLDEN") != nullptr;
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
    Scenes, Golden,
    ::testing::Values(
        // The title screen, filled and waiting for its key.
        Scene{"title", 3, {}},
        // No key after the title's: the play runs to the question and waits.
        Scene{"left-alone", 3, {}},
        // Right into the clamp (drawn at 56, kept at 55), odd columns, left clamp.
        Scene{"clamps", 0, {"clamps-right", "clamps-odd", "clamps-left"}},
        // "F" at the first step of a life holds the launch back one step.
        Scene{"hold-shot", 0, {"hold-shot-held", "hold-shot-launched"}},
        // "Q" shows the request screen at once, and the program ends.
        Scene{"quit", 0, {}},
        // "Y" shows the title again; the new game has 3 lives, 0 points, the ship at 38.
        Scene{"replay", 0, {"replay-title", "replay-first-step"}},
        // Keys typed after the last step read its key stand in the answer.
        Scene{"typed-keys", 3, {}}),
    [](const auto& param) {
      std::string name = param.param.name;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

TEST(GoldenRuns, TheSameScriptGivesTheSameBytes) {
  const fs::path first = freshDirectory("first");
  const fs::path second = freshDirectory("second");
  ASSERT_EQ(runScene("left-alone", first), 3);
  ASSERT_EQ(runScene("left-alone", second), 3);
  EXPECT_TRUE(readFile(first / "left-alone.json") == readFile(second / "left-alone.json"));
  fs::remove_all(first);
  fs::remove_all(second);
}

}  // namespace
