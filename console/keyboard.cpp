#include "console/console.h"
#include "console/number_format.h"

namespace con {

bool KeyBuffer::push(KeyEntry) { return false; }
std::optional<KeyEntry> KeyBuffer::pop() { return std::nullopt; }
bool KeyBuffer::empty() const { return true; }
void KeyBuffer::clear() {}
std::optional<KeyEntry> usLayoutEntry(PcKey, std::uint8_t) { return std::nullopt; }
void Keyboard::keyEvent(const PcKeyEvent&) {}
void Keyboard::releaseAll() {}
std::uint8_t Keyboard::shiftByte(PcKey) const { return 0; }

}  // namespace con
