// console-script operations of the text screen, key input, numbers and the
// program's end: the console operations of the same names.
//
//   setScreenMode 0            setTextColour 4 7        clearScreen
//   setCursor 25 80            printString "A\x01"      printLine "text"
//   printNumber int 275        printNumber single 0.1
//   pollKey                    prints the key as hex bytes ("41", "00 48"),
//                              or an empty line when the buffer is empty
//   inputLine "prompt"         prints the answer in double quotes (a quote or
//                              backslash escaped, other bytes outside
//                              printable ASCII as \xHH)
//   nextRandom                 prints the single drawn, to 9 significant digits
//   roundToInt 2.5             prints the 16-bit integer ("2"); error 6 ends the run
//   floorOf -0.25              prints the whole number exactly ("-1", "10000000000")
//                              (both take the number in the evaluation format)
//   stopWithError 5            stopWithBreak            endProgram
#include <cmath>
#include <cstdio>

#include "host/common/script.h"
#include "tools/console_script/ops.h"

namespace {

using console_script::Arg;
using console_script::ArgKind;
using console_script::Args;
using console_script::Context;

std::string hexBytes(std::string_view bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (!out.empty()) out += ' ';
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

void checkPrintNumber(const Args& a) {
  if (a[0].text == "int") {
    if (!a[1].whole || a[1].integer < INT32_MIN || a[1].integer > INT32_MAX) {
      throw common::SyntaxError{
          "printNumber int needs a whole number -2147483648 to 2147483647, not " +
          common::quotedToken(a[1].text)};
    }
  } else if (a[0].text == "single") {
    // Refused only when the decimal rounds beyond the largest finite single:
    // 3.4028235e+38 is that single's own shortest form.
    if (std::isinf(a[1].single())) {
      throw common::SyntaxError{common::quotedToken(a[1].text) + " is too large for a single"};
    }
  } else {
    throw common::SyntaxError{"printNumber takes 'int' or 'single' before the value, not " +
                              common::quotedToken(a[0].text)};
  }
}

const console_script::OpRegistrar kTextOps{{
    {"setScreenMode",
     {ArgKind::Int16},
     [](Context& ctx, const Args& a) { ctx.console.setScreenMode(a[0].int16()); }},
    {"setTextColour",
     {ArgKind::Int16, ArgKind::Int16},
     [](Context& ctx, const Args& a) { ctx.console.setTextColour(a[0].int16(), a[1].int16()); }},
    {"clearScreen", {}, [](Context& ctx, const Args&) { ctx.console.clearScreen(); }},
    {"setCursor",
     {ArgKind::Int16, ArgKind::Int16},
     [](Context& ctx, const Args& a) { ctx.console.setCursor(a[0].int16(), a[1].int16()); }},
    {"printString",
     {ArgKind::String},
     [](Context& ctx, const Args& a) { ctx.console.printString(a[0].text); }},
    {"printLine",
     {ArgKind::String},
     [](Context& ctx, const Args& a) { ctx.console.printLine(a[0].text); }},
    {"printNumber",
     {ArgKind::Word, ArgKind::Real},
     [](Context& ctx, const Args& a) {
       if (a[0].text == "int") {
         ctx.console.printNumber(a[1].int32());
       } else {
         ctx.console.printNumber(a[1].single());
       }
     },
     checkPrintNumber},
    {"pollKey", {}, [](Context& ctx, const Args&) { ctx.print(hexBytes(ctx.console.pollKey())); }},
    {"inputLine",
     {ArgKind::String},
     [](Context& ctx, const Args& a) {
       ctx.print(console_script::quoted(ctx.console.inputLine(a[0].text)));
     }},
    {"nextRandom",
     {},
     [](Context& ctx, const Args&) {
       char text[32];
       std::snprintf(text, sizeof text, "%.9g", static_cast<double>(ctx.console.nextRandom()));
       ctx.print(text);
     }},
    {"roundToInt",
     {ArgKind::Real},
     [](Context& ctx, const Args& a) {
       ctx.print(std::to_string(con::roundToInt(a[0].evaluated())));
     }},
    {"floorOf",
     {ArgKind::Real},
     [](Context& ctx, const Args& a) {
       con::Real whole = con::floorOf(a[0].evaluated());
       if (whole == 0) whole = 0;  // -0 is shown as 0
       char text[5000];            // the largest long double has 4933 digits
       std::snprintf(text, sizeof text, "%.0Lf", whole);
       ctx.print(text);
     }},
    {"stopWithError",
     {ArgKind::Int16},
     [](Context& ctx, const Args& a) { ctx.console.stopWithError(a[0].int16()); }},
    {"stopWithBreak", {}, [](Context& ctx, const Args&) { ctx.console.stopWithBreak(); }},
    {"endProgram", {}, [](Context& ctx, const Args&) { ctx.console.endProgram(); }},
}};

}  // namespace
