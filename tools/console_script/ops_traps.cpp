// console-script's key trap operations:
//
//   defineTrapKey SLOT "BINDING"   e.g. defineTrapKey 15 "\x80\x38" (Right Alt)
//   setTrapHandler SLOT NAME       NAME is a `handler NAME` ... `end` block
//   enableTrap SLOT
//   disableTrap SLOT
//   dispatchTraps
//
// A handler prints "run NAME" when it starts and then runs its block's lines,
// which may call dispatchTraps themselves, so nested handlers show in the
// output in the order they ran.
#include <string>

#include "tools/console_script/ops.h"

namespace {

const cs::OpRegistrar kTrapOps{{
    {"defineTrapKey",
     {cs::ArgKind::Int16, cs::ArgKind::String},
     [](cs::Context& ctx, const cs::Args& a) {
       ctx.console.defineTrapKey(a[0].int16(), a[1].text);
     }},
    {"setTrapHandler",
     {cs::ArgKind::Int16, cs::ArgKind::Block},
     [](cs::Context& ctx, const cs::Args& a) {
       ctx.console.setTrapHandler(a[0].int16(), [&ctx, name = a[1].text] {
         ctx.print("run " + name);
         ctx.runBlock(name);
       });
     }},
    {"enableTrap",
     {cs::ArgKind::Int16},
     [](cs::Context& ctx, const cs::Args& a) { ctx.console.enableTrap(a[0].int16()); }},
    {"disableTrap",
     {cs::ArgKind::Int16},
     [](cs::Context& ctx, const cs::Args& a) { ctx.console.disableTrap(a[0].int16()); }},
    {"dispatchTraps", {}, [](cs::Context& ctx, const cs::Args&) { ctx.console.dispatchTraps(); }},
}};

}  // namespace
