// The start of a game and of a life: the reset, the sprites (the same on a
// replay), and the generator's numbers drawn in their order.
#include <gtest/gtest.h>

#include "console/test_access.h"
#include "tests/veldrak/shooter_fixture.h"

namespace veldrak::testing {
namespace {

TEST_F(ShooterFixture, ResetGivesEveryStartingValue) {
  game.score = 12345;
  game.lives = 0;
  game.ammo = -3;
  game.redDelay = 40;
  game.greenDelay = 20;
  game.blueDelay = -10;
  game.saucerDelay = 30;
  game.saucerX = 280;
  game.saucerMeter = 9000;
  game.shotY = 4;
  game.replayAnswer = "y";
  resetGame(run);
  const struct {
    const char* name;
    std::int64_t value, expected;
  } fields[] = {
      {"saucerX", game.saucerX, 10},      {"saucerY", game.saucerY, 30},
      {"saucerTick", game.saucerTick, 1}, {"saucerDelay", game.saucerDelay, 100},
      {"playerX", game.playerX, 100},     {"playerY", game.playerY, 100},
      {"redDelay", game.redDelay, 150},   {"greenDelay", game.greenDelay, 110},
      {"blueDelay", game.blueDelay, 80},  {"ammo", game.ammo, 50},
      {"score", game.score, 0},           {"saucerMeter", game.saucerMeter, 0},
      {"lives", game.lives, 3},           {"shotY", game.shotY, 0},
      {"shotActive", game.shotActive, 0}, {"loopIndex", game.loopIndex, 0},
  };
  for (const auto& f : fields) EXPECT_EQ(f.value, f.expected) << f.name;
  EXPECT_EQ(game.replayAnswer, "");
  EXPECT_EQ(console.screen().mode, con::ScreenMode::Raster);
}

// A replay reads the ship's table from its first entry again and builds the
// same five sprites.
TEST_F(ShooterFixture, AReplayBuildsTheSameSprites) {
  newGame();
  const Sprites first = game;
  newGame();
  const con::ImageBlock Sprites::*blocks[] = {&Sprites::saucerImage, &Sprites::shipImage,
                                              &Sprites::redFaceImage, &Sprites::greenFaceImage,
                                              &Sprites::blueFaceImage};
  for (const auto block : blocks) {
    EXPECT_EQ((game.*block).width(), (first.*block).width());
    EXPECT_EQ((game.*block).height(), (first.*block).height());
    EXPECT_EQ((game.*block).pixels(), (first.*block).pixels());
  }
  EXPECT_EQ(game.saucerImage.width(), 21);
  EXPECT_EQ(game.shipImage.height(), 7);
  EXPECT_EQ(game.blueFaceImage.width(), 9);
}

// 1600 numbers for the stars, then green, blue and red for the first life:
// the whole sequence is fixed by the order of events.
TEST_F(ShooterFixture, TheGeneratorIsDrawnInItsOrder) {
  con::RandomGenerator expected;
  newGame();
  drawPlayfield(run);
  for (int i = 0; i < 1600; ++i) expected.next();
  EXPECT_EQ(con::testing::access(console).random().state(), expected.state());
  const auto whole = [](float r, int span, int first) {
    return static_cast<int>(con::floorOf(con::Real{r} * span + first));
  };
  const int green = whole(expected.next(), 108, 200);
  const int blue = whole(expected.next(), 108, 200);
  const int red = whole(expected.next(), 108, 200);
  EXPECT_THROW(startLife(run), PassEnded);
  EXPECT_EQ(game.greenX, green);
  EXPECT_EQ(game.blueX, blue);
  EXPECT_EQ(game.redX, red);
  EXPECT_EQ(game.redY, 1);
  EXPECT_EQ(con::testing::access(console).random().state(), expected.state());
}

// The start of a life arms the five traps; Right Alt is the fire key only
// alone and with the locks off.
TEST_F(ShooterFixture, ALifeArmsTheFiveTraps) {
  newGame();
  drawPlayfield(run);
  EXPECT_THROW(startLife(run), PassEnded);
  for (const std::int16_t slot : {kLeftSlot, kRightSlot, kUpSlot, kDownSlot, kFireSlot})
    EXPECT_EQ(con::testing::access(console).traps().state(slot), con::TrapState::Armed) << slot;
  EXPECT_TRUE(con::testing::access(console).traps().capture(con::shift::kExtended, kRightAlt));
  EXPECT_FALSE(con::testing::access(console).traps().capture(
      con::shift::kExtended | con::shift::kNumLock, kRightAlt));
  EXPECT_FALSE(con::testing::access(console).traps().capture(0, {con::scan::kAlt, false}))
      << "Left Alt";
}

}  // namespace
}  // namespace veldrak::testing
