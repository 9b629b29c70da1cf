#include "host/terminal/key_decoder.h"

#include <algorithm>
#include <array>

#include "console/scan_codes.h"
#include "host/common/cp437.h"
#include "host/common/key_names.h"

namespace terminal {

namespace {

constexpr char kEsc = 0x1B;
// Longer than any sequence a terminal sends for a key: bytes beyond this
// without a final byte are garbage, dropped whole.
constexpr std::size_t kLongestSequence = 32;

constexpr con::PcKey grey(std::uint8_t scanCode) {
  return {scanCode, true};
}
constexpr con::PcKey mainKey(std::uint8_t scanCode) {
  return {scanCode, false};
}

TerminalKey tap(con::PcKey key, std::uint8_t modifiers = 0) {
  return {key, modifiers, std::nullopt};
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, taken as Alt).
std::uint8_t modifiersOfParameter(int parameter) {
  if (parameter < 2 || parameter > 16) return 0;
  const int bits = parameter - 1;
  std::uint8_t m = 0;
  if (bits & 1) m |= mod::kShift;
  if (bits & (2 | 8)) m |= mod::kAlt;
  if (bits & 4) m |= mod::kCtrl;
  return m;
}

// The key of a CSI or SS3 sequence's final letter (cursor keys, Home, End,
// F1-F4), or nullopt.
std::optional<con::PcKey> keyOfFinalLetter(char final) {
  switch (final) {
    case 'A':
      return grey(con::scan::kUp);
    case 'B':
      return grey(con::scan::kDown);
    case 'C':
      return grey(con::scan::kRight);
    case 'D':
      return grey(con::scan::kLeft);
    case 'H':
      return grey(con::scan::kHome);
    case 'F':
      return grey(con::scan::kEnd);
    case 'E':  // the keypad's 5, which xterm sends as a cursor key
      return mainKey(con::scan::kKeypad5);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return mainKey(static_cast<std::uint8_t>(con::scan::kF1 + (final - 'P')));
    default:
      return std::nullopt;
  }
}

// The key of "CSI n ~" (the VT220 editing keys and function keys), or nullopt.
std::optional<con::PcKey> keyOfTildeNumber(int n) {
  switch (n) {
    case 1:
    case 7:
      return grey(con::scan::kHome);
    case 2:
      return grey(con::scan::kInsert);
    case 3:
      return grey(con::scan::kDelete);
    case 4:
    case 8:
      return grey(con::scan::kEnd);
    case 5:
      return grey(con::scan::kPageUp);
    case 6:
      return grey(con::scan::kPageDown);
    case 23:
      return mainKey(con::scan::kF11);
    case 24:
      return mainKey(con::scan::kF12);
    default:
      break;
  }
  // F1-F5 are 11-15, F6-F10 are 17-21 (16 and 22 are gaps of the VT220).
  if (n >= 11 && n <= 15) return mainKey(static_cast<std::uint8_t>(con::scan::kF1 + (n - 11)));
  if (n >= 17 && n <= 21) return mainKey(static_cast<std::uint8_t>(con::scan::kF1 + 5 + (n - 17)));
  return std::nullopt;
}

// The length of the UTF-8 sequence a lead byte starts, or 0 for a byte that
// starts none.
std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// One key that is not an escape sequence at the front of `bytes`: the bytes
// it takes (0: an incomplete UTF-8 character, wait for more) and the key, if
// the bytes make one.
struct Plain {
  std::size_t taken = 0;
  std::optional<TerminalKey> key;
};

Plain plainKey(std::string_view bytes) {
  const auto b = static_cast<unsigned char>(bytes[0]);
  switch (b) {
    case 0x00:  // Ctrl+Space and Ctrl+2 both send NUL
      return {1, tap(mainKey(3), mod::kCtrl)};
    case 0x08:
    case 0x7F:
      return {1, tap(mainKey(con::scan::kBackspace))};
    case 0x09:
      return {1, tap(mainKey(con::scan::kTab))};
    case 0x0D:
      return {1, tap(mainKey(con::scan::kEnter))};
    case 0x1B:
      return {1, tap(mainKey(con::scan::kEscape))};
    case 0x1C:
      return {1, tap(mainKey(con::scan::kBackslash), mod::kCtrl)};
    case 0x1D:
      return {1, tap(mainKey(con::scan::kRightBracket), mod::kCtrl)};
    case 0x1E:
      return {1, tap(mainKey(7), mod::kCtrl)};  // Ctrl+6
    case 0x1F:
      return {1, tap(mainKey(con::scan::kMinus), mod::kCtrl)};
    default:
      break;
  }
  if (b < 0x20) {
    // Ctrl with a letter: 1 is Ctrl+A ... 26 Ctrl+Z (Ctrl+J sends 10).
    const auto typed = common::keyForCharacter(static_cast<unsigned char>('a' + b - 1));
    return {1, tap(typed->key, mod::kCtrl)};
  }
  if (b < 0x80) {
    const auto typed = common::keyForCharacter(b);
    if (!typed) return {1, std::nullopt};
    return {1, TerminalKey{typed->key, typed->shifted ? mod::kShift : std::uint8_t{0}, b}};
  }
  const std::size_t length = utf8Length(b);
  if (length == 0) return {1, std::nullopt};
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {0, std::nullopt};
    // A lead byte without its continuation bytes: dropped alone, and what
    // follows it is read afresh.
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return {i, std::nullopt};
  }
  const std::vector<std::uint8_t> codes = common::cp437FromUtf8(bytes.substr(0, length));
  if (codes.size() != 1 || codes[0] == 0) return {length, std::nullopt};
  return {length, TerminalKey{mainKey(0), 0, codes[0]}};
}

bool isFinalByte(char c) {
  return c >= 0x40 && c <= 0x7E;
}

}  // namespace

std::size_t KeyDecoder::decodeOne(std::vector<TerminalKey>& out, Pending pending) {
  const bool final = pending == Pending::AsTheyStand;
  const std::string_view p = pending_;
  if (p[0] != kEsc) {
    const Plain plain = plainKey(p);
    if (plain.taken == 0) return final ? p.size() : 0;  // a cut UTF-8 character: dropped
    if (plain.key) out.push_back(*plain.key);
    return plain.taken;
  }
  if (p.size() == 1) {
    if (!final) return 0;
    out.push_back(tap(mainKey(con::scan::kEscape)));
    return 1;
  }
  const char second = p[1];
  if (second == kEsc) {
    // Esc typed twice: the first is Esc, the second starts afresh.
    out.push_back(tap(mainKey(con::scan::kEscape)));
    return 1;
  }
  const bool csi = second == '[';
  const bool ss3 = second == 'O';
  if (csi || ss3) {
    if (p.size() == 2) {
      if (!final) return 0;
      // Nothing followed: Alt with "[" or with "O".
      const Plain plain = plainKey(p.substr(1));
      TerminalKey key = *plain.key;
      key.modifiers |= mod::kAlt;
      key.character.reset();
      out.push_back(key);
      return 2;
    }
    if (ss3) {
      // SS3 and one letter: the cursor keys in the terminal's application
      // mode, F1-F4, the keypad's Enter.
      const char letter = p[2];
      if (letter == 'M') {
        out.push_back(tap(grey(con::scan::kEnter)));
      } else if (const auto key = keyOfFinalLetter(letter)) {
        out.push_back(tap(*key));
      }
      return 3;
    }
    // The Linux console's F1-F5: CSI "[" and a letter A-E.
    if (p[2] == '[') {
      if (p.size() == 3) return final ? 3 : 0;
      if (p[3] >= 'A' && p[3] <= 'E')
        out.push_back(tap(mainKey(static_cast<std::uint8_t>(con::scan::kF1 + (p[3] - 'A')))));
      return 4;
    }
    std::size_t end = 2;
    while (end < p.size() && !isFinalByte(p[end])) ++end;
    if (end == p.size()) {
      if (!final && p.size() < kLongestSequence) return 0;
      return p.size();  // never finished: dropped
    }
    const std::string_view body = p.substr(2, end - 2);
    const char finalByte = p[end];
    // Parameters are digits and ";"; anything else (private markers, the
    // intermediates of replies and mouse reports) is not a key of ours.
    std::array<int, 4> parameters{};
    std::size_t count = 0;
    bool plainParameters = true;
    int value = 0;
    bool digits = false;
    for (const char c : body) {
      if (c >= '0' && c <= '9') {
        value = std::min(value * 10 + (c - '0'), 9999);
        digits = true;
      } else if (c == ';') {
        if (count < parameters.size()) parameters[count++] = digits ? value : 1;
        value = 0;
        digits = false;
      } else {
        plainParameters = false;
      }
    }
    if (!body.empty() && count < parameters.size()) parameters[count++] = digits ? value : 1;
    if (!plainParameters) return end + 1;
    const std::uint8_t modifiers = count >= 2 ? modifiersOfParameter(parameters[1]) : 0;
    std::optional<con::PcKey> key;
    std::uint8_t extra = 0;
    if (finalByte == '~') {
      if (count >= 1) key = keyOfTildeNumber(parameters[0]);
    } else if (finalByte == 'Z') {
      key = mainKey(con::scan::kTab);  // Shift+Tab
      extra = mod::kShift;
    } else {
      key = keyOfFinalLetter(finalByte);
    }
    if (key) out.push_back(tap(*key, static_cast<std::uint8_t>(modifiers | extra)));
    return end + 1;
  }
  // ESC and a key: Alt with it.
  const Plain plain = plainKey(p.substr(1));
  if (plain.taken == 0) return final ? p.size() : 0;
  if (plain.key) {
    TerminalKey key = *plain.key;
    key.modifiers |= mod::kAlt;
    // Alt with a key types what the PC makes of it, not the character.
    if (key.key.scanCode != 0) key.character.reset();
    out.push_back(key);
  }
  return 1 + plain.taken;
}

void KeyDecoder::decode(std::vector<TerminalKey>& out, Pending pending) {
  while (!pending_.empty()) {
    const std::size_t taken = decodeOne(out, pending);
    if (taken == 0) return;
    pending_.erase(0, taken);
    pendingSince_ = con::kNever;
  }
}

std::vector<TerminalKey> KeyDecoder::feed(std::string_view bytes, con::Clocks at) {
  std::vector<TerminalKey> out;
  pending_.append(bytes);
  decode(out, Pending::MayGrow);
  if (!pending_.empty() && pendingSince_ == con::kNever) pendingSince_ = at;
  return out;
}

con::Clocks KeyDecoder::pendingUntil() const {
  return pendingSince_ == con::kNever ? con::kNever : pendingSince_ + kLoneEscapeWait;
}

std::vector<TerminalKey> KeyDecoder::expire(con::Clocks now) {
  std::vector<TerminalKey> out;
  if (pendingSince_ == con::kNever || now < pendingUntil()) return out;
  decode(out, Pending::AsTheyStand);
  return out;
}

std::vector<con::PcKeyEvent> keyEventsOf(const TerminalKey& key, const common::KeyMaps& maps) {
  struct Modifier {
    std::uint8_t bit;
    con::PcKey key;
  };
  static constexpr std::array<Modifier, 3> kModifiers = {{
      {mod::kCtrl, mainKey(con::scan::kCtrl)},
      {mod::kAlt, mainKey(con::scan::kAlt)},
      {mod::kShift, mainKey(con::scan::kLeftShift)},
  }};
  std::vector<con::PcKeyEvent> events;
  for (const Modifier& m : kModifiers)
    if (key.modifiers & m.bit) events.push_back({m.key, con::KeyAction::Press, std::nullopt});
  events.push_back({key.key, con::KeyAction::Press, key.character});
  events.push_back({key.key, con::KeyAction::Release, std::nullopt});
  for (auto m = kModifiers.rbegin(); m != kModifiers.rend(); ++m)
    if (key.modifiers & m->bit) events.push_back({m->key, con::KeyAction::Release, std::nullopt});
  const bool mapped = std::any_of(events.begin(), events.end(),
                                  [&](const con::PcKeyEvent& e) { return maps.maps(e.key); });
  if (mapped) {
    for (con::PcKeyEvent& e : events) {
      e.key = maps.apply(e.key);
      e.character.reset();
    }
  }
  return events;
}

}  // namespace terminal
