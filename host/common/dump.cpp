/*
 * Builds the JSON text of a screen dump by appending to one string in a fixed key order, and
 * writes byte strings to files. dumpJson puts the single values first, then lets the screen mode
 * choose between one pixel array and three character arrays; appendArray frames each array while a
 * lambda fills in its rows. The two public functions share no state: dumpJson only returns text,
 * and writeFileBytes takes any bytes.
 */
#include "host/common/dump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/common/cp437.h"
#include "host/render/atomic_file.h"

namespace common {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// High digit first, always two digits: 0x1F gives "1F" and 7 gives "07".
void appendHexByte(std::string& out, std::uint8_t b) {
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

// The quotes are part of the returned text, so that null can stand in the JSON without them.
std::string_view endingName(std::optional<con::RunEnd> ended) {
  if (!ended) return "null";
  switch (*ended) {
    case con::RunEnd::Program:
    case con::RunEnd::Closed:  // a closed window ends the program as endProgram does
      return "\"program\"";
    case con::RunEnd::Input:
      return "\"input\"";
    case con::RunEnd::TimeLimit:
      return "\"time-limit\"";
  }
  return "null";
}

// One array of `rows` strings, each made by `row(r, out)`.
template <typename RowWriter>
void appendArray(std::string& out, std::string_view key, int rows, RowWriter row) {
  // The leading comma ends the member before, so an array cannot come first in the object. `row`
  // writes between the quotes and must do its own escaping.
  out += ",\n  \"";
  out += key;
  out += "\": [\n";
  for (int r = 0; r < rows; ++r) {
    out += "    \"";
    row(r, out);
    out += r + 1 < rows ? "\",\n" : "\"\n";
  }
  out += "  ]";
}

}  // namespace

std::string dumpJson(const con::Screen& screen, con::Clocks at, std::optional<con::RunEnd> ended) {
  std::string out = "{\n  \"mode\": " + std::to_string(static_cast<int>(screen.mode));
  out += ",\n  \"time_ms\": " + std::to_string(con::msFromClocks(at));
  out += ",\n  \"ended\": ";
  out += endingName(ended);
  out += ",\n  \"cursor\": {\"row\": " + std::to_string(screen.cursorRow) +
         ", \"column\": " + std::to_string(screen.cursorColumn) + "}";
  if (screen.mode == con::ScreenMode::Raster) {
    appendArray(out, "pixels", con::kRasterHeight, [&](int y, std::string& s) {
      // The mask keeps the index within the 16 digits, one digit a pixel.
      for (int x = 0; x < con::kRasterWidth; ++x) s += kHex[screen.pixel(x, y) & 15];
    });
  } else {
    const int columns = con::kTextColumnsMax;
    appendArray(out, "chars", con::kTextRows, [&](int r, std::string& s) {
      // Cells count rows and columns from 1, while `r` counts from 0.
      for (int c = 1; c <= columns; ++c) appendHexByte(s, screen.cell(r + 1, c).character);
    });
    appendArray(out, "attrs", con::kTextRows, [&](int r, std::string& s) {
      for (int c = 1; c <= columns; ++c) appendHexByte(s, screen.cell(r + 1, c).attribute);
    });
    appendArray(out, "text", con::kTextRows, [&](int r, std::string& s) {
      for (int c = 1; c <= columns; ++c) {
        const char32_t u = unicodeOfGlyph(screen.cell(r + 1, c).character);
        // Unescaped, either character would break the JSON string; code 34 comes out as \".
        if (u == U'"' || u == U'\\') s += '\\';
        appendUtf8(s, u);
      }
    });
  }
  out += "\n}\n";
  return out;
}

bool writeFileBytes(const std::string& path, const std::string& bytes, std::string& error) {
  std::FILE* f = render::openAtomic(path);
  if (f == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Taken before closeAtomic, whose own calls may change errno.
  const int writeError = written ? 0 : errno;
  const int closeError =
      render::closeAtomic(f, written ? render::Written::Whole : render::Written::Cut);
  if (!written || closeError != 0) {
    error = "cannot write " + path + ": " + std::strerror(written ? closeError : writeError);
    return false;
  }
  return true;
}

}  // namespace common
