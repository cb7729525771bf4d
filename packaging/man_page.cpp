// Renders a manual page in roff (man macros) from its parts.
#include "packaging/man_page.h"

#include <cctype>

namespace packaging {
namespace {

// Turns the plain-text parts of a ManPage into one roff string, section by section in a fixed
// order. RenderManPage writes the header, name, synopsis, description, options and references
// itself, and leaves the term lists to Items. Descriptive text passes through RoffEscape first;
// macros and font changes are put around it unescaped, since escaping them would print them as
// text.
std::string Upper(std::string_view text) {
  std::string out(text);
  // std::toupper is undefined for negative values, which a plain char may hold, hence the cast.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// "terminal|window" as italic choices separated by upright bars.
std::string ArgumentRoff(std::string_view argument) {
  std::string out;
  std::size_t start = 0;
  // "vga|ega" takes two rounds, cutting at 0 and at 4. The `<=` lets a bar at the very end still
  // yield a last, empty choice.
  while (start <= argument.size()) {
    std::size_t bar = argument.find('|', start);
    std::string_view part = argument.substr(start, bar == std::string_view::npos ? bar : bar - start);
    if (start > 0) out += "|";
    out += "\\fI" + RoffEscape(part) + "\\fR";
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return out;
}

void Items(std::string& out, std::string_view heading, const std::vector<ManItem>& items, bool bold) {
  // An empty list leaves out its heading too.
  if (items.empty()) return;
  out += ".SH " + std::string(heading) + "\n";
  for (const ManItem& item : items) {
    out += ".TP\n" + std::string(bold ? "\\fB" : "\\fI") + RoffEscape(item.first) + "\\fR\n" +
           RoffEscape(item.second) + "\n";
  }
}

}  // namespace

std::string RoffEscape(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    // The zero-width \& keeps the character from being first on its line, so roff prints it
    // instead of reading a request.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    lineStart = c == '\n';
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

std::string RenderManPage(const ManPage& page) {
  std::string out;
  // The empty quoted field is the page's date.
  out += ".TH " + Upper(page.program) + " " + std::to_string(page.section) + " \"\" \"" +
         RoffEscape(page.version) + "\" \"" + (page.section == 6 ? "Games Manual" : "User Commands") + "\"\n";
  out += ".SH NAME\n" + RoffEscape(page.program) + " \\- " + RoffEscape(page.summary) + "\n";
  out += ".SH SYNOPSIS\n.B " + RoffEscape(page.program) + "\n";
  if (!page.options.empty()) out += "[\\fIOPTION\\fR]...\n";
  out += ".SH DESCRIPTION\n";
  for (std::size_t i = 0; i < page.description.size(); ++i) {
    if (i > 0) out += ".PP\n";
    out += RoffEscape(page.description[i]) + "\n";
  }
  Items(out, "KEYS", page.keys, true);
  if (!page.options.empty()) {
    out += ".SH OPTIONS\n";
    for (const ManOption& o : page.options) {
      out += ".TP\n\\fB\\-\\-" + RoffEscape(o.name) + "\\fR";
      if (!o.argument.empty()) out += "=" + ArgumentRoff(o.argument);
      out += "\n" + RoffEscape(o.help) + "\n";
    }
  }
  Items(out, "FILES", page.files, false);
  Items(out, "ENVIRONMENT", page.environment, true);
  Items(out, "EXIT STATUS", page.exitStatus, true);
  if (!page.seeAlso.empty()) {
    out += ".SH SEE ALSO\n";
    for (std::size_t i = 0; i < page.seeAlso.size(); ++i) {
      const std::string& ref = page.seeAlso[i];
      std::size_t paren = ref.find('(');
      // .BR alternates bold and roman: "navhint(1)" is split into a bold "navhint" and a roman
      // "(1)". Without a parenthesis the second part is empty.
      out += ".BR " + RoffEscape(ref.substr(0, paren)) + " " +
             ref.substr(paren == std::string::npos ? ref.size() : paren);
      out += i + 1 < page.seeAlso.size() ? " ,\n" : "\n";
    }
  }
  return out;
}

}  // namespace packaging
