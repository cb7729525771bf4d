// The help-file viewer: a help text paged in a double frame over the current
// screen. Lines end at CR (an LF after it is skipped), byte 26 ends the file,
// and "#" with two digits stands for the character of that code.
#include "tutor/screen/help.h"

#include <algorithm>
#include <vector>

#include "pc/pc.h"
#include "tutor/screen/dialog.h"
#include "tutor/screen/screen.h"
#include "tutor/screen/start.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

namespace {

constexpr std::size_t kMaxLines = 100;
constexpr std::size_t kMaxLineLength = 80;
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;
constexpr std::uint8_t kEndOfFile = 26;
constexpr std::uint8_t kEsc = 27;

using HelpLine = BoundedText<kMaxLineLength>;

// Resolves the escapes from the left until no "#" is left; a character made
// by an escape is looked at again. Every step shortens the line, so it ends.
HelpLine ResolveEscapes(HelpLine line) {
  for (;;) {
    const std::string_view v = line.View();
    const std::size_t hash = v.find('#');
    if (hash == std::string_view::npos) return line;
    HelpLine next(v.substr(0, hash));
    if (hash + 2 < v.size()) {
      // Two characters that spell no number give the character 0.
      next += static_cast<std::uint8_t>(TextToInt(Text(v.substr(hash + 1, 2))) & 0xFF);
      next += v.substr(hash + 3);
    }
    line = next;
  }
}

std::vector<HelpLine> ReadHelpLines(const Text& fileName) {
  std::vector<std::uint8_t> bytes;
  std::vector<HelpLine> lines;
  if (pc::ReadWholeFile(fileName.View(), bytes) != pc::kOk) return lines;
  const std::size_t end =
      static_cast<std::size_t>(std::find(bytes.begin(), bytes.end(), kEndOfFile) - bytes.begin());
  std::size_t pos = 0;
  while (pos < end && lines.size() < kMaxLines) {
    HelpLine line;
    for (; pos < end && bytes[pos] != kCr; ++pos) {
      if (line.Length() < kMaxLineLength) line += bytes[pos];
    }
    if (pos < end) ++pos;                       // the CR
    if (pos < end && bytes[pos] == kLf) ++pos;  // and the LF after it
    lines.push_back(ResolveEscapes(line));
  }
  return lines;
}

}  // namespace

void ShowHelpFile(const Text& fileName, int left, int top, int right, int bottom) {
  if (!CheckFile(fileName, "Archivo ")) return;
  ScreenImage saved;
  SaveScreen(saved);
  const std::vector<HelpLine> lines = ReadHelpLines(fileName);
  const int count = static_cast<int>(lines.size());
  const int height = bottom - top - 1;
  const int width = right - left - 3;

  MarkScheme(1);
  DrawFrame(left, top, right, bottom, true);
  WriteAt(left + (right - left - 26) / 2, bottom, Cp("╣Use PgUp, PgDn,↑,↓ y <Esc>╠"));
  DropShadow(left, top, right, bottom);

  int topLine = 1;
  for (;;) {
    MarkScheme(2);
    pc::ClearRect(left + 1, top + 1, right - 1, bottom - 1);
    for (int i = 1; i <= height; ++i) {
      const int index = topLine + i - 1;
      const int column = left + 2;
      const int row = top + i;
      if (index > count || row < 1 || row > pc::kRows || column < 1 || column > pc::kColumns) {
        continue;
      }
      Text shown(lines[static_cast<std::size_t>(index - 1)]);
      shown.Truncate(static_cast<std::size_t>(std::max(width, 0)));
      WriteAt(column, row, shown);
    }
    const Key key = ReadFullKey();
    if (!key.extended && key.code == kEsc) break;
    if (!key.extended) continue;
    if (key.code == pc::scan::Up || key.code == pc::scan::PgUp) {
      topLine = std::max(topLine - height, 1);
    } else if (key.code == pc::scan::Down || key.code == pc::scan::PgDn) {
      topLine += height;
      if (topLine + height - 1 > count) topLine = count - height + 1;
      topLine = std::max(topLine, 1);
    }
  }
  SetCursorShape(7, 8);
  RestoreScreen(saved);
}

}  // namespace tutor
