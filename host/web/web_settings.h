// The page's settings: the text a window's settings file holds (volume,
// mute, fullscreen, `map FROM = TO`), kept in the page's local storage under
// one key per game and read by the window's own reader (common::
// parseSettings). The first visit keeps the defaults' text, as a window's
// first run writes its file.
#pragma once

#include <string>

#include "host/audio/square_wave.h"
#include "host/common/settings.h"

namespace web {

// The storage key of `game`'s settings.
std::string settingsKey(const std::string& game);

// Called by the page's start, before the program runs: the settings of
// `game` from the storage. A bad line is shown on the page with its line
// ("KEY:LINE: what is wrong") and left out; the page goes on with that
// setting's default.
common::Settings loadPageSettings(const std::string& game);

// Called by the mute hotkey: keeps the sound's state in the stored text,
// every other line as it stands.
void keepMute(const std::string& game, audio::Sound sound);

}  // namespace web
