// Whole scenes of the dodging game as golden headless runs. Each scene is a
// script in tests/fixtures/zentar/; the run's final dump (<scene>.json),
// every dump the script itself asks for and the run's tone log
// (<scene>.csv: every tone the speaker starts, and each stop, by tone tick)
// must match the checked-in files byte for byte, and the run must end with
// the scene's exit status.
//
// (tests/support/golden_runs.h says how to regenerate them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/golden_runs.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(FIXTURES_DIR) / "zentar";

struct Scene {
  const char* name;
  int exitStatus;                  // 0 the program ended, 3 it waited for a key
  std::vector<std::string> dumps;  // written by the script's own dump lines
};

using golden::freshDirectory;

std::string readFile(const fs::path& path) {
  return headless_test::readFile(path.string());
}

// Runs the game headless on a scene's script in `dir`, with its tone log;
// returns the exit status.
int runScene(const std::string& name, const fs::path& dir) {
  return golden::runIn(dir, "'" ZENTAR_BIN "' --headless --script '" +
                                (kFixtures / (name + ".script")).string() + "' --dump '" + name +
                                ".json' --tone-log '" + name + ".csv'");
}

class Golden : public ::testing::TestWithParam<Scene> {};

TEST_P(Golden, MatchesItsDumps) {
  const Scene& scene = GetParam();
  const fs::path dir = freshDirectory(scene.name);
  EXPECT_EQ(runScene(scene.name, dir), scene.exitStatus) << readFile(dir / "output.txt");
  std::vector<std::string> files;
  for (const std::string& dump : scene.dumps) files.push_back(dump + ".json");
  files.push_back(std::string(scene.name) + ".json");
  files.push_back(std::string(scene.name) + ".csv");
  golden::expectSameAsGoldens(dir, kFixtures, files);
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
        Scene{"typed-keys", 3, {}},
        // Keys typed ahead at 0 all wait: the first step moves the ship.
        Scene{"typed-ahead", 0, {"typed-ahead-first-step"}},
        // Glyphs 1 and 2 over the "#" (the sixteenth wave, the ship at 33):
        // one life and the 2-tick tone, no alarm.
        Scene{"catch-before-alarm", 0, {"catch-before-alarm-caught"}},
        // "Y" typed during the final alarm replays at once; "F" at the new
        // game's very first step holds the shot.
        Scene{"alarm-typed-ahead",
              0,
              {"alarm-typed-ahead-title", "alarm-typed-ahead-held", "alarm-typed-ahead-launched"}}),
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
