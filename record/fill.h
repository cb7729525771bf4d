// A message with each "%s" replaced by the next of its arguments: the form
// of the programs' messages (pc::Tr) and of the record library's own (the
// faults of a learner's name), which translate the text first.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace record {

// A message made from its English text and the arguments of its "%s"
// places; the machine layer's pc::Tr gives it in the user's language.
using SayMessage = std::string (*)(const char* english, std::initializer_list<std::string_view> args);

// Marks a message for the programs' catalogue (po/es.po), as pc::TrMark does.
constexpr const char* TrMark(const char* english) { return english; }

// `text` with each "%s" replaced by the next of `args` (by nothing once they
// run out).
inline std::string FillArguments(std::string_view text, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
      if (arg != args.end()) out += *arg++;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace record
