// The exit statuses of our programs, the same for both hosts and console-script.
#pragma once

namespace common {

inline constexpr int kExitEnded = 0;      // the program ended by itself
inline constexpr int kExitNoDisplay = 1;  // the window: no display to open it on
inline constexpr int kExitBadInput = 2;   // a bad command line, script or output file
inline constexpr int kExitWaiting = 3;    // headless: the script ran out while the program waited
inline constexpr int kExitTimeLimit = 4;  // headless: the time limit was reached
inline constexpr int kExitDiverged = 5;   // --verify: the replay differs from its recording

}  // namespace common
