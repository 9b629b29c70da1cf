// The pace of the main loop on the host's clock.
#include "veldrak/pace.h"

#include <gtest/gtest.h>

#include "host/headless/headless_host.h"
#include "veldrak/shooter.h"

namespace veldrak {
namespace {

class Pace : public ::testing::Test {
 protected:
  Pace() { host.attach(console); }
  // Work of a pass that takes `clocks` on the clock (a tone's wait, say).
  void work(con::Clocks clocks) { console.waitUntil(host.now() + clocks); }
  headless::HeadlessHost host;
  con::Console console{host, shooterInfo()};
  PassPace pace;
};

TEST(PaceConstant, IsAThousandPassesASecond) {
  EXPECT_EQ(passesPerSecond, 1000);
  EXPECT_EQ(passPeriod, 1193);
}

struct PassCase {
  con::Clocks work;   // of the pass before
  con::Clocks began;  // the next pass, after the one before began at 0
};

class PassTiming : public Pace, public ::testing::WithParamInterface<PassCase> {};

// One period after the previous pass began, or at once when that pass ran
// longer.
TEST_P(PassTiming, OnePeriodAfterThePreviousBegan) {
  const PassCase& c = GetParam();
  pace.beginPass(console);
  ASSERT_EQ(host.now(), 0);
  work(c.work);
  pace.beginPass(console);
  EXPECT_EQ(host.now(), c.began);
}

INSTANTIATE_TEST_SUITE_P(Work, PassTiming,
                         ::testing::Values(PassCase{0, passPeriod}, PassCase{100, passPeriod},
                                           PassCase{passPeriod, passPeriod}, PassCase{5000, 5000}));

// Time a long pass lost is not made up: the passes after it keep their
// period from its end.
TEST_F(Pace, ALongPassIsNotMadeUp) {
  pace.beginPass(console);
  work(10 * passPeriod);  // a pass held back by tones
  pace.beginPass(console);
  const con::Clocks resumed = host.now();
  EXPECT_EQ(resumed, 10 * passPeriod);
  for (int pass = 1; pass <= 5; ++pass) {
    work(10);
    pace.beginPass(console);
    EXPECT_EQ(host.now(), resumed + pass * passPeriod);
  }
}

// A host on a busy machine: the pace's sleeps end `late` clocks after their
// deadline.
class LateWakingHost : public headless::HeadlessHost {
 public:
  explicit LateWakingHost(con::Clocks late) : late_(late) {}
  void sleepUntil(con::Clocks deadline, con::WaitReason why) override {
    headless::HeadlessHost::sleepUntil(why == con::WaitReason::Pace ? deadline + late_ : deadline,
                                       why);
  }

 private:
  con::Clocks late_;
};

// Late wake-ups, even ones that make a pass begin after the next was due, do
// not slow the passes down: a thousand passes still take a thousand periods,
// give or take one wake-up.
TEST(PaceOnABusyMachine, LateWakeUpsDoNotAddUp) {
  for (const con::Clocks late : {con::Clocks{100}, con::Clocks{1100}, 3 * passPeriod}) {
    LateWakingHost host(late);
    con::Console console{host, shooterInfo()};
    host.attach(console);
    PassPace pace;
    pace.beginPass(console);
    for (int pass = 1; pass <= 1000; ++pass) {
      console.sleepUntil(host.now() + 200, con::WaitReason::Tone);  // the pass's own steps
      pace.beginPass(console);
    }
    EXPECT_LE(host.now(), 1000 * passPeriod + late + 200 + passPeriod) << "late " << late;
  }
}

}  // namespace
}  // namespace veldrak

namespace veldrak {
namespace {

// Every pass begins with one operation, whether it sleeps, begins at once
// after a long pass or begins late after a late wake-up: the operations of a
// game do not depend on how the machine keeps time, so a recording made on
// the real clock replays at the same counts.
TEST(PaceOperations, OnePerPassHoweverLate) {
  for (const con::Clocks late : {con::Clocks{0}, con::Clocks{1100}, 3 * passPeriod}) {
    LateWakingHost host(late);
    con::Console console{host, shooterInfo()};
    host.attach(console);
    PassPace pace;
    for (const con::Clocks work : {con::Clocks{0}, con::Clocks{200}, 10 * passPeriod}) {
      console.sleepUntil(host.now() + work, con::WaitReason::Tone);
      const std::uint64_t before = console.operationCount();
      pace.beginPass(console);
      EXPECT_EQ(console.operationCount(), before + 1) << "late " << late << ", work " << work;
    }
  }
}

}  // namespace
}  // namespace veldrak
