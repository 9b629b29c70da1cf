// console-script's key trap operations:
//
//   defineTrapKey SLOT "BINDING"   e.g. defineTrapKey 15 "\x80\x38" (Right Alt)
//   setTrapHandler SLOT NAME       NAME is a `handler NAME` ... `end` block
//   enableTrap SLOT
//   disableTrap SLOT
//   dispatchTraps
//   trapState SLOT                 prints e.g. "trap 12 Suspended pending"
//   trapQueue                      prints e.g. "queue 15 12" or "queue empty"
//
// A handler prints "run NAME" when it starts and then runs its block's lines,
// which may call dispatchTraps themselves, so nested handlers show in the
// output in the order they ran.
#include <string>

#include "console/test_access.h"
#include "host/common/script.h"
#include "tools/console_script/ops.h"

namespace {

const char* stateName(con::TrapState state) {
  switch (state) {
    case con::TrapState::Disarmed:
      return "Disarmed";
    case con::TrapState::Armed:
      return "Armed";
    case con::TrapState::Suspended:
      return "Suspended";
  }
  return "?";
}

// The slot's state and the flags that are set.
std::string describeSlot(const con::TrapTable& table, int slot) {
  std::string text = "trap " + std::to_string(slot) + " " + stateName(table.state(slot));
  if (table.pending(slot)) text += " pending";
  if (table.captured(slot)) text += " captured";
  if (!table.hasHandler(slot)) text += " no-handler";
  return text;
}

void checkSlotExists(const console_script::Args& a) {
  if (!con::trap::slotExists(a[0].int16()))
    throw common::SyntaxError{"there is no trap slot " + a[0].text + " (1-25, 30, 31)"};
}

const console_script::OpRegistrar kTrapOps{{
    {"defineTrapKey",
     {console_script::ArgKind::Int16, console_script::ArgKind::String},
     [](console_script::Context& ctx, const console_script::Args& a) {
       ctx.console.defineTrapKey(a[0].int16(), a[1].text);
     }},
    {"setTrapHandler",
     {console_script::ArgKind::Int16, console_script::ArgKind::Block},
     [](console_script::Context& ctx, const console_script::Args& a) {
       ctx.console.setTrapHandler(a[0].int16(), [&ctx, name = a[1].text] {
         ctx.print("run " + name);
         ctx.runBlock(name);
       });
     }},
    {"enableTrap",
     {console_script::ArgKind::Int16},
     [](console_script::Context& ctx, const console_script::Args& a) {
       ctx.console.enableTrap(a[0].int16());
     }},
    {"disableTrap",
     {console_script::ArgKind::Int16},
     [](console_script::Context& ctx, const console_script::Args& a) {
       ctx.console.disableTrap(a[0].int16());
     }},
    {"dispatchTraps",
     {},
     [](console_script::Context& ctx, const console_script::Args&) {
       ctx.console.dispatchTraps();
     }},
    {"trapState",
     {console_script::ArgKind::Int16},
     [](console_script::Context& ctx, const console_script::Args& a) {
       ctx.print(describeSlot(con::testing::access(ctx.console).traps(), a[0].int16()));
     },
     checkSlotExists},
    {"trapQueue",
     {},
     [](console_script::Context& ctx, const console_script::Args&) {
       std::string text = "queue";
       for (const std::uint8_t slot : con::testing::access(ctx.console).traps().queue())
         text += " " + std::to_string(slot);
       ctx.print(con::testing::access(ctx.console).traps().queue().empty() ? "queue empty" : text);
     }},
}};

}  // namespace
