// console-script's verbs of the headless script, acting at the current
// virtual time, and the clock and capture verbs:
//
//   press KEY, down KEY, up KEY, type TEXT   as in a headless script
//   wait MS                                  the program sleeps MS virtual
//                                            milliseconds (up to 3 decimals);
//                                            tones play and held keys repeat
//   time                                     prints the virtual clock, e.g.
//                                            "time 56.641 ms 33 ticks": whole
//                                            microseconds as ms with three
//                                            decimals, and the whole tone
//                                            ticks (2048 PIT clocks) since 0,
//                                            both rounded down
//   dump FILE, screenshot FILE               the screen now ("ended": null)
#include <cinttypes>
#include <cstdio>
#include <iostream>

#include "host/common/dump.h"
#include "host/common/output_files.h"
#include "host/common/script.h"
#include "tools/console_script/ops.h"

namespace {

using console_script::ArgKind;
using console_script::Args;
using console_script::Context;

void sendKeys(Context& ctx, std::string_view verb, std::string_view argument) {
  for (const con::PcKeyEvent& e : common::inputVerbEvents(verb, argument)) ctx.host.keyEventNow(e);
}

console_script::Op inputOp(const char* verb, ArgKind kind) {
  return {verb,
          {kind},
          [verb](Context& ctx, const Args& a) { sendKeys(ctx, verb, a[0].text); },
          [verb](const Args& a) { (void)common::inputVerbEvents(verb, a[0].text); }};
}

void checkOutputFile(const Args& a) {
  std::string error;
  if (!common::canCreate(a[0].text, error)) throw common::SyntaxError{error};
}

const console_script::OpRegistrar kInputOps{{
    inputOp("press", ArgKind::Word),
    inputOp("down", ArgKind::Word),
    inputOp("up", ArgKind::Word),
    inputOp("type", ArgKind::Text),
    {"wait",
     {ArgKind::Word},
     [](Context& ctx, const Args& a) {
       const con::Clocks until = ctx.console.now() + common::clocksFromDecimalMs(a[0].text);
       ctx.console.sleepUntil(until, con::WaitReason::Pace);
     },
     [](const Args& a) { (void)common::clocksFromDecimalMs(a[0].text); }},
    {"time",
     {},
     [](Context& ctx, const Args&) {
       const con::Clocks now = ctx.console.now();
       const std::int64_t us = con::usFromClocks(now);
       char text[80];
       std::snprintf(text, sizeof text, "time %" PRId64 ".%03" PRId64 " ms %" PRId64 " ticks",
                     us / 1000, us % 1000, now / con::kToneTickClocks);
       ctx.print(text);
     }},
    {"dump",
     {ArgKind::Word},
     [](Context& ctx, const Args& a) {
       std::string error;
       if (!common::writeFileBytes(
               a[0].text, common::dumpJson(ctx.console.screen(), ctx.console.now(), std::nullopt),
               error)) {
         ctx.outputFailed(error);
       }
     },
     checkOutputFile},
    {"screenshot",
     {ArgKind::Word},
     [](Context& ctx, const Args& a) {
       std::string error;
       if (!common::writeScreenshot(a[0].text, ctx.console.screen(), error))
         ctx.outputFailed(error);
     },
     checkOutputFile},
}};

}  // namespace
