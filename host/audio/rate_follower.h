// How a sound output's clock is followed from the host's: where the samples
// should be against the host's clock is read again and again (each reading
// an offset: where the timeline should be, less where it is), and from
// windows of readings the follower learns the output's rate against the
// host's clock and tells how to run the timeline so that the two never
// drift apart.
//
// A reading taken late (a callback run late, a clock read between two of
// its updates) only raises the offset, so a window's lowest offset, its
// envelope, is the output's own pace. Between tones the timeline is moved
// to the envelope outright (nobody hears it); while a tone sounds it is
// corrected slowly, by a rate that nobody hears either.
//
// Used by the window's audio stream (host/realtime/audio_stream.h), on the
// callback's thread, and by the web page's speaker (host/web/web_speaker.h)
// on its one thread; one thread each.
#pragma once

#include <cstdint>

#include "console/host.h"

namespace audio {

// Whether the timeline may be moved outright: nothing sounds or waits to.
enum class Timeline : std::uint8_t { Sounding, Silent };

class RateFollower {
 public:
  // A window of readings begins at `at` (the host's clock): the first, and
  // again after the timeline was moved by other means (a restart).
  void startWindow(con::Clocks at);
  // The timeline was moved by other means before the rate was learned: the
  // offsets read so far say nothing of it.
  void forgetFirstEstimate();
  // A reading at `at`: `offset`, in clocks. Returns whether the window has
  // lasted long enough to end (then call endWindow).
  bool take(con::Clocks at, double offset);

  struct WindowEnd {
    double envelope = 0;  // the window's lowest offset, in clocks
    // Move the timeline outright by this many clocks (0: not moved); only
    // ever in a Silent timeline.
    double shift = 0;
    // From now on the timeline runs 1 + correction times as fast as 48 kHz
    // samples would take it.
    double correction = 0;
  };
  // Ends the window at `at` and starts the next.
  WindowEnd endWindow(con::Clocks at, Timeline timeline);

  // The offset the last window left (after its move), once one has ended.
  bool envelopeKnown() const { return envelopeKnown_; }
  double lastEnvelope() const { return lastEnvelope_; }
  bool rateKnown() const { return rateKnown_; }
  // The output's rate against 48 kHz on the host's clock, as learned.
  double outputRate() const { return 1 / (1 + learned_); }

 private:
  con::Clocks windowStart_ = 0;
  double windowLowest_ = 0;
  bool windowEmpty_ = true;
  double lastEnvelope_ = 0;
  bool envelopeKnown_ = false;
  // The first window's envelope, for the first estimate of the rate.
  bool rateKnown_ = false;
  bool followClosely_ = false;  // an output that keeps no clock of its own
  bool firstEnvelopeTaken_ = false;
  double firstEnvelope_ = 0;
  con::Clocks firstEnvelopeAt_ = 0;
  // The rate correction now and its integral: what it has learned of the
  // output's rate.
  double correction_ = 0;
  double learned_ = 0;
};

// The most a delay grows beyond the one it started with, for events or
// buffers that came after their samples had to be on their way.
inline constexpr double kLongestDelayGrowth_s = 0.1;

// A delay grown for sound `late_clocks` late, from the delay `now`: as late
// again, and a little more, would still be in time; never beyond the first
// delay by more than kLongestDelayGrowth_s. `wanted`: what earlier lateness
// asked for already.
con::Clocks grownDelay(con::Clocks first, con::Clocks now, con::Clocks wanted, double late_clocks);

}  // namespace audio
