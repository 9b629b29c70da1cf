/*
 * Runs a program that ends at once and checks that run reports RunEnd::Program.
 */
#include <gtest/gtest.h>

#include "host/headless/headless_host.h"

TEST(Smoke, ConsoleRunsAProgramToItsEnd) {
  headless::HeadlessHost host;
  con::Console console(host, {"TEST    ", true});
  host.attach(console);
  EXPECT_EQ(console.run([](con::Console& c) { c.endProgram(); }), con::RunEnd::Program);
}
