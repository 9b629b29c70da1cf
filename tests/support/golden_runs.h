// Golden runs: a built program run on a fixture in a directory of its own,
// and the files it wrote compared byte for byte with the checked-in ones.
//
// After a deliberate change of what a scene shows, regenerate the goldens with
//   REGENERATE_GOLDEN=1 build/tests/unit_tests --gtest_filter='<the scene tests>'
// and read every changed file before checking it in.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/headless_test_support.h"

namespace golden {

namespace fs = std::filesystem;

// A fresh, empty directory for one run, so that a script's relative output
// paths land apart from every other run's.
inline fs::path freshDirectory(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("golden-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs `commandLine` in `dir`, standard output and error to dir/output.txt;
// returns the exit status.
inline int runIn(const fs::path& dir, const std::string& commandLine) {
  const std::string command = "cd '" + dir.string() + "' && " + commandLine + " >output.txt 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string output(const fs::path& dir) {
  return headless_test::readFile((dir / "output.txt").string());
}

// Where two texts part: "line N: golden '...', made '...'" for the first line
// that differs (a missing line shows as the end of the file).
inline std::string firstDifference(const std::string& golden, const std::string& made) {
  std::size_t g = 0, m = 0;
  for (int line = 1;; ++line) {
    const std::size_t gEnd = std::min(golden.find('\n', g), golden.size());
    const std::size_t mEnd = std::min(made.find('\n', m), made.size());
    const bool gDone = g >= golden.size(), mDone = m >= made.size();
    if (gDone && mDone) return "no line differs";
    const std::string gLine =
        gDone ? "(the end of the file)" : "'" + golden.substr(g, gEnd - g) + "'";
    const std::string mLine =
        mDone ? "(the end of the file)" : "'" + made.substr(m, mEnd - m) + "'";
    if (gLine != mLine)
      return "line " + std::to_string(line) + ": golden " + gLine + ", made " + mLine;
    g = gEnd + 1;
    m = mEnd + 1;
  }
}

// Each of `files`, as the run wrote it in `made`, must equal its golden in
// `goldens`; a difference names the first line that differs. With
// REGENERATE_GOLDEN set, the goldens are first replaced.
inline void expectSameAsGoldens(const fs::path& made, const fs::path& goldens,
                                const std::vector<std::string>& files) {
  const bool regenerate = std::getenv("REGENERATE_GOLDEN") != nullptr;
  for (const std::string& file : files) {
    ASSERT_TRUE(fs::exists(made / file)) << file << " was not written";
    if (regenerate)
      fs::copy_file(made / file, goldens / file, fs::copy_options::overwrite_existing);
    const std::string madeText = headless_test::readFile((made / file).string());
    const std::string goldenText = headless_test::readFile((goldens / file).string());
    EXPECT_TRUE(madeText == goldenText) << file << " differs from " << (goldens / file) << ", "
                                        << firstDifference(goldenText, madeText);
  }
}

}  // namespace golden
