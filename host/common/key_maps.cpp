/*
 * Keeps one replacement per physical key in a flat table and looks each key up once.
 */
#include "host/common/key_maps.h"

#include "console/scan_codes.h"

namespace common {

std::vector<KeyMap> arrowsAsKeypadMaps() {
  std::vector<KeyMap> maps;
  for (const std::uint8_t code :
       {con::scan::kUp, con::scan::kLeft, con::scan::kRight, con::scan::kDown})
    maps.push_back({{code, true}, {code, false}});
  return maps;
}

KeyMaps::KeyMaps(const std::vector<KeyMap>& maps) {
  for (const KeyMap& m : maps) to_[indexOf(m.from)] = m.to;
}

con::PcKey KeyMaps::apply(con::PcKey key) const {
  // Grey Up (72, extended) is entry 145, keypad 8 entry 144: mapping one leaves the other.
  const con::PcKey to = to_[indexOf(key)];
  return to.scanCode == 0 ? key : to;
}

}  // namespace common
