// console-script operations of mode 7: the console's drawing operations of
// the same names, a colour left out or given as -1 meaning none given.
//
//   plot 30 13 14                plotForeground 7 12
//   drawLine 21 9 39 9 [15]      drawBox 30 40 275 160 [-1]
//   drawCircle 10 10 4.5 [4]     floodFill 11 11 [4 [15]]
//   captureBlock 20 7 40 13 saucer 81x16
//   putBlock 20 7 saucer
//
// Image blocks are named by the script. The first capture into a name
// reserves its storage, as a number of 16-bit or 32-bit elements (81x16: 81
// elements of 16 bits, 162 bytes); later captures into it may repeat that or
// leave it out. putBlock needs a name captured into earlier in the file.
#include <algorithm>
#include <charconv>
#include <map>
#include <string>

#include "host/common/script.h"
#include "tools/console_script/ops.h"

namespace {

using console_script::ArgKind;
using console_script::Args;
using console_script::Context;

struct Storage {
  std::size_t elements = 0;
  con::ElementWidth width = con::ElementWidth::Bits16;
  bool operator==(const Storage&) const = default;
};

// "81x16" or "21x32".
Storage parseStorage(const std::string& word) {
  const std::size_t x = std::min(word.find('x'), word.size());
  Storage storage;
  const auto [countEnd, countError] =
      std::from_chars(word.data(), word.data() + x, storage.elements);
  const std::string bits = x == word.size() ? "" : word.substr(x + 1);
  if (countError != std::errc{} || countEnd != word.data() + x || storage.elements == 0 ||
      storage.elements > 1'000'000 || (bits != "16" && bits != "32")) {
    throw common::SyntaxError{
        "block storage is a number of elements of 16 or 32 bits, as 81x16, not " +
        common::quotedToken(word)};
  }
  storage.width = bits == "16" ? con::ElementWidth::Bits16 : con::ElementWidth::Bits32;
  return storage;
}

// The names captured into so far, as the parser meets them in file order, and
// the storage each was given.
std::map<std::string, Storage>& declaredBlocks() {
  static std::map<std::string, Storage> names;
  return names;
}

// The blocks themselves, made by their first capture.
std::map<std::string, con::ImageBlock>& blocks() {
  static std::map<std::string, con::ImageBlock> made;
  return made;
}

void checkCapture(const Args& a) {
  const std::string& name = a[4].text;
  auto& declared = declaredBlocks();
  const auto known = declared.find(name);
  if (a.size() < 6) {
    if (known == declared.end()) {
      throw common::SyntaxError{"the first capture into block " + common::quotedToken(name) +
                                " reserves its storage: add it, as 81x16"};
    }
    return;
  }
  const Storage storage = parseStorage(a[5].text);
  if (known == declared.end()) {
    declared.emplace(name, storage);
  } else if (!(known->second == storage)) {
    throw common::SyntaxError{"block " + common::quotedToken(name) +
                              " was given other storage before"};
  }
}

void checkPut(const Args& a) {
  if (!declaredBlocks().contains(a[2].text)) {
    throw common::SyntaxError{"no capture into block " + common::quotedToken(a[2].text) +
                              " comes before this line"};
  }
}

std::int16_t colourOrNone(const Args& a, std::size_t at) {
  return a.size() > at ? a[at].int16() : std::int16_t{-1};
}

const console_script::OpRegistrar kRasterOps{{
    {"plot",
     {ArgKind::Int16, ArgKind::Int16, ArgKind::Int16},
     [](Context& ctx, const Args& a) {
       ctx.console.plot(a[0].int16(), a[1].int16(), a[2].int16());
     }},
    {"plotForeground",
     {ArgKind::Int16, ArgKind::Int16},
     [](Context& ctx, const Args& a) { ctx.console.plotForeground(a[0].int16(), a[1].int16()); }},
    {"drawLine",
     {ArgKind::Int16, ArgKind::Int16, ArgKind::Int16, ArgKind::Int16, ArgKind::Int16},
     [](Context& ctx, const Args& a) {
       ctx.console.drawLine(a[0].int16(), a[1].int16(), a[2].int16(), a[3].int16(),
                            colourOrNone(a, 4));
     },
     {},
     1},
    {"drawBox",
     {ArgKind::Int16, ArgKind::Int16, ArgKind::Int16, ArgKind::Int16, ArgKind::Int16},
     [](Context& ctx, const Args& a) {
       ctx.console.drawBox(a[0].int16(), a[1].int16(), a[2].int16(), a[3].int16(),
                           colourOrNone(a, 4));
     },
     {},
     1},
    {"drawCircle",
     {ArgKind::Int16, ArgKind::Int16, ArgKind::Real, ArgKind::Int16},
     [](Context& ctx, const Args& a) {
       ctx.console.drawCircle(a[0].int16(), a[1].int16(), a[2].single(), colourOrNone(a, 3));
     },
     {},
     1},
    {"floodFill",
     {ArgKind::Int16, ArgKind::Int16, ArgKind::Int16, ArgKind::Int16},
     [](Context& ctx, const Args& a) {
       ctx.console.floodFill(a[0].int16(), a[1].int16(), colourOrNone(a, 2), colourOrNone(a, 3));
     },
     {},
     2},
    {"captureBlock",
     {ArgKind::Int16, ArgKind::Int16, ArgKind::Int16, ArgKind::Int16, ArgKind::Word, ArgKind::Word},
     [](Context& ctx, const Args& a) {
       const Storage storage = declaredBlocks().at(a[4].text);
       auto& block = blocks().try_emplace(a[4].text, storage.elements, storage.width).first->second;
       ctx.console.captureBlock(a[0].int16(), a[1].int16(), a[2].int16(), a[3].int16(), block);
     },
     checkCapture,
     1},
    {"putBlock",
     {ArgKind::Int16, ArgKind::Int16, ArgKind::Word},
     [](Context& ctx, const Args& a) {
       const Storage storage = declaredBlocks().at(a[2].text);
       // Put before its capture has run: an empty block of its storage.
       auto& block = blocks().try_emplace(a[2].text, storage.elements, storage.width).first->second;
       ctx.console.putBlock(a[0].int16(), a[1].int16(), block);
     },
     checkPut},
}};

}  // namespace
