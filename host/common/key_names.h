// The PC keys by their script names, and the key that types a character on a
// US layout. Used by the script parser and by console-script's input verbs.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "console/keyboard.h"
#include "console/scan_codes.h"

namespace common {

// The key a script names (`a`, `enter`, `kp8`, `up`, ...), or nullopt.
std::optional<con::PcKey> keyFromName(std::string_view name);

// Every key a script can name, in the order of the names' table: the keys of
// the PC keyboard we emulate (for tools that press them all).
std::span<const con::PcKey> everyKey();

// The script name of a key (`kp8`, `ralt`), or nullopt for a key no script
// can name.
std::optional<std::string_view> nameOfKey(con::PcKey key);

// The key and shift that type `character` on a US layout.
struct TypedKey {
  con::PcKey key;
  bool shifted = false;
};
// The key for one byte of a `type` text (printable ASCII, Enter 13, Tab 9,
// Backspace 8, Esc 27), or nullopt for a byte no key gives.
std::optional<TypedKey> keyForCharacter(unsigned char character);

// Left Shift, which `type` holds around shifted characters.
inline constexpr con::PcKey kLeftShift{con::scan::kLeftShift, false};

}  // namespace common
