// console-script's tone operation:
//
//   tone FREQUENCY DURATION   tone(), waiting as it waits; the duration is a
//                             number of clock ticks, rounded to a single
//
// `time` after it prints the virtual time at which the tone returned.
#include "tools/console_script/ops.h"

namespace {

const console_script::OpRegistrar kToneOps{{
    {"tone",
     {console_script::ArgKind::Int16, console_script::ArgKind::Real},
     [](console_script::Context& ctx, const console_script::Args& a) {
       ctx.console.tone(a[0].int16(), a[1].single());
     }},
}};

}  // namespace
