// The texts the dodging game shows. The credit line, the maker's name and the
// two address lines are fixed in length by where they sit on the screen.
#pragma once

#include <string_view>

namespace zentar::text {

// The title screen, each at its row and column in title.cpp.
inline constexpr std::string_view kTitle = "  B L I M P O  ";
inline constexpr std::string_view kTitleRule = "  ------------ ";
inline constexpr std::string_view kSubtitle = " S W E R V ' R ";
inline constexpr std::string_view kSubtitleRule = " ------------- ";
inline constexpr std::string_view kLeftKey = " Z = LEFT ";
inline constexpr std::string_view kRightKey = " RIGHT = X ";
inline constexpr std::string_view kCredit = " A WATTLEBIRD SOFTWARE GAME BY D.P. QUILBY ";
inline constexpr std::string_view kPressAnyKey = " PRESS ANY KEY TO START... ";

// One cell of the title's fill and every glyph but the second.
inline constexpr std::string_view kGlyph1 = "\x01";
// The filled glyph, glyph 2.
inline constexpr std::string_view kGlyph2 = "\x02";
inline constexpr std::string_view kShip = "<*#*>";
inline constexpr std::string_view kShot = "|";
// The bars above and below the field, 4-78.
inline constexpr std::string_view kBar =
    "                                                                           ";
// One side wall, 4-14 or 68-78.
inline constexpr std::string_view kWall = "           ";
// What a moved ship leaves behind it.
inline constexpr std::string_view kShipTrail = "     ";

// The game-over question.
inline constexpr std::string_view kGameOver = "G A M E    O V E R";
inline constexpr std::string_view kReplayPrompt = " Do you want to play again (Y/N)";

// The request screen.
inline constexpr std::string_view kRequest = " IF YOU LIKE THIS GAME, PLEASE SEND $5.00 TO...";
inline constexpr std::string_view kMakerName = " DARREN P. QUILBY";
inline constexpr std::string_view kMakerStreet = " 27 WATTLEBIRD RD";
inline constexpr std::string_view kMakerTown = " WARRIGALLA VIC 3999";
inline constexpr std::string_view kSequel =
    " PLEASE HELP THIS AUSTRALIAN-DESIGNED GAME TO REACH A SEQUAL!!!";
inline constexpr std::string_view kThankYou = " THANKYOU!";

static_assert(kTitle.size() == 15 && kTitleRule.size() == 15 && kSubtitle.size() == 15 &&
              kSubtitleRule.size() == 15);
static_assert(kLeftKey.size() == 10 && kRightKey.size() == 11 && kPressAnyKey.size() == 27);
static_assert(kCredit.size() == 43);
static_assert(kBar.size() == 75 && kWall.size() == 11 && kShipTrail.size() == 5);
static_assert(kGameOver.size() == 18 && kReplayPrompt.size() == 32);
static_assert(kRequest.size() == 47 && kSequel.size() == 63 && kThankYou.size() == 10);
static_assert(kMakerName.size() == 17 && kMakerStreet.size() == 17 && kMakerTown.size() == 20);

}  // namespace zentar::text
