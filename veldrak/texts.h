// The texts the shooter shows. The credit line is fixed in length by where it
// sits on the title.
#pragma once

#include <string_view>

namespace veldrak::text {

inline constexpr std::string_view kTitle = "< V E L D R A K K O N >";
inline constexpr std::string_view kCredit = "A NIGHTJAR SOFTWARE RELEASE";
inline constexpr std::string_view kPressAnyKey = "Press any key to start...";

// The replay question; inputLine adds "? " after it.
inline constexpr std::string_view kReplayPrompt = "Like to play again (Y/N)";
// Columns 8-36 of the question's row: the prompt with its "? " and three more.
inline constexpr std::string_view kQuestionBlank = "                             ";
inline constexpr std::string_view kGameOver = "GAME OVER";

static_assert(kTitle.size() == 23 && kCredit.size() == 27 && kPressAnyKey.size() == 25);
static_assert(kReplayPrompt.size() == 24 && kQuestionBlank.size() == 29);

}  // namespace veldrak::text
