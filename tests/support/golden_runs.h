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

// Each of `files`, as the run wrote it in `made`, must equal its golden in
// `goldens`. With REGENERATE_GOLDEN set, the goldens are first replaced.
inline void expectSameAsGoldens(const fs::path& made, const fs::path& goldens,
                                const std::vector<std::string>& files) {
  const bool regenerate = std::getenv("REGENERATE_GOLDEN") != nullptr;
  for (const std::string& file : files) {
    ASSERT_TRUE(fs::exists(made / file)) << file << " was not written";
    if (regenerate)
      fs::copy_file(made / file, goldens / file, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(headless_test::readFile((made / file).string()) ==
                headless_test::readFile((goldens / file).string()))
        << file << " differs from " << (goldens / file);
  }
}

}  // namespace golden
