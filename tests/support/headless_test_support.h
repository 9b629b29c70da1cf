// Helpers of the headless and console-script tests: running a built program
// and reading the files it wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace headless_test {

struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool fileExists(const std::string& path) {
  return std::ifstream(path).good();
}

// A fresh path in the test's temporary directory; unique across the test
// processes that ctest may run side by side.
inline std::string tempPath(const std::string& name) {
  static int counter = 0;
  return testing::TempDir() + "hl_" + std::to_string(::getpid()) + "_" + std::to_string(++counter) +
         "_" + name;
}

inline std::string writeTempFile(const std::string& name, const std::string& content) {
  const std::string path = tempPath(name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// Runs a shell command line; standard output and error are captured.
inline CommandResult runCommand(const std::string& commandLine) {
  const std::string outPath = tempPath("stdout");
  const std::string errPath = tempPath("stderr");
  const int raw = std::system((commandLine + " >" + outPath + " 2>" + errPath).c_str());
  CommandResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = readFile(outPath);
  r.err = readFile(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return r;
}

}  // namespace headless_test
