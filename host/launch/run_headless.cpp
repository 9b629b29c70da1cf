#include "host/common/settings.h"
#include "host/common/stop_signals.h"
#include "host/headless/headless_run.h"
#include "host/launch/launch.h"

namespace launch {

int runHeadless(const Options& options, const Program& program) {
  headless::RunFiles files;
  files.script = options.script;
  files.dump = options.dump;
  files.screenshot = options.screenshot;
  files.toneLog = options.toneLog;
  files.wav = options.wav;
  files.video = options.video;
  files.timeLimitSeconds = options.timeLimitSeconds;
  files.volume = options.volume.value_or(common::kDefaultVolume);
  files.record = options.record;
  if (options.verify) {
    files.script = options.verify;
    files.verify = true;
  }
  const int status = headless::runHeadlessProgram(
      program.name, program.info, files,
      [&](con::Console& console, headless::HeadlessHost&) { program.body(console); });
  // A run that a signal stopped has written its files: the process ends by
  // that signal, as an interrupted command does.
  common::endByStopSignal();
  return status;
}

}  // namespace launch
