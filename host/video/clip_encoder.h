// The MP4 file of --video, written with FFmpeg's libraries: H.264 (x264)
// in 4:2:0 at 70 frames a second and AAC-LC at 48 kHz mono, the pair every
// player and every site a clip is shared on takes. The file is written as
// every output is (host/render/atomic_file.h): under a temporary name,
// renamed once whole. The same frames and samples give the same bytes with
// the same libraries: the muxer and the encoders run bit-exact, and x264
// with a fixed number of threads.
//
// Called by the clip recorder on the headless game thread.
#pragma once

#include <memory>
#include <string>

#include "host/video/clip_output.h"

namespace video {

// Creates the file and starts its streams. Returns nullptr and sets `error`
// ("cannot write PATH: reason") when it cannot.
std::unique_ptr<ClipOutput> openClipEncoder(const std::string& path, std::string& error);

}  // namespace video
