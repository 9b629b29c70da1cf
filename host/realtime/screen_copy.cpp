/*
 * Copies and compares only the picture data that the screen's mode uses, with the cursor and the
 * ended mark.
 */
#include "host/realtime/screen_copy.h"

namespace realtime {

void copyScreen(const con::Screen& from, con::Screen& to) {
  to.mode = from.mode;
  to.columns = from.columns;
  if (from.mode == con::ScreenMode::Raster)
    to.pixels = from.pixels;
  else
    to.cells = from.cells;
  to.cursorRow = from.cursorRow;
  to.cursorColumn = from.cursorColumn;
  to.cursorShape = from.cursorShape;
  to.programEnded = from.programEnded;
}

bool sameScreen(const con::Screen& a, const con::Screen& b) {
  if (a.mode != b.mode || a.columns != b.columns || a.cursorRow != b.cursorRow ||
      a.cursorColumn != b.cursorColumn || a.cursorShape != b.cursorShape ||
      a.programEnded != b.programEnded)
    return false;
  // The modes are equal here, so one test serves both screens; the other mode's data may be left
  // over, as copyScreen does not touch it.
  return a.mode == con::ScreenMode::Raster ? a.pixels == b.pixels : a.cells == b.cells;
}

}  // namespace realtime
