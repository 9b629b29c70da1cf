/*
 * Translates SDL scancodes to PC keys through an array built at compile time from a list of rows.
 * pcKeyFromScancode only checks the range and reads one entry, so a lookup costs the same for
 * every key. To add or change a key, edit its row in kKeys; the array follows from it.
 */
#include "host/sdl/pc_keys.h"

#include <array>

namespace sdl {

namespace {

// One pairing of an SDL key with its PC key. The scan code alone does not identify a key: 28 is
// Enter when plain and the keypad's Enter when extended.
struct KeyRow {
  SDL_Scancode scancode;
  std::uint8_t scanCode;
  bool extended;
};

// Names the extended flag in the rows below, where a bare true would be easy to misread.
constexpr bool kGrey = true;

// The order of rows does not matter, but each scancode should stand here once, since a later row
// would overwrite an earlier one. Two scancodes may share a PC key, as RALT and MODE do, so the
// table cannot be turned round to find the one scancode of a PC key. The keypad's 8 and the grey
// Up arrow are both 72 and differ only in the flag.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 1, false},
    {SDL_SCANCODE_1, 2, false},
    {SDL_SCANCODE_2, 3, false},
    {SDL_SCANCODE_3, 4, false},
    {SDL_SCANCODE_4, 5, false},
    {SDL_SCANCODE_5, 6, false},
    {SDL_SCANCODE_6, 7, false},
    {SDL_SCANCODE_7, 8, false},
    {SDL_SCANCODE_8, 9, false},
    {SDL_SCANCODE_9, 10, false},
    {SDL_SCANCODE_0, 11, false},
    {SDL_SCANCODE_MINUS, 12, false},
    {SDL_SCANCODE_EQUALS, 13, false},
    {SDL_SCANCODE_BACKSPACE, 14, false},
    {SDL_SCANCODE_TAB, 15, false},
    {SDL_SCANCODE_Q, 16, false},
    {SDL_SCANCODE_W, 17, false},
    {SDL_SCANCODE_E, 18, false},
    {SDL_SCANCODE_R, 19, false},
    {SDL_SCANCODE_T, 20, false},
    {SDL_SCANCODE_Y, 21, false},
    {SDL_SCANCODE_U, 22, false},
    {SDL_SCANCODE_I, 23, false},
    {SDL_SCANCODE_O, 24, false},
    {SDL_SCANCODE_P, 25, false},
    {SDL_SCANCODE_LEFTBRACKET, 26, false},
    {SDL_SCANCODE_RIGHTBRACKET, 27, false},
    {SDL_SCANCODE_RETURN, 28, false},
    {SDL_SCANCODE_LCTRL, 29, false},
    {SDL_SCANCODE_A, 30, false},
    {SDL_SCANCODE_S, 31, false},
    {SDL_SCANCODE_D, 32, false},
    {SDL_SCANCODE_F, 33, false},
    {SDL_SCANCODE_G, 34, false},
    {SDL_SCANCODE_H, 35, false},
    {SDL_SCANCODE_J, 36, false},
    {SDL_SCANCODE_K, 37, false},
    {SDL_SCANCODE_L, 38, false},
    {SDL_SCANCODE_SEMICOLON, 39, false},
    {SDL_SCANCODE_APOSTROPHE, 40, false},
    {SDL_SCANCODE_GRAVE, 41, false},
    {SDL_SCANCODE_LSHIFT, 42, false},
    {SDL_SCANCODE_BACKSLASH, 43, false},
    {SDL_SCANCODE_Z, 44, false},
    {SDL_SCANCODE_X, 45, false},
    {SDL_SCANCODE_C, 46, false},
    {SDL_SCANCODE_V, 47, false},
    {SDL_SCANCODE_B, 48, false},
    {SDL_SCANCODE_N, 49, false},
    {SDL_SCANCODE_M, 50, false},
    {SDL_SCANCODE_COMMA, 51, false},
    {SDL_SCANCODE_PERIOD, 52, false},
    {SDL_SCANCODE_SLASH, 53, false},
    {SDL_SCANCODE_RSHIFT, 54, false},
    {SDL_SCANCODE_KP_MULTIPLY, 55, false},
    {SDL_SCANCODE_LALT, 56, false},
    {SDL_SCANCODE_SPACE, 57, false},
    {SDL_SCANCODE_CAPSLOCK, 58, false},
    {SDL_SCANCODE_F1, 59, false},
    {SDL_SCANCODE_F2, 60, false},
    {SDL_SCANCODE_F3, 61, false},
    {SDL_SCANCODE_F4, 62, false},
    {SDL_SCANCODE_F5, 63, false},
    {SDL_SCANCODE_F6, 64, false},
    {SDL_SCANCODE_F7, 65, false},
    {SDL_SCANCODE_F8, 66, false},
    {SDL_SCANCODE_F9, 67, false},
    {SDL_SCANCODE_F10, 68, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69, false},
    {SDL_SCANCODE_SCROLLLOCK, 70, false},
    {SDL_SCANCODE_KP_7, 71, false},
    {SDL_SCANCODE_KP_8, 72, false},
    {SDL_SCANCODE_KP_9, 73, false},
    {SDL_SCANCODE_KP_MINUS, 74, false},
    {SDL_SCANCODE_KP_4, 75, false},
    {SDL_SCANCODE_KP_5, 76, false},
    {SDL_SCANCODE_KP_6, 77, false},
    {SDL_SCANCODE_KP_PLUS, 78, false},
    {SDL_SCANCODE_KP_1, 79, false},
    {SDL_SCANCODE_KP_2, 80, false},
    {SDL_SCANCODE_KP_3, 81, false},
    {SDL_SCANCODE_KP_0, 82, false},
    {SDL_SCANCODE_KP_PERIOD, 83, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 86, false},
    {SDL_SCANCODE_F11, 87, false},
    {SDL_SCANCODE_F12, 88, false},
    {SDL_SCANCODE_KP_ENTER, 28, kGrey},
    {SDL_SCANCODE_RCTRL, 29, kGrey},
    {SDL_SCANCODE_KP_DIVIDE, 53, kGrey},
    // Also where the desktop calls it AltGr: SDL names the physical key, as
    // RALT, or on some desktops as MODE.
    {SDL_SCANCODE_RALT, 56, kGrey},
    {SDL_SCANCODE_MODE, 56, kGrey},
    {SDL_SCANCODE_HOME, 71, kGrey},
    {SDL_SCANCODE_UP, 72, kGrey},
    {SDL_SCANCODE_PAGEUP, 73, kGrey},
    {SDL_SCANCODE_LEFT, 75, kGrey},
    {SDL_SCANCODE_RIGHT, 77, kGrey},
    {SDL_SCANCODE_END, 79, kGrey},
    {SDL_SCANCODE_DOWN, 80, kGrey},
    {SDL_SCANCODE_PAGEDOWN, 81, kGrey},
    {SDL_SCANCODE_INSERT, 82, kGrey},
    {SDL_SCANCODE_DELETE, 83, kGrey},
    {SDL_SCANCODE_PAUSE, con::kPauseKey.scanCode, con::kPauseKey.extended},
};

// Spreads the rows over an array indexed by scancode. Entries without a row keep scan code 0,
// which no PC key here uses and the lookup takes as no key. Because this runs at compile time, a
// row whose scancode lies outside the array does not compile.
constexpr std::array<con::PcKey, SDL_NUM_SCANCODES> kByScancode = [] {
  std::array<con::PcKey, SDL_NUM_SCANCODES> t{};
  for (const KeyRow& row : kKeys) t[row.scancode] = {row.scanCode, row.extended};
  return t;
}();

}  // namespace

std::optional<con::PcKey> pcKeyFromScancode(SDL_Scancode scancode) {
  // Tested before the array is read, so callers may pass whatever scancode an event carries.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return std::nullopt;
  const con::PcKey key = kByScancode[static_cast<std::size_t>(scancode)];
  // For example, F1 gives 59 without the flag, while a GUI key has no row, reads 0 and gives
  // nullopt.
  if (key.scanCode == 0) return std::nullopt;
  return key;
}

}  // namespace sdl
