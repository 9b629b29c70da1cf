// PNG files of rendered pictures (headless screenshots), written with libpng.
//
// A picture whose colours all come from the 16-colour palette, which is every
// picture the console shows, is written as a 4-bit palette PNG with the
// palette in its order, so that a mode 7 screenshot keeps its colour numbers;
// any other picture as 8-bit RGB. No time stamp or other varying chunk is
// written: the same picture gives the same bytes.
#pragma once

#include <string>

#include "host/render/render.h"

namespace render {

// Called by the headless host for --screenshot and a script's `screenshot`.
// Returns false and sets `error` when the file cannot be written.
bool writePng(const std::string& path, const Image& image, std::string& error);

}  // namespace render
