// Manual pages in roff, written from the same option list that --help
// prints, so that the two never disagree.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace packaging {

struct ManOption {
  std::string name;      // without the leading "--"
  std::string argument;  // the value's form ("FILE", "vga|ega"), empty for a flag
  std::string help;      // one line
};

// A term and its explanation, for FILES, ENVIRONMENT and EXIT STATUS.
using ManItem = std::pair<std::string, std::string>;

struct ManPage {
  std::string program;  // "tutor"
  int section = 1;
  std::string version;                   // "Grafolin 1.0.0", the page footer
  std::string summary;                   // the NAME line after "program - "
  std::vector<std::string> description;  // paragraphs
  std::vector<ManOption> options;
  std::vector<ManItem> keys;
  std::vector<ManItem> files;
  std::vector<ManItem> environment;
  std::vector<ManItem> exitStatus;
  std::vector<std::string> seeAlso;  // "navhint(1)"
};

// Plain text made safe for roff: backslashes, hyphens as minus signs, and a
// "." or "'" at the start of a line, which would start a request.
std::string RoffEscape(std::string_view text);

std::string RenderManPage(const ManPage& page);

}  // namespace packaging
