// Without a display the window says so in one line, points at --headless and
// gives exit status 1, at once.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ShellRun {
  int status = -1;
  std::string output;
};

ShellRun runShell(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

TEST(WindowNoDisplay, SaysSoAndPointsAtHeadless) {
  // The outer timeout keeps a hanging program from hanging the tests.
  const ShellRun run = runShell(
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "
      "timeout -s KILL 20 " ZENTAR_BIN " 2>&1 >/dev/null");
  EXPECT_EQ(run.status, 1) << run.output;
  // One line of ours (libraries may add their own before it).
  const std::size_t ours = run.output.find("zentar: no display");
  ASSERT_NE(ours, std::string::npos) << run.output;
  const std::string line = run.output.substr(ours);
  EXPECT_NE(line.find("--headless"), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
}

TEST(WindowNoDisplay, AGoneDisplayIsOurOneLineAlone) {
  // An X display named that no server has (one the session had, gone), and
  // no runtime folder in which a Wayland display could be found: nothing but
  // our line, none of a library's before it.
  struct Case {
    std::string environment;
    std::string driver;
  };
  const Case cases[] = {
      {"-u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=:6553", "x11"},
      {"-u WAYLAND_DISPLAY XDG_RUNTIME_DIR=/nonexistent DISPLAY=:6553", "x11"},
      {"-u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-0", "KMSDRM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    // Under the address sanitizer, the system's D-Bus library's leak at exit
    // would be reported after our line (tests/support/system_leaks.supp).
    const ShellRun run = runShell("env -u SDL_VIDEODRIVER " + c.environment +
                                  " SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions=" FIXTURES_DIR
                                  "/../support/system_leaks.supp:print_suppressions=0"
                                  " timeout -s KILL 20 " ZENTAR_BIN " 2>&1 >/dev/null");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "zentar: no display to open a window on (" + c.driver +
                              " not available); use --headless to run without one\n");
  }
}

TEST(WindowNoDisplay, ABadScriptIsRefusedBeforeAnyWindow) {
  const ShellRun run = runShell("env -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL 20 " ZENTAR_BIN
                                " --script /nonexistent/dir/keys.script 2>&1 >/dev/null");
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("keys.script"), std::string::npos) << run.output;
}

}  // namespace
