// The console seam on the real clock, for every host whose game runs on a
// thread of its own beside a main thread that shows its screen (the window,
// the terminal): the clock, sleeping on it and waking, the hand-over of what
// the screen shows from the game thread to the main thread, the tone clock
// and the sound.
//
// Threads: the game thread calls the con::Host operations; the main thread
// calls the operations below them; the tone clock calls wakeGame after a tick.
// They share the snapshot (behind one small lock), the wake-up state (behind
// another, with its condition variable) and a few atomic flags.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "console/console.h"
#include "host/realtime/screen_copy.h"
#include "host/realtime/sdl_audio_output.h"
#include "host/realtime/speaker_log.h"
#include "host/realtime/tone_clock.h"

namespace realtime {

class RealClockHost : public con::Host {
 public:
  // A program that draws for this long without resting (a scene built
  // operation by operation, a loop that never waits) has its screen handed
  // over where it stands: a frame of a 60 Hz display.
  static constexpr con::Clocks kLongestDrawing = con::kPitHz / 60;

  // `wakeMain` is called by the game thread when a new snapshot waits for the
  // main thread (the window posts an SDL event, the terminal writes to a
  // pipe). `onProgramEnding` runs on the game thread with the final screen
  // (the --screenshot at the end) and how the run ended.
  RealClockHost(int volume, Sound sound, std::function<void()> wakeMain,
                std::function<void(const con::Screen&, con::RunEnd)> onProgramEnding);
  ~RealClockHost() override;

  // Before Console::run: the console whose tone player the tone clock drives.
  void attach(con::Console& console);
  // Once the console's operations have ended, where the console goes before
  // the host (the sound's measuring programs): the tone clock stops.
  void detach() { toneClock_.reset(); }
  // After attach: the tone clock, for its figures.
  const ToneClock& toneClock() const { return *toneClock_; }
  // Before the console is made (its tone player takes speaker()): every
  // speaker event is kept for --speaker-log.
  void keepSpeakerLog() { speakerLog_ = std::make_unique<SpeakerLog>(*audio_); }
  // Main thread, once the game has ended: the events kept, as a file.
  bool writeSpeakerLog(const std::string& path, std::string& error) const {
    return speakerLog_ && speakerLog_->write(path, error);
  }

  // --- con::Host, game thread -----------------------------------------------
  con::Clocks now() override;
  void sleepUntil(con::Clocks deadline, con::WaitReason why) override;
  // Copies the screen for the frame the main thread wants where the program
  // rests; a program that has drawn for longer than kLongestDrawing without
  // resting hands it over at its next drawing operation, so that it still
  // gets a frame a refresh.
  void screenChanged(const con::Screen& screen, con::ScreenMoment moment) override;
  void toneClockStarted() override;
  // The game thread asks for a higher priority: the tone player's queue is
  // short, and a game thread that wakes late on a busy machine lets it run
  // dry inside a sweep of tones.
  void programStarting() override;
  con::SpeakerSink& speaker() override {
    return speakerLog_ ? static_cast<con::SpeakerSink&>(*speakerLog_) : *audio_;
  }
  void programEnding(const con::Screen& screen, con::RunEnd how) override;

  // Game thread, after Console::run returned: hands over the screen the
  // program left, to be shown until the player lets it go.
  void programEnded(const con::Screen& screen);

  // --- Main thread ----------------------------------------------------------
  // A frame was presented: the screen is copied for the next one where the
  // program next rests (see screenChanged).
  void requestFrame();
  // Copies the newest snapshot into `out` if one came since the last call.
  bool takeSnapshot(con::Screen& out);
  // Whether the program has ended (its last snapshot is then waiting or taken).
  bool programHasEnded() const { return ended_.load(std::memory_order_acquire); }
  // A key event went to the console: the game rechecks what it waits for.
  void wakeGame();
  // The program is stopped from outside (a closed window, a stop signal, a
  // lost terminal): the game's next sleep ends it, as a closed window does.
  void stopProgram();
  // The sound, for the mute hotkey and the sound's figures.
  SdlAudioOutput& audio() { return *audio_; }

 private:
  // What a snapshot handed over is: a frame of the running program, or the
  // screen it left at its end (always handed over, marked as ended).
  enum class Snapshot { Running, Final };
  void publish(const con::Screen& screen, Snapshot kind);

  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::function<void()> wakeMain_;
  std::function<void(const con::Screen&, con::RunEnd)> onProgramEnding_;
  std::unique_ptr<SdlAudioOutput> audio_;
  std::unique_ptr<SpeakerLog> speakerLog_;
  std::unique_ptr<ToneClock> toneClock_;

  // Game thread only: the screen last handed to screenChanged, and when the
  // program last rested.
  const con::Screen* lastScreen_ = nullptr;
  con::Clocks lastRestAt_ = 0;

  // The main thread wants the next change; the game thread has changes it has
  // not copied yet.
  std::atomic<bool> frameWanted_{true};

  std::atomic<bool> unpublished_{false};
  std::atomic<bool> ended_{false};
  // Set while a wake-up event for the main thread is on its way, so that the
  // game thread posts at most one at a time.
  std::atomic<bool> mainWakePosted_{false};

  std::mutex snapshotMutex_;
  std::unique_ptr<con::Screen> snapshot_;
  bool snapshotFresh_ = false;

  std::mutex wakeMutex_;
  std::condition_variable wakeCv_;
  std::uint64_t wakeups_ = 0;
  bool closed_ = false;
};

}  // namespace realtime
