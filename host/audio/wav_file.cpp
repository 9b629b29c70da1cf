#include "host/audio/wav_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace audio {

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
std::uint32_t get32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

std::vector<std::uint8_t> wavHeader(std::uint32_t sampleRate_Hz, std::uint32_t samples) {
  const std::uint32_t dataBytes = samples * 2;
  std::vector<std::uint8_t> h;
  h.insert(h.end(), {'R', 'I', 'F', 'F'});
  put32(h, 36 + dataBytes);
  h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(h, 16);
  put16(h, 1);  // PCM
  put16(h, 1);  // mono
  put32(h, sampleRate_Hz);
  put32(h, sampleRate_Hz * 2);
  put16(h, 2);   // bytes per frame
  put16(h, 16);  // bits per sample
  h.insert(h.end(), {'d', 'a', 't', 'a'});
  put32(h, dataBytes);
  return h;
}

std::int16_t pcmOf(float sample) {
  const float scaled = std::nearbyint(sample * 32767.0f);
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32768.0f) return -32768;
  return static_cast<std::int16_t>(scaled);
}

bool readWav(const std::string& path, std::vector<float>& samples, std::uint32_t& sampleRate_Hz,
             std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = path + ": not a WAV file";
    return false;
  }
  bool haveFormat = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = get32(&bytes[at + 4]);
    const std::uint8_t* body = &bytes[at + 8];
    const std::size_t room = bytes.size() - at - 8;
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16 && room >= 16) {
      if (get16(body) != 1 || get16(body + 2) != 1 || get16(body + 14) != 16) {
        error = path + ": not mono 16-bit PCM";
        return false;
      }
      sampleRate_Hz = get32(body + 4);
      haveFormat = true;
    } else if (std::memcmp(&bytes[at], "data", 4) == 0 && haveFormat) {
      const std::size_t count = std::min<std::size_t>(size, room) / 2;
      samples.resize(count);
      for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(get16(body + 2 * i)) / 32768.0f;
      return true;
    }
    at += 8 + size + (size & 1);
  }
  error = path + ": no sound data";
  return false;
}

}  // namespace audio
