// The one seam between the emulated console and the machine it runs on.
//
// The console asks a host for exactly four things: a clock, a way to sleep on
// it, a place to publish what the screen shows, and a sink for the speaker.
// The host's input side talks back through Keyboard::keyEvent (console/keyboard.h)
// and its tone clock through TonePlayer::tick (console/tones.h). Nothing else
// crosses: the window (host/sdl) and the headless bench (host/headless) run the
// same console code.
#pragma once

#include <cstdint>

namespace con {

// Time is counted in clocks of the PC's 1193182 Hz timer, from program start.
// A tone tick is exactly 2048 of them, so every speaker edge has an exact time.
using Clocks = std::int64_t;
inline constexpr Clocks kPitHz = 1193182;
inline constexpr Clocks kToneTickClocks = 2048;
inline constexpr Clocks kNever = INT64_MAX;

namespace detail {

enum class Rounding : std::uint8_t { Down, Up };
// How a magnitude rounds; a negative value's rounding down takes its
// magnitude away from zero.
enum class MagnitudeRounding : std::uint8_t { TowardZero, AwayFromZero };

// |value| × num ÷ den rounded towards or away from zero, exact for every
// 64-bit magnitude: the value is split into whole multiples of den and a rest,
// so no product can overflow. A result past 2^64 - 1 comes back as that.
constexpr std::uint64_t scaledMagnitude(std::uint64_t magnitude, std::uint64_t num,
                                        std::uint64_t den, MagnitudeRounding rounding) {
  const std::uint64_t whole = magnitude / den;
  const std::uint64_t rest = magnitude % den;
  const std::uint64_t roundUp = rounding == MagnitudeRounding::AwayFromZero ? den - 1 : 0;
  const std::uint64_t part = (rest * num + roundUp) / den;
  if (whole > (UINT64_MAX - part) / num) return UINT64_MAX;
  return whole * num + part;
}

// value × num ÷ den rounded down or up, exact wherever the result fits 64
// bits; beyond that the nearest end of the range (kNever at the top).
// num and den are at most kPitHz and 1000000.
constexpr std::int64_t scaled(std::int64_t value, std::uint64_t num, std::uint64_t den,
                              Rounding rounding) {
  if (value >= 0) {
    const std::uint64_t m = scaledMagnitude(
        static_cast<std::uint64_t>(value), num, den,
        rounding == Rounding::Up ? MagnitudeRounding::AwayFromZero : MagnitudeRounding::TowardZero);
    return m > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(m);
  }
  // Below zero, rounding down takes the magnitude up, and rounding up down.
  const std::uint64_t m = scaledMagnitude(
      0 - static_cast<std::uint64_t>(value), num, den,
      rounding == Rounding::Down ? MagnitudeRounding::AwayFromZero : MagnitudeRounding::TowardZero);
  constexpr std::uint64_t kLowest = std::uint64_t{1} << 63;  // the magnitude of INT64_MIN
  return m >= kLowest ? INT64_MIN : -static_cast<std::int64_t>(m);
}

}  // namespace detail

// The conversions are exact over every time the clock can reach (0 to kNever)
// and every duration between two of them. Into clocks they round up, so an
// event is never early; times that do not fit come back as kNever.
constexpr Clocks clocksFromMs(std::int64_t ms) {
  return detail::scaled(ms, kPitHz, 1000, detail::Rounding::Up);
}
constexpr Clocks clocksFromUs(std::int64_t us) {
  return detail::scaled(us, kPitHz, 1'000'000, detail::Rounding::Up);
}
// Rounded down, so a time shown in ms never runs ahead of the clock.
constexpr std::int64_t msFromClocks(Clocks c) {
  return detail::scaled(c, 1000, kPitHz, detail::Rounding::Down);
}
constexpr std::int64_t usFromClocks(Clocks c) {
  return detail::scaled(c, 1'000'000, kPitHz, detail::Rounding::Down);
}

struct Screen;

// Where the program stands when the console reports its screen.
enum class ScreenMoment : std::uint8_t {
  // An operation changed the screen and the program goes on at once: the
  // step that called it may be half-way through a picture (a face erased and
  // not yet drawn again).
  Drawing,
  // The program is about to wait (a sleep, a key, tone or pace wait, also
  // one whose time is already over) or has ended: what the screen shows now
  // is a picture the program has finished, and would stand on the PC's
  // display for as long as the wait lasts.
  Resting,
};

// Why the game thread sleeps; the headless host uses it to decide that a run
// is stuck waiting for input.
enum class WaitReason : std::uint8_t {
  Key,     // a wait loop on the key buffer or the traps, inputLine, the error prompt
  Tone,    // tone() waiting for the player
  Pace,    // a game's own pacing (the dodging game's idle wait)
  Prompt,  // the short pause before the error prompt empties the key buffer
};

// Speaker events, written by the tone player (console/tones.h) in time order.
// `at` is exact: a player tick or the moment tone() stopped the player.
class SpeakerSink {
 public:
  virtual ~SpeakerSink() = default;
  // A tone of 1193182 / divisor Hz begins, lasting `length` tone ticks unless cut.
  virtual void toneStarted(Clocks at, std::uint16_t divisor, std::uint16_t length) = 0;
  // The player stopped: speaker off (queue run dry, duration 0, or the end).
  virtual void playerStopped(Clocks at) = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // Called by the game thread whenever the console needs the time.
  virtual Clocks now() = 0;

  // Called by the game thread to wait. Returns at `deadline` at the latest, and
  // earlier when the tone player has ticked or a key event came in meanwhile:
  // callers recheck what they wait for and sleep again. Never spins.
  // May throw HostStop (console/errors.h) when the host ends the run: a closed
  // window, a headless run out of script or past its time limit.
  virtual void sleepUntil(Clocks deadline, WaitReason why) = 0;

  // Called by the game thread before each rest of a wait loop: a loop that
  // only looks for a key (pollKey on an empty buffer, again and again; the
  // line editor; the error prompt) or only dispatches with nothing to
  // dispatch, resting `turn` clocks between two looks with
  // sleepUntil(now() + turn, WaitReason::Key). A host that knows nothing can
  // happen before some of those rests end (no key event, no tone tick, no
  // ending of its own) may move its clock over them at once and return how
  // many it passed: each stands for a look that would have found nothing.
  // It passes at most `mostTurns`. The caller then rests the next turn as
  // usual. The default passes none.
  virtual std::uint64_t passOverWaitTurns(Clocks turn, std::uint64_t mostTurns) {
    (void)turn;
    (void)mostTurns;
    return 0;
  }

  // Called by the game thread after operations that changed the screen
  // (Drawing), and where the program rests (Resting: before every sleep,
  // every wait for a key, a tone or its pace, and at the end). Cheap: a host
  // copies only when it wants a new frame, and takes it where the program
  // rests, so that a frame never shows a step half done.
  virtual void screenChanged(const Screen& screen, ScreenMoment moment) = 0;

  // Called by tone() when it starts the tone player. From then on the host's
  // tone clock calls TonePlayer::tick() at TonePlayer::nextTickAt() until that
  // becomes kNever (the player stopped).
  virtual void toneClockStarted() = 0;

  // Where the tone player writes the speaker's timeline.
  virtual SpeakerSink& speaker() = 0;

  // Whether standard input and output are the console, so that the error
  // report ends with the "Hit any key" prompt. Both of our hosts are.
  virtual bool consoleIsInteractive() { return true; }

  // Called once by the game thread before the program's first operation
  // (a headless host hands over the keys its script typed ahead).
  virtual void programStarting() {}

  // Called once by the game thread when the program has ended, after the final
  // screen was reached but before the text mode is put back (a headless dump
  // is written here).
  virtual void programEnding(const Screen& screen) = 0;
};

}  // namespace con
