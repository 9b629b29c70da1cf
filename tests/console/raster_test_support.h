// What the mode 7 tests share: a console in mode 7 on the headless host, and
// pictures written as rows of text ('.' for colour 0, a hex digit otherwise).
#pragma once

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>

#include "host/headless/headless_host.h"
#include "tests/support/headless_console.h"

namespace raster_test {

struct Mode7 : test_support::HeadlessConsole {
  Mode7() { console.setScreenMode(7); }
};

// The w x h window of the picture at (x0,y0), one text row per pixel row;
// pixels off the screen show as blanks.
inline std::string window(const con::Screen& screen, int x0, int y0, int w, int h) {
  std::string text;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      if (x < 0 || y < 0 || x >= con::kRasterWidth || y >= con::kRasterHeight) {
        text += ' ';
      } else {
        const int c = screen.pixel(x, y);
        text += c == 0 ? '.' : "0123456789ABCDEF"[c];
      }
    }
    text += '\n';
  }
  return text;
}

inline std::string rows(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) (text += line) += '\n';
  return text;
}

using PixelSet = std::set<std::pair<int, int>>;

// Every pixel that is not colour 0, as (x, y).
inline PixelSet lit(const con::Screen& screen) {
  PixelSet set;
  for (int y = 0; y < con::kRasterHeight; ++y)
    for (int x = 0; x < con::kRasterWidth; ++x)
      if (screen.pixel(x, y) != 0) set.insert({x, y});
  return set;
}

// The run-time error an operation stops with, or 0 when it returns.
inline int errorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const con::RunTimeError& e) {
    return e.number;
  }
  return 0;
}

}  // namespace raster_test
