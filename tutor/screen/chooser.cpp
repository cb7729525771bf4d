// The option chooser over the program-wide OptionSlots. A slot is a place
// prefix (two-digit column, two-digit row) and a label; the label's second
// character, as stored, is the option's hot key.
#include "tutor/screen/chooser.h"

#include <string>

#include "pc/pc.h"
#include "tutor/program_state.h"
#include "tutor/screen/screen.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

namespace {

constexpr int kSlotCount = 60;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kTab = 9;

Text TwoDigits(int n) {
  Text digits = IntToText(static_cast<std::int16_t>(n));
  return n >= 0 && n < 10 ? Text("0") + digits : digits;
}

struct Option {
  int column = 0;
  int row = 0;
  Text label;
  int hotKey = -1;  // -1: a label shorter than two characters has none
};

Option ReadSlot(int slot) {
  const BoundedText<40>& stored = Program().optionSlots[static_cast<std::size_t>(slot)];
  const std::string_view v = stored.View();
  Option option;
  option.column = TextToInt(Text(v.substr(0, 2)));
  option.row = TextToInt(Text(v.substr(std::min<std::size_t>(2, v.size()), 2)));
  option.label = Text(v.size() > 4 ? v.substr(4) : std::string_view());
  if (option.label.Length() >= 2) option.hotKey = option.label[1];
  return option;
}

bool OnScreen(const Option& option) {
  return option.column >= 1 && option.column <= pc::kColumns && option.row >= 1 && option.row <= pc::kRows;
}

// An option whose place is off the screen is not drawn (it can still be
// chosen), rather than written wherever the cursor happens to stand.
void DrawOption(const Option& option) {
  if (OnScreen(option)) WriteAt(option.column, option.row, option.label);
}

}  // namespace

void SetOptionSlot(int slot, int column, int row, const Text& label) {
  SetOptionSlot(slot, TwoDigits(column) + TwoDigits(row) + label);
}

void SetOptionSlot(int slot, const Text& stored) {
  if (slot < 1 || slot > kSlotCount) return;
  Program().optionSlots[static_cast<std::size_t>(slot)] = BoundedText<40>(stored);
}

std::uint8_t ChooseOption(std::uint8_t first, std::uint8_t last, std::uint8_t start, bool blinking) {
  SetCursorShape(9, 8);
  // Only slots 1 to 60 exist; with none left to offer there is nothing to choose.
  const int low = std::max<int>(first, 1);
  const int high = std::min<int>(last, kSlotCount);
  if (low > high) {
    SetCursorShape(7, 8);
    return 0;
  }
  int selected = start;
  if (selected > high) selected = high;
  if (selected < low) selected = low;

  Option options[kSlotCount + 1];
  PaperScheme(2);
  for (int slot = low; slot <= high; ++slot) {
    options[slot] = ReadSlot(slot);
    DrawOption(options[slot]);
  }
  const auto selectionColours = [blinking] {
    if (blinking) {
      BlinkScheme(1);
    } else {
      MarkScheme(1);
    }
  };
  const auto markSelected = [&] {
    selectionColours();
    DrawOption(options[selected]);
    if (OnScreen(options[selected])) pc::GotoXY(options[selected].column, options[selected].row);
  };
  markSelected();

  Key key;
  for (;;) {
    key = ReadFullKey();
    if (key.extended || key.code == kTab) {
      PaperScheme(2);
      DrawOption(options[selected]);
      if (key.extended) {
        switch (key.code) {
          case pc::scan::Down:
          case pc::scan::Right: ++selected; break;
          case pc::scan::Up:
          case pc::scan::Left: --selected; break;
          case pc::scan::PgDn: selected = high; break;
          case pc::scan::PgUp: selected = low; break;
          default: break;
        }
        if (selected > high) selected = low;
        if (selected < low) selected = high;
      }
      markSelected();
      continue;
    }
    if (key.code == kEnter || key.code == kEsc) break;
    // The key is upper-cased, the stored hot key is not: a small letter
    // there never matches.
    const int wanted = PlainUpper(key.code);
    for (int slot = low; slot <= high; ++slot) {
      if (options[slot].hotKey == wanted) {
        PaperScheme(2);
        DrawOption(options[selected]);
        selected = slot;
        markSelected();
        break;
      }
    }
  }
  SetCursorShape(7, 8);
  return key.code == kEsc ? 0 : static_cast<std::uint8_t>(selected);
}

}  // namespace tutor
