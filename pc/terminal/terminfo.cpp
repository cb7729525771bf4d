// Reading a terminal's description from terminfo (see terminfo.h). The
// ncurses headers come last: they define macros named like capabilities.
#include "pc/terminal/terminfo.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "pc/dynamic_library.h"

// For the declarations only: libtinfo is opened while a description is read.
#include <curses.h>
#include <term.h>

namespace pc::terminal {
namespace {

// libtinfo, open only while a description is read: its strings are copied
// out and the library let go, so it is not resident while the tutor runs.
// clang-format off
#define GRAFOLIN_TINFO_FUNCTIONS(X) \
  X(setupTerm, setupterm) \
  X(setCurTerm, set_curterm) \
  X(delCurTerm, del_curterm) \
  X(getString, tigetstr) \
  X(getFlag, tigetflag) \
  X(getNumber, tigetnum) \
  X(format, tiparm)
// clang-format on

struct TinfoLibrary : LibraryBinding {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the names are declared, not used
#define GRAFOLIN_TINFO_FIELD(field, symbol) decltype(&symbol) field = nullptr;
  GRAFOLIN_TINFO_FUNCTIONS(GRAFOLIN_TINFO_FIELD)
#undef GRAFOLIN_TINFO_FIELD

  bool Load() {
    ok = library.OpenUnlessNamed("GRAFOLIN_TINFO_LIBRARY",
                                 {"libtinfo.so.6", "libncursesw.so.6", "libncurses.so.6", "libtinfo.so.5"});
#define GRAFOLIN_TINFO_BIND(field, symbol) Need(field, #symbol, "libtinfo is too old");
    GRAFOLIN_TINFO_FUNCTIONS(GRAFOLIN_TINFO_BIND)
#undef GRAFOLIN_TINFO_BIND
    return ok;
  }
};

// The library while ReadTerminalDescription reads an entry.
const TinfoLibrary* tinfo = nullptr;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build keeps the library loaded: once its code is unmapped,
// the leak checker would report as lost what libtinfo keeps for itself.
std::vector<std::unique_ptr<TinfoLibrary>>& KeptLibraries() {
  static auto* const kept = new std::vector<std::unique_ptr<TinfoLibrary>>;
  return *kept;
}
#endif

// A string capability, or nullptr when the entry lacks it.
const char* RawString(const char* name) {
  char* value = tinfo->getString(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

std::string StringCap(const char* name) {
  const char* value = RawString(name);
  return value == nullptr ? std::string() : WithoutPadding(value);
}

bool Flag(const char* name) { return tinfo->getFlag(name) > 0; }

// A parameterized string with its arguments, or "" when it cannot be formatted.
std::string Formatted(const char* format, int first, int second = 0) {
  if (format == nullptr) return {};
  const char* text = tinfo->format(format, first, second);
  return text == nullptr ? std::string() : WithoutPadding(text);
}

ColourDepth DepthOf(const char* colorTerm) {
  bool envTrue = colorTerm != nullptr &&
                 (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0);
  // RGB is a flag, a number or a string, depending on the entry; Tc is tmux's flag.
  bool rgb = Flag("RGB") || tinfo->getNumber("RGB") > 0 || RawString("RGB") != nullptr || Flag("Tc");
  int colours = tinfo->getNumber("colors");
  if (envTrue || rgb || colours >= (1 << 24)) return ColourDepth::kTrueColour;
  if (colours >= 256) return ColourDepth::k256;
  if (colours >= 16) return ColourDepth::kSixteen;
  if (colours >= 8) return ColourDepth::kEight;
  // No colours declared (vt220 and its kin): what emulates them today shows
  // the 16 standard colours, and the tutor cannot do without colour.
  return ColourDepth::kSixteen;
}

void ReadStrings(const std::string& type, const char* colorTerm, TerminalDescription& d) {
  TerminalStrings& s = d.strings;
  s.colours = DepthOf(colorTerm);
  auto orFixed = [](std::string value, std::string& slot) {
    if (!value.empty()) slot = std::move(value);
  };
  orFixed(StringCap("clear"), s.clearScreen);
  orFixed(StringCap("sgr0"), s.resetColours);
  orFixed(StringCap("rmam"), s.wrapOff);
  orFixed(StringCap("smam"), s.wrapOn);
  s.keypadOn = StringCap("smkx");
  s.keypadOff = StringCap("rmkx");
  if (Flag("bce")) s.eraseLine = StringCap("el");

  std::string hidden = StringCap("civis");
  std::string normal = StringCap("cnorm");
  if (!hidden.empty()) s.hiddenCursor = hidden;
  if (normal.empty()) normal = "\x1b[?25h";
  if (const char* shape = RawString("Ss")) {
    // The shape after cnorm, which may reset xterm's cursor blinking.
    s.blockCursor = normal + Formatted(shape, 1);
    s.underlineCursor = normal + Formatted(shape, 3);
    std::string reset = StringCap("Se");
    s.ownCursor = (reset.empty() ? Formatted(shape, 0) : reset) + normal;
  } else if (type.rfind("linux", 0) == 0) {
    // The Linux console takes no DECSCUSR (it would print the "q"); its
    // normal cursor is an underline and cvvis the large one.
    std::string visible = StringCap("cvvis");
    s.blockCursor = visible.empty() ? normal : visible;
    s.underlineCursor = normal;
    s.ownCursor = normal;
  } else {
    s.blockCursor = normal + "\x1b[1 q";
    s.underlineCursor = normal + "\x1b[3 q";
    s.ownCursor = "\x1b[0 q" + normal;
  }

  const char* cup = RawString("cup");
  d.addressable = cup != nullptr;
  // The ANSI move is what MoveTo writes when it has no moves of its own;
  // any other is made for every cell now, while the entry is current.
  if (cup != nullptr && WithoutPadding(cup) != "\x1b[%i%p1%d;%p2%dH") {
    s.moves.reserve(static_cast<std::size_t>(kColumns * kRows));
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) s.moves.push_back(Formatted(cup, row, column));
    }
  }
  d.keys = MakeKeyTable([](const char* name) { return RawString(name); });
}

}  // namespace

std::string WithoutPadding(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      std::size_t close = text.find('>', i + 2);
      bool padding = close != std::string_view::npos;
      for (std::size_t k = i + 2; padding && k < close; ++k) {
        char c = text[k];
        padding = (c >= '0' && c <= '9') || c == '.' || c == '*' || c == '/';
      }
      if (padding) {
        i = close;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

TerminalDescription ReadTerminalDescription(const char* type, const char* colorTerm) {
  TerminalDescription d;
  if (type == nullptr) type = std::getenv("TERM");
  d.type = type == nullptr ? "" : type;
  bool envTrue = colorTerm != nullptr &&
                 (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0);
  d.strings.colours = envTrue ? ColourDepth::kTrueColour : ColourDepth::kSixteen;
  if (d.type.empty()) return d;

  // Without the library no entry can be read: the type counts as unknown.
  auto owned = std::make_unique<TinfoLibrary>();
  TinfoLibrary& library = *owned;
  if (!library.Load()) return d;
  tinfo = &library;
  // setupterm makes the entry current; whatever was current before (where
  // something else in the process uses the library) is put back and ours
  // freed once its strings are copied.
  TERMINAL* previous = library.setCurTerm(nullptr);
  int status = 0;
  if (library.setupTerm(d.type.c_str(), STDOUT_FILENO, &status) != OK || status != 1) {
    library.setCurTerm(previous);
    tinfo = nullptr;
#if defined(__SANITIZE_ADDRESS__)
    KeptLibraries().push_back(std::move(owned));
#endif
    return d;
  }
  d.known = true;
  ReadStrings(d.type, colorTerm, d);
  library.delCurTerm(library.setCurTerm(previous));
  tinfo = nullptr;
#if defined(__SANITIZE_ADDRESS__)
  KeptLibraries().push_back(std::move(owned));
#endif
  return d;
}

}  // namespace pc::terminal
