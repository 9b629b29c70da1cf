#include "console/console.h"
#include "console/number_format.h"

namespace con {

void Console::plot(std::int16_t, std::int16_t, std::int16_t, Loc) { beginOperation(); }
void Console::plotForeground(std::int16_t, std::int16_t, Loc) { beginOperation(); }
void Console::drawLine(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, Loc) { beginOperation(); }
void Console::drawBox(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, Loc) { beginOperation(); }
void Console::drawCircle(std::int16_t, std::int16_t, float, std::int16_t, Loc) { beginOperation(); }
void Console::floodFill(std::int16_t, std::int16_t, std::int16_t, std::int16_t, Loc) { beginOperation(); }
void Console::captureBlock(std::int16_t, std::int16_t, std::int16_t, std::int16_t, ImageBlock&, Loc) { beginOperation(); }
void Console::putBlock(std::int16_t, std::int16_t, const ImageBlock&, Loc) { beginOperation(); }
void Console::enterRasterMode() {}
void Console::clearPicture() {}
void Console::drawGlyphCell(int, int, std::uint8_t) {}
void Console::scrollPictureText() {}
void Console::xorCursorMark(int, int, CursorShape) {}

}  // namespace con
