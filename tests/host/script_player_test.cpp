// The one player of script events both hosts use: everything due by a moment
// has happened by then, in time order and script order, with the repeats of
// a held key among them.
#include "host/common/script_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using con::clocksFromMs;
using con::KeyAction;

constexpr con::PcKey kA{30, false};
constexpr con::PcKey kB{48, false};

std::string shown(const con::PcKeyEvent& e) {
  const char* action = e.action == KeyAction::Press    ? "press"
                       : e.action == KeyAction::Repeat ? "repeat"
                                                       : "release";
  return std::string(action) + " " + std::to_string(e.key.scanCode);
}

struct Played {
  std::vector<std::string> keys;
  common::ScriptPlayer player{[this](const con::PcKeyEvent& e) { keys.push_back(shown(e)); }};
  con::Screen screen;
  void key(double ms, con::PcKey k, KeyAction action) {
    player.add({clocksFromMs(static_cast<std::int64_t>(ms)), con::PcKeyEvent{k, action, {}}, {}});
  }
};

TEST(ScriptPlayer, EverythingDueByAMomentHasHappenedInOrder) {
  Played p;
  p.key(0, kA, KeyAction::Press);
  p.key(0, kA, KeyAction::Release);
  p.key(0, kB, KeyAction::Press);  // held: repeats at 500 and 592 ms
  p.key(600, kB, KeyAction::Release);
  p.key(600, kA, KeyAction::Press);  // its first repeat is due at 1100 ms

  EXPECT_EQ(p.player.nextAt(), 0);
  const auto first = p.player.runDue(0, p.screen);
  EXPECT_TRUE(first.keys && first.events);
  EXPECT_EQ(p.keys, (std::vector<std::string>{"press 30", "release 30", "press 48"}));
  EXPECT_EQ(p.player.nextAt(), clocksFromMs(500));

  p.keys.clear();
  const auto late = p.player.runDue(clocksFromMs(1000), p.screen);
  EXPECT_TRUE(late.keys && late.events);
  EXPECT_EQ(p.keys, (std::vector<std::string>{"repeat 48", "repeat 48", "release 48", "press 30"}));
  EXPECT_FALSE(p.player.eventsLeft());
}

TEST(ScriptPlayer, AtEqualTimesTheScriptComesBeforeTheRepeat) {
  Played p;
  p.key(0, kA, KeyAction::Press);
  p.key(500, kA, KeyAction::Release);  // as the first repeat falls due
  bool looked = false;
  p.player.add({clocksFromMs(500), std::nullopt, [&](const con::Screen&) { looked = true; }});
  p.player.runDue(clocksFromMs(2000), p.screen);
  EXPECT_EQ(p.keys, (std::vector<std::string>{"press 30", "release 30"}));
  EXPECT_TRUE(looked);
  EXPECT_EQ(p.player.nextAt(), con::kNever);
}

TEST(ScriptPlayer, RepeatsAloneAreNoScriptEvents) {
  Played p;
  p.player.keyEventNow({kA, KeyAction::Press, {}}, 0);
  const auto played = p.player.runDue(clocksFromMs(500), p.screen);
  EXPECT_TRUE(played.keys);
  EXPECT_FALSE(played.events);
  EXPECT_EQ(p.keys, (std::vector<std::string>{"press 30", "repeat 30"}));
}

}  // namespace
