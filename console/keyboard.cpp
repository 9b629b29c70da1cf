#include "console/keyboard.h"

#include "console/scan_codes.h"
#include "console/traps.h"

namespace con {

// --- The key buffer ---------------------------------------------------------

bool KeyBuffer::push(KeyEntry entry) {
  std::lock_guard lock(mutex_);
  if (count_ == kCapacity) return false;
  entries_[(head_ + count_) % kCapacity] = entry;
  ++count_;
  return true;
}

std::optional<KeyEntry> KeyBuffer::pop() {
  std::lock_guard lock(mutex_);
  if (count_ == 0) return std::nullopt;
  const KeyEntry entry = entries_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return entry;
}

bool KeyBuffer::empty() const {
  std::lock_guard lock(mutex_);
  return count_ == 0;
}

int KeyBuffer::copyTo(std::array<KeyEntry, kCapacity>& out) const {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < count_; ++i) out[i] = entries_[(head_ + i) % kCapacity];
  return count_;
}

void KeyBuffer::clear() {
  std::lock_guard lock(mutex_);
  head_ = 0;
  count_ = 0;
}

// --- The US layout ----------------------------------------------------------

namespace {

// One key's entries as a PC BIOS translates them: a word of the character
// code (low byte) and the scan code (high byte), 0 where the key gives none.
// Alt is looked at first, then Ctrl, then Shift with the locks.
enum class KeyKind : std::uint8_t {
  Plain,   // Shift picks the shifted entry
  Letter,  // Shift and CapsLock cancel each other
  Keypad,  // the digit (in the shifted entry) with NumLock and no Shift
};

struct LayoutRow {
  std::uint16_t normal = 0, shifted = 0, ctrl = 0, alt = 0;
  KeyKind kind = KeyKind::Plain;
};

constexpr std::uint16_t w(int character, int scanCode) {
  return static_cast<std::uint16_t>(character | (scanCode << 8));
}

constexpr std::uint16_t none = 0;

constexpr LayoutRow letter(char c, int code) {
  return {w(c, code), w(c - 'a' + 'A', code), w(c - 'a' + 1, code), w(0, code), KeyKind::Letter};
}

constexpr LayoutRow keypad(int code, char digit, int ctrlCode) {
  return {w(0, code), w(digit, code), w(0, ctrlCode), none, KeyKind::Keypad};
}

constexpr LayoutRow functionKey(int code, int shiftedCode, int ctrlCode, int altCode) {
  return {w(0, code), w(0, shiftedCode), w(0, ctrlCode), w(0, altCode)};
}

// Keys sent without the E0 prefix, by scan code.
constexpr std::array<LayoutRow, 89> kMainKeys = [] {
  std::array<LayoutRow, 89> t{};
  t[1] = {w(27, 1), w(27, 1), w(27, 1), w(0, 1)};
  // The digit row; Alt with it gives 120-129.
  constexpr char digits[] = "1234567890";
  constexpr char shiftedDigits[] = "!@#$%^&*()";
  for (int i = 0; i < 10; ++i) {
    t[2 + i] = {w(digits[i], 2 + i), w(shiftedDigits[i], 2 + i), none, w(0, 120 + i)};
  }
  t[3].ctrl = w(0, 3);   // Ctrl+2 is the NUL key
  t[7].ctrl = w(30, 7);  // Ctrl+6
  t[12] = {w('-', 12), w('_', 12), w(31, 12), w(0, 130)};
  t[13] = {w('=', 13), w('+', 13), none, w(0, 131)};
  t[14] = {w(8, 14), w(8, 14), w(127, 14), w(0, 14)};
  t[15] = {w(9, 15), w(0, 15), w(0, 148), w(0, 165)};
  constexpr char topRow[] = "qwertyuiop";
  for (int i = 0; i < 10; ++i) t[16 + i] = letter(topRow[i], 16 + i);
  t[26] = {w('[', 26), w('{', 26), w(27, 26), w(0, 26)};
  t[27] = {w(']', 27), w('}', 27), w(29, 27), w(0, 27)};
  t[28] = {w(13, 28), w(13, 28), w(10, 28), w(0, 28)};
  constexpr char homeRow[] = "asdfghjkl";
  for (int i = 0; i < 9; ++i) t[30 + i] = letter(homeRow[i], 30 + i);
  t[39] = {w(';', 39), w(':', 39), none, w(0, 39)};
  t[40] = {w('\'', 40), w('"', 40), none, w(0, 40)};
  t[41] = {w('`', 41), w('~', 41), none, w(0, 41)};
  t[43] = {w('\\', 43), w('|', 43), w(28, 43), w(0, 43)};
  constexpr char bottomRow[] = "zxcvbnm";
  for (int i = 0; i < 7; ++i) t[44 + i] = letter(bottomRow[i], 44 + i);
  t[51] = {w(',', 51), w('<', 51), none, w(0, 51)};
  t[52] = {w('.', 52), w('>', 52), none, w(0, 52)};
  t[53] = {w('/', 53), w('?', 53), none, w(0, 53)};
  t[55] = {w('*', 55), w('*', 55), w(0, 150), w(0, 55)};
  t[57] = {w(' ', 57), w(' ', 57), w(' ', 57), w(' ', 57)};
  for (int i = 0; i < 10; ++i) t[59 + i] = functionKey(59 + i, 84 + i, 94 + i, 104 + i);
  t[71] = keypad(71, '7', 119);
  t[72] = keypad(72, '8', 141);
  t[73] = keypad(73, '9', 132);
  t[74] = {w('-', 74), w('-', 74), w(0, 142), w(0, 74)};
  t[75] = keypad(75, '4', 115);
  t[76] = keypad(76, '5', 143);
  t[77] = keypad(77, '6', 116);
  t[78] = {w('+', 78), w('+', 78), w(0, 144), w(0, 78)};
  t[79] = keypad(79, '1', 117);
  t[80] = keypad(80, '2', 145);
  t[81] = keypad(81, '3', 118);
  t[82] = keypad(82, '0', 146);
  t[83] = keypad(83, '.', 147);
  t[86] = {w('\\', 86), w('|', 86), w(28, 86), none};  // the extra key of a 102-key keyboard
  t[87] = functionKey(133, 135, 137, 139);
  t[88] = functionKey(134, 136, 138, 140);
  return t;
}();

// The grey keys: 224 and the scan code, whatever Shift and NumLock say.
constexpr LayoutRow grey(int code, int ctrlCode, int altCode) {
  return {w(224, code), w(224, code), w(0, ctrlCode), w(0, altCode)};
}

// Keys sent behind the E0 prefix, by scan code.
constexpr std::array<LayoutRow, 89> kExtendedKeys = [] {
  std::array<LayoutRow, 89> t{};
  t[28] = {w(13, 28), w(13, 28), w(10, 28), w(0, 166)};    // keypad Enter
  t[53] = {w('/', 53), w('/', 53), w(0, 149), w(0, 164)};  // keypad /
  t[55] = {none, none, w(0, 114), none};                   // Print Screen
  t[71] = grey(71, 119, 151);
  t[72] = grey(72, 141, 152);
  t[73] = grey(73, 132, 153);
  t[75] = grey(75, 115, 155);
  t[77] = grey(77, 116, 157);
  t[79] = grey(79, 117, 159);
  t[80] = grey(80, 145, 160);
  t[81] = grey(81, 118, 161);
  t[82] = grey(82, 146, 162);
  t[83] = grey(83, 147, 163);
  return t;
}();

}  // namespace

std::optional<KeyEntry> usLayoutEntry(PcKey key, std::uint8_t shiftState) {
  const auto& table = key.extended ? kExtendedKeys : kMainKeys;
  if (key.scanCode >= table.size()) return std::nullopt;
  const LayoutRow& row = table[key.scanCode];
  const bool shiftHeld = (shiftState & shift::kShift) != 0;
  std::uint16_t word = 0;
  if (shiftState & shift::kAlt) {
    word = row.alt;
  } else if (shiftState & shift::kCtrl) {
    word = row.ctrl;
  } else {
    const bool capsLock = (shiftState & shift::kCapsLock) != 0;
    const bool numLock = (shiftState & shift::kNumLock) != 0;
    bool useShifted = shiftHeld;
    if (row.kind == KeyKind::Letter) useShifted = shiftHeld != capsLock;
    // The keypad types its digits only with NumLock on, and Shift then turns
    // them back into movement keys.
    if (row.kind == KeyKind::Keypad) useShifted = numLock && !shiftHeld;
    word = useShifted ? row.shifted : row.normal;
  }
  if (word == 0) return std::nullopt;
  return KeyEntry{static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}

// --- The keyboard -----------------------------------------------------------

std::uint8_t Keyboard::shiftByte(PcKey key) const {
  std::uint8_t byte = 0;
  if (leftShift_ || rightShift_) byte |= shift::kShift;
  if (leftCtrl_ || rightCtrl_) byte |= shift::kCtrl;
  if (leftAlt_ || rightAlt_) byte |= shift::kAlt;
  if (numLock()) byte |= shift::kNumLock;
  if (capsLock()) byte |= shift::kCapsLock;
  if (key.extended) byte |= shift::kExtended;
  return byte;
}

namespace {

bool isModifierOrLock(PcKey key) {
  switch (key.scanCode) {
    case scan::kCtrl:
    case scan::kAlt:
      return true;
    case scan::kLeftShift:
    case scan::kRightShift:
    case scan::kCapsLock:
    case scan::kNumLock:
    case scan::kScrollLock:
      return !key.extended;
    default:
      return false;
  }
}

}  // namespace

PcKeyEvent Keyboard::resolved(PcKeyEvent event) const {
  if (event.character && event.pcCharacterWithCtrlAlt &&
      (shiftByte(event.key) & (shift::kCtrl | shift::kAlt)) != 0)
    event.character.reset();
  event.pcCharacterWithCtrlAlt = false;
  return event;
}

void Keyboard::keyEvent(const PcKeyEvent& raw) {
  const PcKeyEvent event = resolved(raw);
  const PcKey key = event.key;
  const bool down = event.action != KeyAction::Release;

  if (key == kPauseKey) {
    // It sends nothing on release, and a held Pause does not pause again.
    if (event.action == KeyAction::Press && !(shiftByte(key) & shift::kCtrl))
      paused_.store(true, std::memory_order_relaxed);
    return;
  }
  if (down) {
    const std::uint8_t byte = shiftByte(key);
    if (event.action == KeyAction::Press && key == PcKey{scan::kNumLock, false} &&
        (byte & shift::kCtrl) != 0) {
      paused_.store(true, std::memory_order_relaxed);
      return;
    }
    if (paused() && !isModifierOrLock(key)) {
      paused_.store(false, std::memory_order_relaxed);
      return;
    }
    // A captured press is consumed whole: it is not even held.
    if (captureAttached_.load(std::memory_order_acquire) && traps_.capture(byte, key)) return;

    // The shift state before this press decides its character.
    const std::uint8_t shiftState = byte & static_cast<std::uint8_t>(~shift::kExtended);
    std::optional<KeyEntry> entry;
    if (event.character) {
      entry = KeyEntry{*event.character, key.scanCode};
    } else {
      entry = usLayoutEntry(key, shiftState);
    }

    // The locks toggle on the first press only, not while the key repeats.
    if (event.action == KeyAction::Press && !key.extended) {
      if (key.scanCode == scan::kNumLock) numLock_.store(!numLock(), std::memory_order_relaxed);
      if (key.scanCode == scan::kCapsLock) capsLock_.store(!capsLock(), std::memory_order_relaxed);
    }
    if (entry) buffer_.push(*entry);  // a full buffer drops the key
  }

  switch (key.scanCode) {
    case scan::kLeftShift:
      if (!key.extended) leftShift_ = down;
      break;
    case scan::kRightShift:
      if (!key.extended) rightShift_ = down;
      break;
    case scan::kCtrl:
      (key.extended ? rightCtrl_ : leftCtrl_) = down;
      break;
    case scan::kAlt:
      (key.extended ? rightAlt_ : leftAlt_) = down;
      break;
    default:
      break;
  }
}

void Keyboard::releaseAll() {
  leftShift_ = rightShift_ = false;
  leftCtrl_ = rightCtrl_ = false;
  leftAlt_ = rightAlt_ = false;
}

}  // namespace con
