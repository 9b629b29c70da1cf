// inputLine: the prompt, the line editor, and the answer taken from the line.
#include <array>
#include <optional>

#include "console/console.h"
#include "console/scan_codes.h"

namespace con {

namespace {

constexpr std::size_t kLineCapacity = 255;
// Tab stops lie every 8 characters from the start of the line.
constexpr std::size_t kTabWidth = 8;
// While the editor waits for a key it rests this long at a time; a host wakes
// it early when a key arrives.
constexpr std::int64_t kKeyWait_ms = 10;
constexpr std::string_view kRedoFromStart = "Redo from start";

// The keys of the editor that arrive without a character, by scan code.

// The keys of the editor that arrive as control characters.
namespace code {
inline constexpr std::uint8_t kCtrlC = 3;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEscape = 27;
inline constexpr std::uint8_t kFirstPrintable = 32;
}  // namespace code

bool isWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The answer a typed line gives, or nullopt when something is left after it
// (a comma, or text behind a closing quote): then the question is asked again.
std::optional<std::string> answerOf(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  std::string answer;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    const std::size_t end = close == std::string_view::npos ? line.size() : close;
    answer = line.substr(i + 1, end - (i + 1));
    i = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    std::size_t end = line.find(',', i);
    if (end == std::string_view::npos) end = line.size();
    std::size_t last = end;
    while (last > i && line[last - 1] == ' ') --last;
    answer = line.substr(i, last - i);
    i = end;
  }
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i < line.size()) return std::nullopt;
  return answer;
}

}  // namespace

// Edits one line at the text cursor. The line lies on the screen from where
// the cursor stood, wrapping onto the following rows like printed text; the
// rows it covers are remembered one by one, since a scroll moves the rows of
// the text window but never row 25.
class LineEditor {
 public:
  explicit LineEditor(Console& console) : c_(console), width_(console.screen_.columns) {
    line_.reserve(kLineCapacity);
    startColumn_ = c_.screen_.cursorColumn;
    rows_[0] = c_.screen_.cursorRow;
    rowCount_ = 1;
  }
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;
  ~LineEditor() { hideMark(); }

  // Returns the line once Enter was pressed and its line end was done.
  std::string edit() {
    for (;;) {
      placeCursor();
      showMark();
      const KeyEntry key = nextKey();
      hideMark();
      if (Console::isExtendedEntry(key)) {
        editKey(key.scanCode);
      } else if (key.character == code::kEnter) {
        insert_ = false;
        placeCursor();
        c_.lineEnd();
        return line_;
      } else {
        characterKey(key.character);
      }
    }
  }

 private:
  struct Cell {
    int row;
    int column;
  };

  // Waits for the next key; keys typed ahead are taken at once. Each key
  // taken counts as an operation, before it is taken, so that every key that
  // came in while the editor waited is in the buffer behind it.
  KeyEntry nextKey() {
    for (;;) {
      if (!c_.keyBuffer_.empty()) {
        c_.countOperation();
        if (const std::optional<KeyEntry> key = c_.keyBuffer_.pop()) return *key;
      }
      c_.waitLoops_.rest(clocksFromMs(kKeyWait_ms), WaitLoop::Console);
    }
  }

  void characterKey(std::uint8_t character) {
    switch (character) {
      case code::kBackspace:
        if (cursor_ > 0) {
          --cursor_;
          erase(cursor_, 1);
        } else if (!line_.empty()) {
          erase(0, 1);
        }
        return;
      case code::kTab: {
        const std::size_t stop = (cursor_ / kTabWidth + 1) * kTabWidth;
        while (cursor_ < stop && type(' ')) {
        }
        return;
      }
      case code::kEscape:
        insert_ = false;
        cursor_ = 0;
        erase(0, line_.size());
        return;
      case code::kCtrlC:
        cursor_ = line_.size();
        placeCursor();
        c_.stopWithBreak();
      default:
        // Other control keys do nothing in the editor.
        if (character >= code::kFirstPrintable) type(static_cast<char>(character));
        return;
    }
  }

  void editKey(std::uint8_t scanCode) {
    switch (scanCode) {
      case scan::kLeft:
        insert_ = false;
        if (cursor_ > 0) --cursor_;
        return;
      case scan::kRight:
        insert_ = false;
        if (cursor_ < line_.size()) {
          ++cursor_;
        } else {
          append(' ');
        }
        return;
      case scan::kHome:
        insert_ = false;
        cursor_ = 0;
        return;
      case scan::kEnd:
        insert_ = false;
        cursor_ = line_.size();
        return;
      case scan::kCtrlLeft:
        insert_ = false;
        while (cursor_ > 0 && !isWordCharacter(line_[cursor_ - 1])) --cursor_;
        while (cursor_ > 0 && isWordCharacter(line_[cursor_ - 1])) --cursor_;
        return;
      case scan::kCtrlRight:
        insert_ = false;
        while (cursor_ < line_.size() && isWordCharacter(line_[cursor_])) ++cursor_;
        while (cursor_ < line_.size() && !isWordCharacter(line_[cursor_])) ++cursor_;
        return;
      case scan::kCtrlEnd:
        insert_ = false;
        erase(cursor_, line_.size() - cursor_);
        return;
      case scan::kDelete:
        if (cursor_ < line_.size()) erase(cursor_, 1);
        return;
      case scan::kInsert:
        insert_ = !insert_;
        return;
      case scan::kUp:
      case scan::kDown:
      case scan::kCtrlHome:
      case scan::kCtrlPageDown:
        c_.beep();
        return;
      default:
        return;  // function keys, Alt combinations and the rest do nothing here
    }
  }

  // A character typed at the cursor; false (with a beep) when the line is full.
  bool type(char character) {
    if (!insert_ && cursor_ < line_.size()) {
      line_[cursor_] = character;
      drawFrom(cursor_, cursor_ + 1);
      ++cursor_;
      return true;
    }
    if (line_.size() == kLineCapacity) {
      c_.beep();
      return false;
    }
    line_.insert(cursor_, 1, character);
    drawFrom(cursor_, line_.size());
    ++cursor_;
    return true;
  }

  // Right at the end of the line.
  void append(char character) {
    if (line_.size() == kLineCapacity) {
      c_.beep();
      return;
    }
    line_.push_back(character);
    drawFrom(cursor_, line_.size());
    ++cursor_;
  }

  void erase(std::size_t at, std::size_t count) {
    const std::size_t shownEnd = line_.size();
    line_.erase(at, count);
    drawFrom(at, shownEnd);  // the cells the line no longer covers become blanks
  }

  // Writes the line's characters [from, to) to the screen, blanks past its end.
  void drawFrom(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const Cell cell = cellOf(i, true);
      if (cell.row < 1) continue;  // scrolled off the top
      c_.screen_.cursorRow = cell.row;
      c_.screen_.cursorColumn = cell.column;
      c_.writeCharacter(static_cast<std::uint8_t>(i < line_.size() ? line_[i] : ' '));
    }
  }

  // Where character i of the line stands. A character on a row the line does
  // not cover yet gets that row first (by a line end, which may scroll);
  // otherwise a position just past the last covered row is the pending wrap
  // at its end, where the cursor waits after the last cell of a row.
  Cell cellOf(std::size_t i, bool makeRoom) {
    const std::size_t offset = static_cast<std::size_t>(startColumn_ - 1) + i;
    const std::size_t row = offset / static_cast<std::size_t>(width_);
    const int column = static_cast<int>(offset % static_cast<std::size_t>(width_)) + 1;
    if (row < rowCount_) return {rows_[row], column};
    if (!makeRoom) return {rows_[rowCount_ - 1], width_ + 1};
    while (rowCount_ <= row) addRow();
    return {rows_[row], column};
  }

  void addRow() {
    const std::uint64_t scrollsBefore = c_.scrollCount_;
    c_.screen_.cursorRow = rows_[rowCount_ - 1];
    c_.lineEnd();
    if (c_.scrollCount_ != scrollsBefore) {
      for (std::size_t k = 0; k < rowCount_; ++k) {
        if (rows_[k] <= Console::kTextWindowBottom) --rows_[k];
      }
    }
    rows_[rowCount_++] = c_.screen_.cursorRow;
  }

  void placeCursor() {
    const Cell cell = cellOf(cursor_, false);
    c_.screen_.cursorRow = cell.row;
    c_.screen_.cursorColumn = cell.column;
  }

  // The cursor mark: the shape on the screen record for the display, and in
  // mode 7 also drawn into the picture, where it must be taken out again
  // before anything else is drawn.
  void showMark() {
    markShape_ = insert_ ? CursorShape::LowerHalf : CursorShape::Underline;
    c_.screen_.cursorShape = markShape_;
    markRow_ = c_.screen_.cursorRow;
    markColumn_ = c_.screen_.cursorColumn;
    if (c_.screen_.mode == ScreenMode::Raster && markColumn_ <= width_) {
      c_.xorCursorMark(markRow_, markColumn_, markShape_);
      markDrawn_ = true;
    }
  }

  void hideMark() {
    if (markDrawn_) c_.xorCursorMark(markRow_, markColumn_, markShape_);
    markDrawn_ = false;
    c_.screen_.cursorShape = CursorShape::Hidden;
  }

  Console& c_;
  const int width_;
  std::string line_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
  int startColumn_ = 1;
  // The screen rows the line covers, first to last. A line of 255 characters
  // from the end of a row covers at most this many rows of 40 columns.
  std::array<int, 9> rows_{};
  std::size_t rowCount_ = 0;
  bool markDrawn_ = false;
  int markRow_ = 1;
  int markColumn_ = 1;
  CursorShape markShape_ = CursorShape::Hidden;
};

std::string Console::inputLine(std::string_view prompt) {
  beginOperation();
  for (;;) {
    for (char c : prompt) writeCharacter(static_cast<std::uint8_t>(c));
    writeCharacter('?');
    writeCharacter(' ');
    const std::string line = LineEditor(*this).edit();
    if (std::optional<std::string> answer = answerOf(line)) {
      changed(ScreenMoment::Drawing);
      return *answer;
    }
    lineEnd();
    for (char c : kRedoFromStart) writeCharacter(static_cast<std::uint8_t>(c));
    lineEnd();
  }
}

}  // namespace con
