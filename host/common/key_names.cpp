/*
 * Translates between key names, PC keys and typed characters by searching two constant tables. The
 * table of names serves both directions and also yields the list of all nameable keys, so a new
 * row there reaches keyFromName, nameOfKey and everyKey together. The table of characters is
 * separate and serves keyForCharacter alone, which handles four control characters before it
 * searches. The searches run from the top and stop at the first match, and nothing here changes
 * after compilation.
 */
#include "host/common/key_names.h"

#include <array>
#include <string_view>

namespace common {

namespace {

// One row of the names' table. The scan code alone does not identify a key: 28 is "enter" when not
// extended and "kpenter" when extended, so code that compares rows has to look at both fields.
struct NamedKey {
  std::string_view name;
  std::uint8_t scanCode;
  bool extended;
};

// Scan code set 1; the grey keys come behind the E0 prefix.
constexpr std::array kNamedKeys = {
    NamedKey{"escape", 1, false},
    NamedKey{"1", 2, false},
    NamedKey{"2", 3, false},
    NamedKey{"3", 4, false},
    NamedKey{"4", 5, false},
    NamedKey{"5", 6, false},
    NamedKey{"6", 7, false},
    NamedKey{"7", 8, false},
    NamedKey{"8", 9, false},
    NamedKey{"9", 10, false},
    NamedKey{"0", 11, false},
    NamedKey{"minus", 12, false},
    NamedKey{"equals", 13, false},
    NamedKey{"backspace", 14, false},
    NamedKey{"tab", 15, false},
    NamedKey{"q", 16, false},
    NamedKey{"w", 17, false},
    NamedKey{"e", 18, false},
    NamedKey{"r", 19, false},
    NamedKey{"t", 20, false},
    NamedKey{"y", 21, false},
    NamedKey{"u", 22, false},
    NamedKey{"i", 23, false},
    NamedKey{"o", 24, false},
    NamedKey{"p", 25, false},
    NamedKey{"lbracket", 26, false},
    NamedKey{"rbracket", 27, false},
    NamedKey{"enter", 28, false},
    NamedKey{"lctrl", 29, false},
    NamedKey{"a", 30, false},
    NamedKey{"s", 31, false},
    NamedKey{"d", 32, false},
    NamedKey{"f", 33, false},
    NamedKey{"g", 34, false},
    NamedKey{"h", 35, false},
    NamedKey{"j", 36, false},
    NamedKey{"k", 37, false},
    NamedKey{"l", 38, false},
    NamedKey{"semicolon", 39, false},
    NamedKey{"apostrophe", 40, false},
    NamedKey{"grave", 41, false},
    NamedKey{"lshift", 42, false},
    NamedKey{"backslash", 43, false},
    NamedKey{"z", 44, false},
    NamedKey{"x", 45, false},
    NamedKey{"c", 46, false},
    NamedKey{"v", 47, false},
    NamedKey{"b", 48, false},
    NamedKey{"n", 49, false},
    NamedKey{"m", 50, false},
    NamedKey{"comma", 51, false},
    NamedKey{"period", 52, false},
    NamedKey{"slash", 53, false},
    NamedKey{"rshift", 54, false},
    NamedKey{"kpmultiply", 55, false},
    NamedKey{"lalt", 56, false},
    NamedKey{"space", 57, false},
    NamedKey{"capslock", 58, false},
    NamedKey{"f1", 59, false},
    NamedKey{"f2", 60, false},
    NamedKey{"f3", 61, false},
    NamedKey{"f4", 62, false},
    NamedKey{"f5", 63, false},
    NamedKey{"f6", 64, false},
    NamedKey{"f7", 65, false},
    NamedKey{"f8", 66, false},
    NamedKey{"f9", 67, false},
    NamedKey{"f10", 68, false},
    NamedKey{"numlock", 69, false},
    NamedKey{"scrolllock", 70, false},
    NamedKey{"kp7", 71, false},
    NamedKey{"kp8", 72, false},
    NamedKey{"kp9", 73, false},
    NamedKey{"kpminus", 74, false},
    NamedKey{"kp4", 75, false},
    NamedKey{"kp5", 76, false},
    NamedKey{"kp6", 77, false},
    NamedKey{"kpplus", 78, false},
    NamedKey{"kp1", 79, false},
    NamedKey{"kp2", 80, false},
    NamedKey{"kp3", 81, false},
    NamedKey{"kp0", 82, false},
    NamedKey{"kpperiod", 83, false},
    NamedKey{"isobackslash", 86, false},
    NamedKey{"f11", 87, false},
    NamedKey{"f12", 88, false},
    NamedKey{"kpenter", 28, true},
    NamedKey{"rctrl", 29, true},
    NamedKey{"kpdivide", 53, true},
    NamedKey{"ralt", 56, true},
    NamedKey{"home", 71, true},
    NamedKey{"up", 72, true},
    NamedKey{"pgup", 73, true},
    NamedKey{"left", 75, true},
    NamedKey{"right", 77, true},
    NamedKey{"end", 79, true},
    NamedKey{"down", 80, true},
    NamedKey{"pgdn", 81, true},
    NamedKey{"insert", 82, true},
    NamedKey{"delete", 83, true},
    // Not a grey key: the Pause key, which the keyboard keeps as one
    // (con::kPauseKey).
    NamedKey{"pause", con::kPauseKey.scanCode, con::kPauseKey.extended},
};

// The main block of a US keyboard: each key's character without and with Shift.
struct KeyCharacters {
  // A scan code of the main block, never an extended one; keyForCharacter fills in false for that.
  std::uint8_t scanCode;
  // For a letter this is the lower-case form, so Caps Lock plays no part in the table.
  char plain;
  char shifted;
};
// The rows cover printable ASCII from space to tilde. Keypad keys are left out, so '+' is found as
// Shift with key 13 and not as the keypad's plus.
constexpr std::array kUsCharacters = {
    KeyCharacters{2, '1', '!'},   KeyCharacters{3, '2', '@'},   KeyCharacters{4, '3', '#'},
    KeyCharacters{5, '4', '$'},   KeyCharacters{6, '5', '%'},   KeyCharacters{7, '6', '^'},
    KeyCharacters{8, '7', '&'},   KeyCharacters{9, '8', '*'},   KeyCharacters{10, '9', '('},
    KeyCharacters{11, '0', ')'},  KeyCharacters{12, '-', '_'},  KeyCharacters{13, '=', '+'},
    KeyCharacters{16, 'q', 'Q'},  KeyCharacters{17, 'w', 'W'},  KeyCharacters{18, 'e', 'E'},
    KeyCharacters{19, 'r', 'R'},  KeyCharacters{20, 't', 'T'},  KeyCharacters{21, 'y', 'Y'},
    KeyCharacters{22, 'u', 'U'},  KeyCharacters{23, 'i', 'I'},  KeyCharacters{24, 'o', 'O'},
    KeyCharacters{25, 'p', 'P'},  KeyCharacters{26, '[', '{'},  KeyCharacters{27, ']', '}'},
    KeyCharacters{30, 'a', 'A'},  KeyCharacters{31, 's', 'S'},  KeyCharacters{32, 'd', 'D'},
    KeyCharacters{33, 'f', 'F'},  KeyCharacters{34, 'g', 'G'},  KeyCharacters{35, 'h', 'H'},
    KeyCharacters{36, 'j', 'J'},  KeyCharacters{37, 'k', 'K'},  KeyCharacters{38, 'l', 'L'},
    KeyCharacters{39, ';', ':'},  KeyCharacters{40, '\'', '"'}, KeyCharacters{41, '`', '~'},
    KeyCharacters{43, '\\', '|'}, KeyCharacters{44, 'z', 'Z'},  KeyCharacters{45, 'x', 'X'},
    KeyCharacters{46, 'c', 'C'},  KeyCharacters{47, 'v', 'V'},  KeyCharacters{48, 'b', 'B'},
    KeyCharacters{49, 'n', 'N'},  KeyCharacters{50, 'm', 'M'},  KeyCharacters{51, ',', '<'},
    KeyCharacters{52, '.', '>'},  KeyCharacters{53, '/', '?'},  KeyCharacters{57, ' ', ' '},
};

// The names' table reduced to its keys, worked out at compile time. Its size is taken from
// kNamedKeys, so the two cannot differ in length.
constexpr std::array<con::PcKey, kNamedKeys.size()> kEveryKey = [] {
  std::array<con::PcKey, kNamedKeys.size()> keys{};
  // The same index in both tables means the same key, which gives everyKey the order of the names.
  for (std::size_t i = 0; i < keys.size(); ++i)
    keys[i] = {kNamedKeys[i].scanCode, kNamedKeys[i].extended};
  return keys;
}();

}  // namespace

// The span points into a constant with static lifetime, so callers may keep it.
std::span<const con::PcKey> everyKey() {
  return kEveryKey;
}

// The comparison is exact and case-sensitive: "a" is found, "A" is not. An empty name matches no
// row and gives nullopt.
std::optional<con::PcKey> keyFromName(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) return con::PcKey{k.scanCode, k.extended};
  }
  return std::nullopt;
}

// Both fields must agree: 72 gives "kp8" when not extended and "up" when extended. The returned
// view points at a string literal and stays valid for the whole run.
std::optional<std::string_view> nameOfKey(con::PcKey key) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.scanCode == key.scanCode && k.extended == key.extended) return k.name;
  }
  return std::nullopt;
}

// The result tells which key to press and whether Shift belongs to it; pressing Shift is left to
// the caller. For example '?' gives key 53 with shifted true, and '/' the same key with false.
std::optional<TypedKey> keyForCharacter(unsigned char character) {
  // Control characters have no row in kUsCharacters, so they are matched here to the keys named
  // enter, tab, backspace and escape. A line feed (10) is not among them and ends as nullopt.
  switch (character) {
    case 13:
      return TypedKey{{28, false}, false};
    case 9:
      return TypedKey{{15, false}, false};
    case 8:
      return TypedKey{{14, false}, false};
    case 27:
      return TypedKey{{1, false}, false};
    default:
      break;
  }
  for (const KeyCharacters& k : kUsCharacters) {
    // The plain column is tested first. Space stands in both columns of its row, and this order
    // makes it a key without Shift.
    if (k.plain == static_cast<char>(character)) return TypedKey{{k.scanCode, false}, false};
    if (k.shifted == static_cast<char>(character)) return TypedKey{{k.scanCode, false}, true};
  }
  // Reached for the remaining control characters, for 127 and for bytes of 128 and above, since
  // the tables hold ASCII only.
  return std::nullopt;
}

}  // namespace common
