// 48 kHz mono 16-bit PCM WAV files: written by the headless --wav sink, read
// back by the sound tests and the measuring program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace audio {

// The 44-byte header of a mono 16-bit PCM file of `samples` samples.
std::vector<std::uint8_t> wavHeader(std::uint32_t sampleRate_Hz, std::uint32_t samples);

// A sample of the synthesiser (full scale 1.0) as 16-bit PCM, rounded and clipped.
std::int16_t pcmOf(float sample);

// Reads a mono 16-bit PCM WAV as samples of full scale 1.0. Returns false and
// sets `error` when the file is missing or not of that form.
bool readWav(const std::string& path, std::vector<float>& samples, std::uint32_t& sampleRate_Hz,
             std::string& error);

}  // namespace audio
