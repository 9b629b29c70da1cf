// sound-check analyse: what a player hears, judged from a recording of the
// device's output against the sound the run's timeline should make (LOG),
// rendered by the window's own square wave.
//
// Every change of the timeline (a tone's start, the speaker going off) is
// judged by the edges around it: where the recording matches the wave there
// best. All must come at one fixed delay (within 1 ms; the delay may drift
// with the device's clock by up to 0.1 %, as a line through the changes);
// one that comes later or earlier is named late or early with how far
// (looked for 50 ms either way, at a place no other change holds), one
// whose sound is not there at all missing. A change with no edge of its own
// (a tone that starts high after another still high and ends before its
// first edge: the shooter's one-tick tones of the low pitches) places
// nothing: its level must be held where the edges before it in its sound
// put it. A tone long enough to count its waves sounds at its pitch (within
// 0.1 %); a shorter one's edges fall where the wave puts them (within
// 0.02 ms of where its start places it). Between and around the edges
// (where the timeline is silent or holds a level, at least 1 ms from any
// edge) the recording, less the wave at the delay and the recording's
// level, holds nothing above -40 dBFS: anything louder is stray sound,
// named with its time and size. It prints the recording's and the wave's
// peak levels, on the samples and between them.
#pragma once

#include <string>

namespace sound_check {

// `deviceRate`: the device's samples against 48 kHz of the host's clock,
// for a driver with no clock of its own. Returns 0 when every check
// passes, 1 when one fails; throws BadInput for a file it cannot read.
int analyse(const std::string& logPath, const std::string& recordingPath, double deviceRate);

}  // namespace sound_check
