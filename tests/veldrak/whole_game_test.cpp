// A whole run of the shooter in this process, so that the sanitizer builds
// of the tests see all of it: every key during play, held keys, a replay and
// the end of the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/headless/headless_run.h"
#include "tests/support/headless_test_support.h"
#include "veldrak/shooter.h"

namespace veldrak {
namespace {

namespace fs = std::filesystem;

TEST(WholeGame, EveryKeyTwoGamesAndTheEnd) {
  const fs::path dump = fs::temp_directory_path() / "veldrak-every-key.json";
  headless::RunFiles files;
  files.script = (fs::path(FIXTURES_DIR) / "veldrak" / "every-key.script").string();
  files.dump = dump.string();
  const int status = headless::runHeadlessProgram(
      "veldrak", shooterInfo(), files,
      [](con::Console& console, headless::HeadlessHost&) { runShooter(console); });
  EXPECT_EQ(status, common::kExitEnded);
  const std::string json = headless_test::readFile(dump.string());
  EXPECT_NE(json.find("\"ended\": \"program\""), std::string::npos) << json.substr(0, 200);
  fs::remove(dump);
}

}  // namespace
}  // namespace veldrak
