// The captures of a script played on a real clock, written as files: apart
// from the player itself, so that a host that writes no files (the web page)
// plays scripts without the file outputs.
#include "host/common/output_files.h"
#include "host/common/script_player.h"

namespace common {

std::unique_ptr<ScriptPlayer> playWithCaptures(const Script& script, ScriptPlayer::KeySink deliver,
                                               std::function<con::Clocks()> now,
                                               std::function<void(const std::string&)> failed) {
  auto player = std::make_unique<ScriptPlayer>(std::move(deliver));
  player->play(script,
               [fileName = script.fileName, now = std::move(now), failed = std::move(failed)](
                   const ScriptEvent& e, std::size_t, const con::Screen& shown) {
                 std::string failure;
                 if (!writeCapture(e, shown, now(), failure))
                   failed(fileName + ":" + std::to_string(e.line) + ": " + failure);
               });
  return player;
}

}  // namespace common
