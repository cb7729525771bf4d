// The machine layer's command-line options: one table, read by the parser,
// by --help and by the man pages.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "pc/frontends.h"

namespace pc {

struct OptionSpec {
  std::string_view name;      // without the leading "--"
  std::string_view argument;  // the value's form, empty for a flag
  std::string_view help;      // one line
  bool course = false;        // an option of the course, not of the machine
};

std::span<const OptionSpec> OptionTable();

// The text --help prints.
std::string HelpText(std::string_view program);

struct ParsedOptions {
  Options options;  // display left empty unless --display was given
  bool help = false;
  bool version = false;
  std::string error;  // non-empty: a bad option, said in one line
};

ParsedOptions ParseOptions(int argc, char** argv, std::string_view program);

// "HH:MM:SS.hh", "HH:MM:SS" or "HH:MM"; false when it is not a time of day.
bool ParseTimeOfDay(std::string_view text, TimeOfDay& out);

}  // namespace pc
