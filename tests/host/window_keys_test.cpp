// The window's key mapping: SDL's physical keys as PC keys, typed text as
// code page 437.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include "host/common/cp437.h"
#include "host/common/key_names.h"
#include "host/sdl/pc_keys.h"

namespace {

// One row pairs a physical key with a name, not with a scan code: the expected PC key is looked up
// from the name when the test runs. A new row therefore needs a name that common::keyFromName
// resolves, or the test stops at that row.
struct NamedScancode {
  SDL_Scancode scancode;
  const char* name;  // the key's script name, whose PC key the script parser knows
};

// Every key of the PC keyboard the console emulates.
const NamedScancode kAllKeys[] = {
    {SDL_SCANCODE_ESCAPE, "escape"},
    {SDL_SCANCODE_1, "1"},
    {SDL_SCANCODE_2, "2"},
    {SDL_SCANCODE_3, "3"},
    {SDL_SCANCODE_4, "4"},
    {SDL_SCANCODE_5, "5"},
    {SDL_SCANCODE_6, "6"},
    {SDL_SCANCODE_7, "7"},
    {SDL_SCANCODE_8, "8"},
    {SDL_SCANCODE_9, "9"},
    {SDL_SCANCODE_0, "0"},
    {SDL_SCANCODE_MINUS, "minus"},
    {SDL_SCANCODE_EQUALS, "equals"},
    {SDL_SCANCODE_BACKSPACE, "backspace"},
    {SDL_SCANCODE_TAB, "tab"},
    {SDL_SCANCODE_Q, "q"},
    {SDL_SCANCODE_W, "w"},
    {SDL_SCANCODE_E, "e"},
    {SDL_SCANCODE_R, "r"},
    {SDL_SCANCODE_T, "t"},
    {SDL_SCANCODE_Y, "y"},
    {SDL_SCANCODE_U, "u"},
    {SDL_SCANCODE_I, "i"},
    {SDL_SCANCODE_O, "o"},
    {SDL_SCANCODE_P, "p"},
    {SDL_SCANCODE_LEFTBRACKET, "lbracket"},
    {SDL_SCANCODE_RIGHTBRACKET, "rbracket"},
    {SDL_SCANCODE_RETURN, "enter"},
    {SDL_SCANCODE_LCTRL, "lctrl"},
    {SDL_SCANCODE_A, "a"},
    {SDL_SCANCODE_S, "s"},
    {SDL_SCANCODE_D, "d"},
    {SDL_SCANCODE_F, "f"},
    {SDL_SCANCODE_G, "g"},
    {SDL_SCANCODE_H, "h"},
    {SDL_SCANCODE_J, "j"},
    {SDL_SCANCODE_K, "k"},
    {SDL_SCANCODE_L, "l"},
    {SDL_SCANCODE_SEMICOLON, "semicolon"},
    {SDL_SCANCODE_APOSTROPHE, "apostrophe"},
    {SDL_SCANCODE_GRAVE, "grave"},
    {SDL_SCANCODE_LSHIFT, "lshift"},
    {SDL_SCANCODE_BACKSLASH, "backslash"},
    {SDL_SCANCODE_Z, "z"},
    {SDL_SCANCODE_X, "x"},
    {SDL_SCANCODE_C, "c"},
    {SDL_SCANCODE_V, "v"},
    {SDL_SCANCODE_B, "b"},
    {SDL_SCANCODE_N, "n"},
    {SDL_SCANCODE_M, "m"},
    {SDL_SCANCODE_COMMA, "comma"},
    {SDL_SCANCODE_PERIOD, "period"},
    {SDL_SCANCODE_SLASH, "slash"},
    {SDL_SCANCODE_RSHIFT, "rshift"},
    {SDL_SCANCODE_KP_MULTIPLY, "kpmultiply"},
    {SDL_SCANCODE_LALT, "lalt"},
    {SDL_SCANCODE_SPACE, "space"},
    {SDL_SCANCODE_CAPSLOCK, "capslock"},
    {SDL_SCANCODE_F1, "f1"},
    {SDL_SCANCODE_F2, "f2"},
    {SDL_SCANCODE_F3, "f3"},
    {SDL_SCANCODE_F4, "f4"},
    {SDL_SCANCODE_F5, "f5"},
    {SDL_SCANCODE_F6, "f6"},
    {SDL_SCANCODE_F7, "f7"},
    {SDL_SCANCODE_F8, "f8"},
    {SDL_SCANCODE_F9, "f9"},
    {SDL_SCANCODE_F10, "f10"},
    {SDL_SCANCODE_NUMLOCKCLEAR, "numlock"},
    {SDL_SCANCODE_SCROLLLOCK, "scrolllock"},
    {SDL_SCANCODE_KP_7, "kp7"},
    {SDL_SCANCODE_KP_8, "kp8"},
    {SDL_SCANCODE_KP_9, "kp9"},
    {SDL_SCANCODE_KP_MINUS, "kpminus"},
    {SDL_SCANCODE_KP_4, "kp4"},
    {SDL_SCANCODE_KP_5, "kp5"},
    {SDL_SCANCODE_KP_6, "kp6"},
    {SDL_SCANCODE_KP_PLUS, "kpplus"},
    {SDL_SCANCODE_KP_1, "kp1"},
    {SDL_SCANCODE_KP_2, "kp2"},
    {SDL_SCANCODE_KP_3, "kp3"},
    {SDL_SCANCODE_KP_0, "kp0"},
    {SDL_SCANCODE_KP_PERIOD, "kpperiod"},
    {SDL_SCANCODE_F11, "f11"},
    {SDL_SCANCODE_F12, "f12"},
    {SDL_SCANCODE_KP_ENTER, "kpenter"},
    {SDL_SCANCODE_RCTRL, "rctrl"},
    {SDL_SCANCODE_KP_DIVIDE, "kpdivide"},
    {SDL_SCANCODE_RALT, "ralt"},
    {SDL_SCANCODE_HOME, "home"},
    {SDL_SCANCODE_UP, "up"},
    {SDL_SCANCODE_PAGEUP, "pgup"},
    {SDL_SCANCODE_LEFT, "left"},
    {SDL_SCANCODE_RIGHT, "right"},
    {SDL_SCANCODE_END, "end"},
    {SDL_SCANCODE_DOWN, "down"},
    {SDL_SCANCODE_PAGEDOWN, "pgdn"},
    {SDL_SCANCODE_INSERT, "insert"},
    {SDL_SCANCODE_DELETE, "delete"},
};

// Two lookups must agree for each row: the name through common::keyFromName and the SDL scancode
// through sdl::pcKeyFromScancode. Agreement is all this checks; the literal numbers in the next
// test pin some of the codes themselves.
TEST(WindowKeys, EveryPcKeyMapsToTheKeyOfItsName) {
  for (const NamedScancode& k : kAllKeys) {
    const std::optional<con::PcKey> byName = common::keyFromName(k.name);
    // Both results are optionals that are dereferenced below, so an empty one has to end the test
    // here. The rows after it then go unchecked.
    ASSERT_TRUE(byName) << k.name;
    const std::optional<con::PcKey> key = sdl::pcKeyFromScancode(k.scancode);
    ASSERT_TRUE(key) << k.name;
    // The two halves are compared separately so that a failure tells which one is off. Both
    // matter: "up" and "kp8" share scan code 72 and differ only in the extended flag.
    EXPECT_EQ(key->scanCode, byName->scanCode) << k.name;
    EXPECT_EQ(key->extended, byName->extended) << k.name;
  }
}

// Scan codes alone do not tell these keys apart: 72, 75, 77 and 80 each stand for a keypad key and
// a grey arrow, and 56 for both Alt keys. The flag is not simply "off" for the keypad, since its
// Enter (28) and Divide (53) are extended.
TEST(WindowKeys, KeypadArrowsAreNotExtendedAndGreyArrowsAre) {
  // The expected values are written out as numbers here, so this table does not depend on the name
  // lookup.
  const struct {
    SDL_Scancode scancode;
    std::uint8_t scanCode;
    bool extended;
  } cases[] = {
      {SDL_SCANCODE_KP_8, 72, false},     {SDL_SCANCODE_KP_4, 75, false},
      {SDL_SCANCODE_KP_6, 77, false},     {SDL_SCANCODE_KP_2, 80, false},
      {SDL_SCANCODE_UP, 72, true},        {SDL_SCANCODE_LEFT, 75, true},
      {SDL_SCANCODE_RIGHT, 77, true},     {SDL_SCANCODE_DOWN, 80, true},
      {SDL_SCANCODE_RALT, 56, true},      {SDL_SCANCODE_LALT, 56, false},
      {SDL_SCANCODE_RCTRL, 29, true},     {SDL_SCANCODE_KP_ENTER, 28, true},
      {SDL_SCANCODE_KP_DIVIDE, 53, true}, {SDL_SCANCODE_NONUSBACKSLASH, 86, false},
  };
  for (const auto& c : cases) {
    const std::optional<con::PcKey> key = sdl::pcKeyFromScancode(c.scancode);
    ASSERT_TRUE(key) << SDL_GetScancodeName(c.scancode);
    // Compares code and flag together, so {72, false} for the Up arrow would fail although its
    // code is right.
    EXPECT_EQ(*key, (con::PcKey{c.scanCode, c.extended})) << SDL_GetScancodeName(c.scancode);
  }
}

// A key without a PC counterpart must give an empty optional, not a PcKey with some filler code
// that a caller could pass on as a real key.
TEST(WindowKeys, KeysThePcLacksMapToNothing) {
  for (SDL_Scancode s : {SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI, SDL_SCANCODE_APPLICATION,
                         SDL_SCANCODE_VOLUMEUP, SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F13})
    EXPECT_FALSE(sdl::pcKeyFromScancode(s)) << SDL_GetScancodeName(s);
  // SDL_NUM_SCANCODES is the size of SDL's scancode range, one past its last index, so this checks
  // the upper bound: a lookup by index has to test the range before it reads.
  EXPECT_FALSE(sdl::pcKeyFromScancode(SDL_NUM_SCANCODES));
}

// Each decoded character gives one code, and what cannot be typed gives a 0 in its place instead
// of being dropped. The two bytes C3 A9 become the single code 0x82, while the four bytes of the
// emoji become one 0, not four.
TEST(WindowKeys, TypedTextBecomesCodePage437) {
  const struct {
    // Where a letter follows a hex escape, the literal is split in two, because the escape takes
    // in every hex digit after it: "\xB4a" would be read as one oversized escape.
    const char* utf8;
    std::vector<std::uint8_t> codes;
  } cases[] = {
      {"a", {'a'}},
      {"~", {'~'}},
      {" ", {' '}},
      {"\xC3\xA9", {0x82}},       // é
      {"\xC3\x9F", {0xE1}},       // ß
      {"\xC2\xA3", {0x9C}},       // £
      {"\xE2\x96\x88", {0xDB}},   // full block
      {"\xC2\xA0", {0xFF}},       // no-break space
      {"\xE2\x82\xAC", {0}},      // the euro sign: not in the code page
      {"\xF0\x9F\x98\x80", {0}},  // an emoji
      {"\xC2\xB4"
       "a",
       {0, 'a'}},     // a dead key that did not combine
      {"\x7F", {0}},  // delete is no character to type
      {"\xC3", {0}},  // cut short
      {"\x80"
       "b",
       {0, 'b'}},  // a stray continuation byte
  };
  // Whole vectors are compared, so the number of codes counts too: {'a'} in place of {0, 'a'}
  // would fail.
  for (const auto& c : cases) EXPECT_EQ(common::cp437FromUtf8(c.utf8), c.codes) << c.utf8;
}

}  // namespace
