/*
 * Translates a browser key code in two steps: scriptNameOfCode turns it into a script name, and
 * common::keyFromName turns that name into the PC key. Two codes are answered before the names are
 * tried. Nothing is kept between calls, so the result depends on the code alone.
 */
#include "host/web/browser_keys.h"

#include <array>
#include <string>

#include "console/scan_codes.h"
#include "host/common/key_names.h"

namespace web {
namespace {

// The browser's name of a key and the script name of the PC key in its
// place; letters, digits, F keys and the keypad digits follow a rule
// instead (scriptNameOfCode).
struct CodeName {
  // Both views point at string literals, which live as long as the program.
  std::string_view code;
  std::string_view scriptName;
};
// Searched from the front for an exact match; no code appears twice, so the order of the entries
// does not matter.
constexpr std::array kCodeNames{
    CodeName{"Escape", "escape"},
    CodeName{"Minus", "minus"},
    CodeName{"Equal", "equals"},
    CodeName{"Backspace", "backspace"},
    CodeName{"Tab", "tab"},
    CodeName{"BracketLeft", "lbracket"},
    CodeName{"BracketRight", "rbracket"},
    CodeName{"Enter", "enter"},
    CodeName{"ControlLeft", "lctrl"},
    CodeName{"Semicolon", "semicolon"},
    CodeName{"Quote", "apostrophe"},
    CodeName{"Backquote", "grave"},
    CodeName{"ShiftLeft", "lshift"},
    CodeName{"Backslash", "backslash"},
    CodeName{"Comma", "comma"},
    CodeName{"Period", "period"},
    CodeName{"Slash", "slash"},
    CodeName{"ShiftRight", "rshift"},
    CodeName{"NumpadMultiply", "kpmultiply"},
    CodeName{"AltLeft", "lalt"},
    CodeName{"Space", "space"},
    CodeName{"CapsLock", "capslock"},
    CodeName{"NumLock", "numlock"},
    CodeName{"ScrollLock", "scrolllock"},
    CodeName{"NumpadSubtract", "kpminus"},
    CodeName{"NumpadAdd", "kpplus"},
    CodeName{"NumpadDecimal", "kpperiod"},
    CodeName{"NumpadEnter", "kpenter"},
    CodeName{"ControlRight", "rctrl"},
    CodeName{"NumpadDivide", "kpdivide"},
    CodeName{"AltRight", "ralt"},
    CodeName{"Home", "home"},
    CodeName{"ArrowUp", "up"},
    CodeName{"PageUp", "pgup"},
    CodeName{"ArrowLeft", "left"},
    CodeName{"ArrowRight", "right"},
    CodeName{"End", "end"},
    CodeName{"ArrowDown", "down"},
    CodeName{"PageDown", "pgdn"},
    CodeName{"Insert", "insert"},
    CodeName{"Delete", "delete"},
};

// "KeyQ" -> "q", "Digit7" -> "7", "F11" -> "f11", "Numpad4" -> "kp4".
std::optional<std::string> scriptNameOfCode(std::string_view code) {
  // A code that is nothing but the prefix gives nullopt, so a returned rest has at least one
  // character and the rules below may read its first.
  auto after = [&](std::string_view prefix) -> std::optional<std::string_view> {
    if (code.size() <= prefix.size() || !code.starts_with(prefix)) return std::nullopt;
    return code.substr(prefix.size());
  };
  // The letter is moved to lower case by its distance from 'A': for "KeyC" that is 2, giving "c".
  if (auto rest = after("Key"); rest && rest->size() == 1 && (*rest)[0] >= 'A' && (*rest)[0] <= 'Z')
    return std::string(1, static_cast<char>((*rest)[0] - 'A' + 'a'));
  if (auto rest = after("Digit"); rest && rest->size() == 1) return std::string(*rest);
  // The length test leaves the named keypad keys to the table: "NumpadAdd" has the rest "Add",
  // three characters long, and is found there as "kpplus".
  if (auto rest = after("Numpad"); rest && rest->size() == 1) return "kp" + std::string(*rest);
  // The second character is not looked at here: "F5" gives "f5" and "F24" gives "f24", which is
  // then left to keyFromName. A longer word starting with F falls through to the table.
  if (auto rest = after("F"); rest && rest->size() <= 2 && (*rest)[0] >= '1' && (*rest)[0] <= '9')
    return "f" + std::string(*rest);
  for (const CodeName& entry : kCodeNames)
    if (entry.code == code) return std::string(entry.scriptName);
  return std::nullopt;
}

}  // namespace

std::optional<con::PcKey> pcKeyOfCode(std::string_view code) {
  // The key between Left Shift and Z on ISO keyboards has no script name.
  if (code == "IntlBackslash") return con::PcKey{con::scan::kIsoBackslash, false};
  // Pause has no entry in the table and fits none of the rules, so without this line it would end
  // as nullopt.
  if (code == "Pause") return con::kPauseKey;
  const std::optional<std::string> name = scriptNameOfCode(code);
  if (!name) return std::nullopt;
  return common::keyFromName(*name);
}

}  // namespace web
