#include "console/console.h"
#include "console/number_format.h"

namespace con {

std::string_view errorMessage(std::int16_t) { return "Unprintable error"; }
EndKind Console::run(const std::function<void(Console&)>& program) {
  try {
    program(*this);
  } catch (const ProgramEnd&) {
  } catch (const RunTimeError&) {
  } catch (const BreakStop&) {
  } catch (const HostStop&) {
  }
  host_.programEnding(screen_);
  return EndKind::Program;
}
void Console::stopWithError(std::int16_t number, Loc where) { throw RunTimeError{number, where}; }
void Console::stopWithBreak() { throw BreakStop{}; }
void Console::endProgram() { throw ProgramEnd{}; }

}  // namespace con
