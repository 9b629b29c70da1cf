/*
 * Translates between controls and their settings names through one table indexed by the enum's
 * value, and fills the per-control map that lookups read. Names, enum order and the message list
 * have to change together.
 */
#include "host/common/pad_maps.h"

namespace common {

namespace {

// In the order of PadControl. The short names are SDL's and the usual
// ones of controller layouts (lb: left shoulder, ls: left stick).
constexpr std::array<std::string_view, kPadControlCount> kNames = {
    "pad.a",      "pad.b",      "pad.x",       "pad.y",       "pad.back",
    "pad.guide",  "pad.start",  "pad.ls",      "pad.rs",      "pad.lb",
    "pad.rb",     "pad.dpup",   "pad.dpdown",  "pad.dpleft",  "pad.dpright",
    "pad.lsup",   "pad.lsdown", "pad.lsleft",  "pad.lsright", "pad.rsup",
    "pad.rsdown", "pad.rsleft", "pad.rsright", "pad.lt",      "pad.rt",
};

// Written out by hand beside the table, so a new control's name has to be added in both.
constexpr std::string_view kNameList =
    "pad.a, pad.b, pad.x, pad.y, pad.back, pad.guide, pad.start, pad.ls, pad.rs, pad.lb, "
    "pad.rb, pad.dpup, pad.dpdown, pad.dpleft, pad.dpright, pad.lsup, pad.lsdown, pad.lsleft, "
    "pad.lsright, pad.rsup, pad.rsdown, pad.rsleft, pad.rsright, pad.lt, pad.rt";

}  // namespace

std::optional<PadControl> padControlFromName(std::string_view name) {
  // The index found is the enum value itself: "pad.x" is at index 2, which is PadControl::X. The
  // match is exact, so capitals find nothing.
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<PadControl>(i);
  return std::nullopt;
}

std::string_view nameOfPadControl(PadControl control) {
  return kNames[static_cast<std::size_t>(control)];
}

std::string_view padControlNames() {
  return kNameList;
}

PadMaps::PadMaps(const std::vector<PadMap>& maps) {
  for (const PadMap& m : maps) to_[static_cast<std::size_t>(m.from)] = m.to;
}

}  // namespace common
