// sound-check: plays tones through the window's sound (the real tone clock
// and SDL audio output, on the real clock) and judges a recording of what the
// device played against the sound the timeline should make.
//
//   sound-check play [--seconds N] [--back-to-back | --tones TONE_LOG] LOG
//       plays for at least N seconds (3 by default) a round of the games'
//       kinds of tones again and again; --back-to-back: tones with no
//       silence between them, a round before and after; --tones: the tones
//       of a headless run's tone log (--tone-log), each start after a
//       silence at its tick, the rest queued as the game queued them, the
//       whole again after a rest until N seconds have passed. LOG gets every
//       speaker event: clock,divisor (divisor 0: the speaker off).
//   sound-check analyse LOG RECORDING [RATE]
//       RECORDING a 48 kHz WAV of the device's output; RATE the device's
//       samples against 48 kHz of the host's clock, for a driver with no
//       clock of its own (SDL's disk driver: about 1.056). See analyse.h;
//       SOUND_CHECK_ALL=1 prints every change's lag and match as well.
//   sound-check render LOG WAV [--delay-ms MS] [--rate RATE]
//       the sound of LOG as the window makes it, MS later (0 by default),
//       at RATE times 48 kHz's samples per clock (1 by default).
//   sound-check convert TONE_LOG LOG
//       a headless tone log as a LOG, each event at its tick's first clock.
//
// Exit status: 0 done (analyse: every check passed), 1 a check failed or
// the sound could not be played or written, 2 a bad command line or file.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "host/audio/square_wave.h"
#include "host/audio/wav_file.h"
#include "host/common/exit_status.h"
#include "tools/sound_check/analyse.h"
#include "tools/sound_check/play.h"
#include "tools/sound_check/timeline.h"

namespace {

using sound_check::BadInput;

constexpr const char* kUsage =
    "usage: sound-check play [--seconds N] [--back-to-back | --tones TONE_LOG] LOG\n"
    "       sound-check analyse LOG RECORDING [RATE]\n"
    "       sound-check render LOG WAV [--delay-ms MS] [--rate RATE]\n"
    "       sound-check convert TONE_LOG LOG\n";

std::string argumentName(std::size_t place) {
  return "argument " + std::to_string(place + 1);
}

int play(const std::vector<std::string>& args) {
  sound_check::PlayOptions options;
  std::size_t i = 1;
  for (; i < args.size() && args[i].starts_with("--"); ++i) {
    const std::string& flag = args[i];
    if (flag == "--back-to-back") {
      options.backToBack = true;
      continue;
    }
    if (flag != "--seconds" && flag != "--tones")
      throw BadInput{argumentName(i) + ": play takes no " + flag};
    if (++i >= args.size()) throw BadInput{argumentName(i - 1) + ": " + flag + " needs a value"};
    if (flag == "--seconds")
      options.seconds =
          sound_check::decimalArgument(args[i], 0.1, 86400, argumentName(i) + ": --seconds");
    else
      options.toneLog = args[i];
  }
  if (options.backToBack && !options.toneLog.empty())
    throw BadInput{"--back-to-back and --tones play different tones: one of them"};
  if (i + 1 != args.size()) throw BadInput{"play wants one LOG after its options"};
  options.log = args[i];
  return sound_check::play(options);
}

int render(const std::vector<std::string>& args) {
  if (args.size() < 3) throw BadInput{"render wants LOG and WAV"};
  double delay_ms = 0, rate = 1;
  for (std::size_t i = 3; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag != "--delay-ms" && flag != "--rate")
      throw BadInput{argumentName(i) + ": render takes no " + flag};
    if (++i >= args.size()) throw BadInput{argumentName(i - 1) + ": " + flag + " needs a value"};
    const std::string what = argumentName(i) + ": " + flag;
    if (flag == "--delay-ms")
      delay_ms = sound_check::decimalArgument(args[i], 0, 60000, what);
    else
      rate = sound_check::decimalArgument(args[i], 0.5, 2, what);
  }
  const std::vector<sound_check::Change> changes = sound_check::readLog(args[1]);
  const double samplesPerClock = audio::kSamplesPerClock * rate;
  const double delayClocks = delay_ms * double(con::kPitHz) / 1000;
  // Half a second past the last event, for the sound to die away.
  const auto length = static_cast<std::size_t>(
      std::ceil((double(changes.back().at) + delayClocks) * samplesPerClock) +
      audio::kSampleRate_Hz / 2);
  const std::vector<float> sound =
      sound_check::soundOf(changes, length, samplesPerClock, delayClocks);
  std::string error;
  std::unique_ptr<audio::WavDevice> device = audio::createWavFile(args[2], error);
  if (!device) {
    std::fprintf(stderr, "sound-check: %s\n", error.c_str());
    return 1;
  }
  audio::WavWriter wav(*device, audio::kSampleRate_Hz);
  std::vector<std::int16_t> pcm(sound.size());
  for (std::size_t n = 0; n < sound.size(); ++n) pcm[n] = audio::pcmOf(sound[n]);
  if (wav.ok()) wav.write(pcm.data(), pcm.size());
  if (!wav.close()) {
    std::fprintf(stderr, "sound-check: %s: %s\n", args[2].c_str(), wav.error().c_str());
    return 1;
  }
  return 0;
}

int run(const std::vector<std::string>& args) {
  const std::string command = args.empty() ? "" : args[0];
  if (command == "play") return play(args);
  if (command == "analyse") {
    if (args.size() != 3 && args.size() != 4) throw BadInput{"analyse wants LOG RECORDING [RATE]"};
    const double rate =
        args.size() == 4 ? sound_check::decimalArgument(args[3], 0.5, 2, argumentName(3) + ": RATE")
                         : 1;
    return sound_check::analyse(args[1], args[2], rate);
  }
  if (command == "render") return render(args);
  if (command == "convert") {
    if (args.size() != 3) throw BadInput{"convert wants TONE_LOG LOG"};
    if (!sound_check::writeLog(args[2],
                               sound_check::changesOf(sound_check::readToneLog(args[1])))) {
      std::fprintf(stderr, "sound-check: %s: cannot write the log\n", args[2].c_str());
      return 1;
    }
    return 0;
  }
  throw BadInput{command.empty() ? "a command wanted" : "no command '" + command + "'"};
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const BadInput& bad) {
    std::fprintf(stderr, "sound-check: %s\n%s", bad.message.c_str(), kUsage);
    return common::kExitBadInput;
  }
}
