// The command lines of our programs: one table of options per program, from
// which the parser, the option lines of --help (and anything else that lists
// the options) are made. Used by host/launch for the games and by
// console-script.
//
//   const common::Option<Options> kOptions[] = {
//       {"--volume", "N", "sound level 0-100 (default 100)",
//        [](Options& o, const std::string& v) { o.volume = common::wholeNumber(v, 100); }},
//   };
//
// Messages name the argument by its place, counted from 1 after the program's
// name: "argument 3: --volume wants a whole number 0-100, not '+50'".
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// A bad command line: the one-line message, naming the argument.
struct CommandLineError {
  std::string message;
};

// Thrown by an option's `take` for a value it refuses: what it wants instead
// ("a whole number 0-100"); the parser adds the argument and the value.
struct ValueRefused {
  std::string wanted;
};

template <typename Values>
struct Option {
  std::string_view flag;       // "--volume"
  std::string_view valueName;  // its value in the usage ("N"); empty: the option takes none
  std::string_view help;       // its line of --help
  // Stores the option in `values`: `value` is the next argument, or empty for
  // an option without one. Throws ValueRefused.
  void (*take)(Values& values, const std::string& value);
  std::string_view alias = {};  // another spelling ("-h"), or empty
  // The programs that take the option, as bits the table's owner names for
  // what some of its programs use (launch::Uses); 0: every program. The
  // owner leaves an option out of the table of a program it does not serve.
  unsigned onlyFor = 0;
};

// A plain decimal number: digits, and a point with more digits after it
// ("2.5", "10"). No sign, blank, exponent or other base. Throws ValueRefused
// with `wanted`.
double decimalNumber(const std::string& text, const std::string& wanted);
// A whole number 0 to `max` in plain digits ("50"). Throws ValueRefused.
int wholeNumber(const std::string& text, int max);

// Why an argument is not an option of the table: a stray word or a flag
// nobody knows. Returns the message, or empty when the caller takes the
// argument (a positional one).
using OtherArgument = std::function<std::string(std::size_t place, const std::string& argument)>;

// Takes every argument (without argv[0]) through the table, in order.
// Throws CommandLineError.
template <typename Values>
void parseCommandLine(std::span<const Option<Values>> options, const std::vector<std::string>& args,
                      Values& values, const OtherArgument& other);

// The option lines of --help: "  --volume N          sound level ...".
template <typename Values>
std::string optionLines(std::span<const Option<Values>> options);

// --- The templates ---------------------------------------------------------------

namespace detail {
std::string refusedValue(std::size_t place, std::string_view flag, const std::string& wanted,
                         const std::string& value);
std::string optionLine(std::string_view flag, std::string_view valueName, std::string_view help);
}  // namespace detail

template <typename Values>
void parseCommandLine(std::span<const Option<Values>> options, const std::vector<std::string>& args,
                      Values& values, const OtherArgument& other) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::size_t place = i + 1;
    const Option<Values>* option = nullptr;
    for (const Option<Values>& o : options) {
      if (a == o.flag || (!o.alias.empty() && a == o.alias)) option = &o;
    }
    if (option == nullptr) {
      const std::string message = other(place, a);
      if (!message.empty())
        throw CommandLineError{"argument " + std::to_string(place) + ": " + message};
      continue;
    }
    std::string value;
    if (!option->valueName.empty()) {
      if (i + 1 >= args.size()) {
        throw CommandLineError{"argument " + std::to_string(place) + ": " + a + " needs a value"};
      }
      value = args[++i];
    }
    try {
      option->take(values, value);
    } catch (const ValueRefused& refused) {
      throw CommandLineError{detail::refusedValue(i + 1, option->flag, refused.wanted, value)};
    }
  }
}

template <typename Values>
std::string optionLines(std::span<const Option<Values>> options) {
  std::string lines;
  for (const Option<Values>& o : options) lines += detail::optionLine(o.flag, o.valueName, o.help);
  return lines;
}

}  // namespace common
