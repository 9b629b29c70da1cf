// The terminal's keyboard: the bytes a terminal in raw mode sends become the
// presses of PC keys.
//
// Called by the terminal host's main thread with every chunk of bytes read
// from the terminal, in order; free of the terminal itself, so that tests
// feed it bytes by hand.
//
// A terminal sends characters and escape sequences, never key releases, and
// repeats a held key by sending it again. So every key it sends becomes a
// tap: the modifiers it was typed with go down, the key goes down and up, the
// modifiers come up (keyEventsOf). The console's typematic never starts, and
// the terminal's own autorepeat is the only one.
//
// - Printable characters are the keys that type them on a US layout (Shift
//   held around the shifted ones) and keep the terminal's character, so the
//   player's own layout decides what is typed. Characters of code page 437
//   beyond ASCII come as UTF-8 and are typed with scan code 0, as the PC
//   types characters entered on the keypad with Alt.
// - Control bytes are Ctrl with their letter (Ctrl+C is 3: the line editor's
//   break), except Enter (13), Tab (9), Backspace (127 and 8) and Esc (27).
// - ESC followed by a character is Alt with that key; CSI and SS3 sequences
//   are the grey cursor and editing keys and F1-F12, with xterm's modifier
//   parameter. Sequences it does not know are dropped whole.
// - A lone ESC is Esc once nothing has followed it for kLoneEscapeWait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "console/keyboard.h"
#include "host/common/key_maps.h"

namespace terminal {

// Modifiers a terminal reports with a key.
namespace mod {
inline constexpr std::uint8_t kShift = 1;
inline constexpr std::uint8_t kAlt = 2;
inline constexpr std::uint8_t kCtrl = 4;
}  // namespace mod

// One key the terminal sent.
struct TerminalKey {
  con::PcKey key;
  std::uint8_t modifiers = 0;  // mod:: bits
  // The character it types, or nullopt: the console derives it from the scan
  // code and the modifiers (Enter, Ctrl with a letter, the grey keys).
  std::optional<std::uint8_t> character;
  bool operator==(const TerminalKey&) const = default;
};

// A lone ESC waits this long for the rest of a sequence. Terminals send a
// sequence in one write, and over SSH it arrives in one packet; a person
// cannot type Esc and then "[" this fast.
inline constexpr con::Clocks kLoneEscapeWait = con::clocksFromMs(50);

class KeyDecoder {
 public:
  // Bytes read from the terminal at host time `at`: the keys they complete.
  std::vector<TerminalKey> feed(std::string_view bytes, con::Clocks at);
  // When a pending lone ESC becomes Esc (kNever when none is pending).
  con::Clocks pendingUntil() const;
  // At host time `now`: a lone ESC whose wait is over, as Esc (or Alt with
  // what followed it).
  std::vector<TerminalKey> expire(con::Clocks now);

 private:
  // Whether the bytes pending may still grow into a longer sequence (more
  // may follow), or their wait is over and they are taken as they stand.
  enum class Pending { MayGrow, AsTheyStand };
  void decode(std::vector<TerminalKey>& out, Pending pending);
  // Decodes one key at the front of pending_. Returns the bytes it took, or 0
  // when the bytes so far may be the start of a longer sequence.
  std::size_t decodeOne(std::vector<TerminalKey>& out, Pending pending);

  std::string pending_;  // bytes of a key not yet complete
  con::Clocks pendingSince_ = con::kNever;
};

// The PC key events of one terminal key: a tap with its modifiers around it,
// each key as the player's key maps make it (host/common/key_maps.h). A tap
// with a mapped key in it types what the keys it became type on a US layout,
// not the terminal's character, as the window's mapped keys do.
std::vector<con::PcKeyEvent> keyEventsOf(const TerminalKey& key,
                                         const common::KeyMaps& maps = common::KeyMaps{});

}  // namespace terminal
