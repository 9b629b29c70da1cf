/*
 * Runs the program's body on a console over a headless host and turns how it ended into an exit
 * status.
 */
#include "host/headless/headless_host.h"
#include "host/launch/launch.h"

namespace launch {

int runHeadless(const Options&, const Program& program) {
  hl::HeadlessHost host;
  con::Console console(host, program.info);
  host.attach(console);
  const con::EndKind end = console.run(program.body);
  return end == con::EndKind::Program ? 0 : end == con::EndKind::Input ? 3 : 4;
}

}  // namespace launch
