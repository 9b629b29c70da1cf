// Whole scenes of the shooter as golden headless runs. Each scene is a script
// in tests/fixtures/veldrak/; the run's final dump (<scene>.json), every dump
// the script itself asks for and the scene's other outputs must match the
// checked-in files byte for byte, and the run must end with the scene's exit
// status. Every key event of the scripts has a time of its own: a key goes
// down, and up 2 ms later, never at the time of another event.
//
// (tests/support/golden_runs.h says how to regenerate them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/golden_runs.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(FIXTURES_DIR) / "veldrak";

struct Scene {
  const char* name;
  int exitStatus;                  // 0 the program ended, 3 it waited for a key, 4 time limit
  std::vector<std::string> dumps;  // written by the script's own dump lines
  std::string options;             // more of the command line
  std::vector<std::string> files;  // written by those options
};

using golden::freshDirectory;

std::string readFile(const fs::path& path) {
  return headless_test::readFile(path.string());
}

// Runs the game headless on a scene's script in `dir`; returns the exit status.
int runScene(const Scene& scene, const fs::path& dir) {
  const std::string name = scene.name;
  return golden::runIn(dir, "'" VELDRAK_BIN "' --headless --script '" +
                                (kFixtures / (name + ".script")).string() + "' --dump '" + name +
                                ".json' " + scene.options);
}

class ShooterGolden : public ::testing::TestWithParam<Scene> {};

TEST_P(ShooterGolden, MatchesItsDumps) {
  const Scene& scene = GetParam();
  const fs::path dir = freshDirectory(std::string("veldrak-") + scene.name);
  EXPECT_EQ(runScene(scene, dir), scene.exitStatus) << readFile(dir / "output.txt");
  std::vector<std::string> files = scene.files;
  for (const std::string& dump : scene.dumps) files.push_back(dump + ".json");
  files.push_back(std::string(scene.name) + ".json");
  golden::expectSameAsGoldens(dir, kFixtures, files);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ShooterGolden,
    ::testing::Values(
        // The playfield as the start-up leaves it.
        Scene{"playfield", 4, {}, "--time-limit 0.12", {}},
        // No key after the title's: four lives lost, the replay question waits.
        Scene{"left-alone", 3, {}, "", {}},
        // "n", then GAME OVER over the question, a key, and the end.
        Scene{"game-over", 0, {"game-over-shown"}, "", {}},
        // "y": a new game at once, without the title.
        Scene{"replay", 4, {}, "--time-limit 22.2", {}},
        // The ship at its four bounds, with the keypad.
        Scene{"bounds", 4, {"bounds-up", "bounds-down", "bounds-left"}, "--time-limit 2.31", {}},
        // A shot in flight and its tones.
        Scene{"shot", 4, {"shot-flying"}, "--time-limit 0.4 --tone-log shot.csv", {"shot.csv"}},
        // A player's first seconds: the saucer's crossing, a hit on it, and
        // keys during an explosion, with the tones of it all.
        Scene{"saucer-and-explosion",
              4,
              {"saucer-and-explosion-crossing", "saucer-and-explosion-hit",
               "saucer-and-explosion-explosion"},
              "--time-limit 5.7 --tone-log saucer-and-explosion.csv",
              {"saucer-and-explosion.csv"}}),
    [](const auto& param) {
      std::string name = param.param.name;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

TEST(ShooterGoldenRuns, TheSameScriptGivesTheSameBytes) {
  const Scene scene{"left-alone", 3, {}, "", {}};
  const fs::path first = freshDirectory("veldrak-first");
  const fs::path second = freshDirectory("veldrak-second");
  ASSERT_EQ(runScene(scene, first), 3);
  ASSERT_EQ(runScene(scene, second), 3);
  EXPECT_TRUE(readFile(first / "left-alone.json") == readFile(second / "left-alone.json"));
  fs::remove_all(first);
  fs::remove_all(second);
}

}  // namespace
