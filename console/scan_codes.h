// Scan codes of the emulated 101/102-key PC keyboard, in set 1: a press
// sends the key's code, a release the code + 128; the grey keys come behind
// the E0 prefix with the code of the key they copy (PcKey::extended).
#pragma once

#include <cstdint>

namespace con::scan {

inline constexpr std::uint8_t kEscape = 1;
inline constexpr std::uint8_t k1 = 2;  // 1 ... 9 are 2 ... 10, 0 is 11
inline constexpr std::uint8_t k0 = 11;
inline constexpr std::uint8_t kMinus = 12;
inline constexpr std::uint8_t kEquals = 13;
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kTab = 15;
inline constexpr std::uint8_t kQ = 16;
inline constexpr std::uint8_t kLeftBracket = 26;
inline constexpr std::uint8_t kRightBracket = 27;
inline constexpr std::uint8_t kEnter = 28;  // extended: the keypad's Enter
inline constexpr std::uint8_t kCtrl = 29;   // extended: Right Ctrl
inline constexpr std::uint8_t kA = 30;
inline constexpr std::uint8_t kSemicolon = 39;
inline constexpr std::uint8_t kApostrophe = 40;
inline constexpr std::uint8_t kGrave = 41;
inline constexpr std::uint8_t kLeftShift = 42;
inline constexpr std::uint8_t kBackslash = 43;
inline constexpr std::uint8_t kZ = 44;
inline constexpr std::uint8_t kComma = 51;
inline constexpr std::uint8_t kPeriod = 52;
inline constexpr std::uint8_t kSlash = 53;  // extended: the keypad's /
inline constexpr std::uint8_t kRightShift = 54;
inline constexpr std::uint8_t kKeypadMultiply = 55;
inline constexpr std::uint8_t kAlt = 56;  // extended: Right Alt (AltGr)
inline constexpr std::uint8_t kSpace = 57;
inline constexpr std::uint8_t kCapsLock = 58;
inline constexpr std::uint8_t kF1 = 59;  // F1 ... F10 are 59 ... 68
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kNumLock = 69;
inline constexpr std::uint8_t kScrollLock = 70;
// The keypad's 7 8 9 - 4 5 6 + 1 2 3 0 . keys, which are also the cursor
// keys; their extended twins are the grey Home, Up, PgUp, Left, Right, End,
// Down, PgDn, Insert and Delete.
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kKeypadMinus = 74;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kKeypad5 = 76;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kKeypadPlus = 78;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kIsoBackslash = 86;  // the ISO key left of Z
inline constexpr std::uint8_t kF11 = 87;
inline constexpr std::uint8_t kF12 = 88;

// Codes the keyboard puts in the key buffer in place of the key's own scan
// code, with character 0, for Ctrl held with a cursor key.
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPageDown = 118;
inline constexpr std::uint8_t kCtrlHome = 119;

}  // namespace con::scan
