// Where the console tells its host that the program rests: only there may a
// host take a frame, so that no frame shows a step half done. Every wait is a
// rest, also one whose time is already over; a drawing operation and a tone
// that goes on at once are not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"

namespace {

using con::ScreenMoment;

class MomentHost : public headless::HeadlessHost {
 public:
  void screenChanged(const con::Screen&, ScreenMoment moment) override {
    moments.push_back(moment);
  }
  std::vector<ScreenMoment> moments;
};

struct Case {
  std::string what;
  std::function<void(con::Console&)> before;  // not looked at
  std::function<void(con::Console&)> operation;
  ScreenMoment last;  // what the operation reports last
};

TEST(ScreenMoments, EveryWaitIsARestAndNothingElse) {
  const Case cases[] = {
      {"a line drawn", [](con::Console& c) { c.setScreenMode(7); },
       [](con::Console& c) { c.drawLine(0, 0, 10, 10, 4); }, ScreenMoment::Drawing},
      {"an image put", [](con::Console& c) { c.setScreenMode(7); },
       [](con::Console& c) {
         con::ImageBlock face{41, con::ElementWidth::Bits16};  // 9 x 9
         c.captureBlock(0, 0, 8, 8, face);
         c.putBlock(10, 10, face);
       },
       ScreenMoment::Drawing},
      {"text printed", nullptr, [](con::Console& c) { c.printString("HELLO"); },
       ScreenMoment::Drawing},
      {"a pace wait already over", nullptr, [](con::Console& c) { c.waitUntil(0); },
       ScreenMoment::Resting},
      {"a pace wait", nullptr, [](con::Console& c) { c.waitUntil(c.now() + con::clocksFromMs(5)); },
       ScreenMoment::Resting},
      {"a tone that starts at once", nullptr, [](con::Console& c) { c.tone(500, 1); },
       ScreenMoment::Drawing},
      {"a tone that waits for the one before", [](con::Console& c) { c.tone(500, 1); },
       [](con::Console& c) { c.tone(600, 1); }, ScreenMoment::Resting},
      {"a poll of an empty key buffer", nullptr, [](con::Console& c) { (void)c.pollKey(); },
       ScreenMoment::Drawing},  // only the second empty poll in a row waits
      {"a wait loop on the key buffer", [](con::Console& c) { (void)c.pollKey(); },
       [](con::Console& c) { (void)c.pollKey(); }, ScreenMoment::Resting},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MomentHost host;
    con::Console console(host, {"TEST    ", false});
    host.attach(console);
    if (k.before) k.before(console);
    host.moments.clear();
    k.operation(console);
    if (k.last == ScreenMoment::Drawing && host.moments.empty()) continue;  // nothing to show
    ASSERT_FALSE(host.moments.empty());
    EXPECT_EQ(host.moments.back(), k.last);
    if (k.last == ScreenMoment::Drawing) {
      for (const ScreenMoment m : host.moments) EXPECT_EQ(m, ScreenMoment::Drawing);
    }
  }
}

TEST(ScreenMoments, TheProgramsEndIsARest) {
  MomentHost host;
  con::Console console(host, {"TEST    ", false});
  host.attach(console);
  console.run([](con::Console& c) {
    c.setScreenMode(7);
    c.drawLine(0, 0, 10, 10, 4);
    c.endProgram();
  });
  ASSERT_FALSE(host.moments.empty());
  EXPECT_EQ(host.moments.back(), ScreenMoment::Resting);
}

}  // namespace
