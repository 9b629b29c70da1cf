// The text screen: modes, colours, the cursor, printing, and pollKey.
#include <algorithm>

#include "console/console.h"
#include "console/number_format.h"

namespace con {

namespace {

constexpr int kLastRow = 25;

// Foregrounds 16-31 are 0-15 blinking; backgrounds 8-15 show as 0-7.
constexpr int kHighestForeground = 31;
constexpr int kHighestBackground = 15;

constexpr std::uint8_t kDefaultForeground = 7;
constexpr std::uint8_t kDefaultBackground = 0;
constexpr std::uint8_t kDefaultAttribute = 7;  // light grey on black

// The attribute of a mode 0 cell: foreground & 15, background & 7, and the
// blink bit for foregrounds 16-31. Backgrounds 8-15 look like 0-7.
constexpr std::uint8_t attributeOf(std::uint8_t foreground, std::uint8_t background) {
  return static_cast<std::uint8_t>((foreground & 15) | ((background & 7) << 4) |
                                   (foreground >= 16 ? 128 : 0));
}

// The scan codes pollKey hands on as character 0 and the code; every other
// key without a character is dropped.
constexpr bool isReportedScanCode(std::uint8_t code) {
  return code == 3 || code == 15 || (code >= 16 && code <= 25) || (code >= 30 && code <= 38) ||
         (code >= 44 && code <= 50) || (code >= 59 && code <= 68) || code == 71 || code == 72 ||
         code == 73 || code == 75 || code == 77 || (code >= 79 && code <= 83) ||
         (code >= 84 && code <= 140);
}

}  // namespace

// --- Modes and colours --------------------------------------------------------

void Console::setScreenMode(std::int16_t mode, Loc where) {
  beginOperation();
  if (mode != static_cast<int>(ScreenMode::Text) && mode != static_cast<int>(ScreenMode::Raster))
    throw RunTimeError{error::kIllegalFunctionCall, where};
  const auto wanted = static_cast<ScreenMode>(mode);
  if (wanted == screen_.mode) return;  // the screen keeps everything
  if (wanted == ScreenMode::Raster) {
    enterRasterMode();
    modeChanged_ = true;
  } else {
    enterTextMode();
    // Back in the mode the program started in: the ending has nothing to put back.
    modeChanged_ = false;
  }
  changed(ScreenMoment::Drawing);
}

void Console::enterTextMode() {
  screen_.mode = ScreenMode::Text;
  screen_.columns = kTextColumnsMax;
  screen_.cells.fill(TextCell{' ', kDefaultAttribute});
  foreground_ = kDefaultForeground;
  background_ = kDefaultBackground;
  attribute_ = kDefaultAttribute;
  screen_.cursorRow = 1;
  screen_.cursorColumn = 1;
  screen_.cursorShape = CursorShape::Hidden;
}

void Console::restoreTextMode() {
  enterTextMode();
  changed(ScreenMoment::Drawing);
}

void Console::setTextColour(std::int16_t foreground, std::int16_t background, Loc where) {
  beginOperation();
  if (foreground < 0 || foreground > kHighestForeground || background < 0 ||
      background > kHighestBackground) {
    throw RunTimeError{error::kIllegalFunctionCall, where};
  }
  foreground_ = static_cast<std::uint8_t>(foreground);
  background_ = static_cast<std::uint8_t>(background);
  attribute_ = attributeOf(foreground_, background_);
}

void Console::clearScreen() {
  beginOperation();
  if (screen_.mode == ScreenMode::Raster) {
    clearPicture();
  } else {
    screen_.cells.fill(TextCell{' ', attribute_});
  }
  screen_.cursorRow = 1;
  screen_.cursorColumn = 1;
  changed(ScreenMoment::Drawing);
}

void Console::setCursor(std::int16_t row, std::int16_t column, Loc where) {
  beginOperation();
  if (row < 1 || row > kLastRow || column < 1 || column > screen_.columns) {
    throw RunTimeError{error::kIllegalFunctionCall, where};
  }
  screen_.cursorRow = row;
  screen_.cursorColumn = column;
  changed(ScreenMoment::Drawing);
}

// --- Writing characters ------------------------------------------------------

void Console::writeCharacter(std::uint8_t code) {
  if (screen_.cursorColumn > screen_.columns) lineEnd();  // the pending wrap
  if (screen_.mode == ScreenMode::Raster) {
    drawGlyphCell(screen_.cursorRow, screen_.cursorColumn, code);
  } else {
    screen_.cell(screen_.cursorRow, screen_.cursorColumn) = TextCell{code, attribute_};
  }
  // After the last cell of a row the cursor waits at columns + 1: writing
  // never scrolls by itself.
  ++screen_.cursorColumn;
}

void Console::lineEnd() {
  if (screen_.cursorRow >= kTextWindowBottom) {
    scrollTextWindow();
    screen_.cursorRow = kTextWindowBottom;
  } else {
    ++screen_.cursorRow;
  }
  screen_.cursorColumn = 1;
}

void Console::scrollTextWindow() {
  ++scrollCount_;
  if (screen_.mode == ScreenMode::Raster) {
    scrollPictureText();
    return;
  }
  auto rowStart = [this](int row) { return screen_.cells.begin() + (row - 1) * kTextColumnsMax; };
  std::copy(rowStart(2), rowStart(kTextWindowBottom + 1), rowStart(1));
  std::fill(rowStart(kTextWindowBottom), rowStart(kTextWindowBottom + 1),
            TextCell{' ', attribute_});
}

void Console::printItem(std::string_view item) {
  // An item that does not fit in the rest of the row starts on the next one,
  // unless the row is still empty; a longer one then wraps.
  const int room = screen_.columns - screen_.cursorColumn + 1;
  if (static_cast<int>(item.size()) > room && screen_.cursorColumn != 1) lineEnd();
  for (char c : item) writeCharacter(static_cast<std::uint8_t>(c));
}

void Console::printString(std::string_view text) {
  beginOperation();
  printItem(text);
  changed(ScreenMoment::Drawing);
}

void Console::printLine(std::string_view text) {
  beginOperation();
  printItem(text);
  lineEnd();
  changed(ScreenMoment::Drawing);
}

void Console::printNumber(float value) {
  beginOperation();
  printItem(formatNumber(value));
  changed(ScreenMoment::Drawing);
}

void Console::printNumber(std::int32_t value) {
  beginOperation();
  printItem(formatNumber(value));
  changed(ScreenMoment::Drawing);
}

// --- pollKey -------------------------------------------------------------------

std::string Console::pollKey() {
  const std::uint64_t operation = beginOperation();
  while (const std::optional<KeyEntry> entry = keyBuffer_.pop()) {
    if (!isExtendedEntry(*entry)) return std::string(1, static_cast<char>(entry->character));
    if (isReportedScanCode(entry->scanCode)) {
      return std::string{'\0', static_cast<char>(entry->scanCode)};
    }
  }
  // An empty poll right after an empty poll is a wait loop: let the machine
  // rest a moment instead of spinning.
  waitLoops_.emptyPoll(operation);
  return {};
}

}  // namespace con
