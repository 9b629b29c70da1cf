// A golden that differs names the first line where it parts from the run.
#include "tests/support/golden_runs.h"

#include <gtest/gtest.h>

namespace {

TEST(GoldenRuns, ADifferenceNamesTheFirstLineThatDiffers) {
  struct Case {
    std::string golden, made, shown;
  };
  const std::vector<Case> cases = {
      {"a\nb\nc\n", "a\nb\nc\n", "no line differs"},
      {"a\nb\nc\n", "a\nB\nc\n", "line 2: golden 'b', made 'B'"},
      {"a\nb\n", "a\nb\nc\n", "line 3: golden (the end of the file), made 'c'"},
      {"a\nb\nc\n", "a\n", "line 2: golden 'b', made (the end of the file)"},
      {"", "x", "line 1: golden (the end of the file), made 'x'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(golden::firstDifference(c.golden, c.made), c.shown) << c.golden << "|" << c.made;
  }
}

}  // namespace
