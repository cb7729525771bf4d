// The messages' catalogue: the Spanish of po/es.po, turned into a table at
// build time (cmake/PoTable.cmake), and the choice of language.
#include "pc/messages.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "record/fill.h"

namespace pc {
namespace {

struct Translation {
  const char* english;
  const char* spanish;
};

constexpr Translation kSpanish[] = {
#include "messages_es.inc"
};

// -1 before the first look-up, then 0 (English) or 1 (Spanish); the
// speaker's thread may say a message while the program does.
std::atomic<int> spanish = -1;

[[maybe_unused]] const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

[[maybe_unused]] bool IsSpanish(std::string_view language) {
  return language.substr(0, 2) == "es" &&
         (language.size() == 2 || language[2] == '_' || language[2] == '.' || language[2] == '@');
}

bool SpanishFromEnvironment() {
#if defined(__EMSCRIPTEN__)
  return true;
#else
  const char* locale = Variable("LC_ALL");
  if (locale == nullptr) locale = Variable("LC_MESSAGES");
  if (locale == nullptr) locale = Variable("LANG");
  if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0 ||
      std::strncmp(locale, "C.", 2) == 0) {
    return false;
  }
  // LANGUAGE is a list in order of preference: the first language there is
  // a catalogue of (Spanish, or English as the code writes it) decides.
  if (const char* languages = Variable("LANGUAGE")) {
    std::string_view list = languages;
    while (!list.empty()) {
      const std::string_view language = list.substr(0, list.find(':'));
      if (IsSpanish(language)) return true;
      if (language.substr(0, 2) == "en") return false;
      list.remove_prefix(std::min(list.size(), language.size() + 1));
    }
  }
  return IsSpanish(locale);
#endif
}

}  // namespace

void ReadMessageLanguage() { spanish = SpanishFromEnvironment() ? 1 : 0; }

bool MessagesInSpanish() {
  if (spanish < 0) ReadMessageLanguage();
  return spanish == 1;
}

const char* Tr(const char* english) {
  if (!MessagesInSpanish()) return english;
  for (const Translation& t : kSpanish) {
    if (std::strcmp(t.english, english) == 0) return t.spanish;
  }
  return english;
}

std::string Tr(const char* english, std::initializer_list<std::string_view> args) {
  return record::FillArguments(Tr(english), args);
}

}  // namespace pc
