// The language of the programs' messages, as the environment gives it, and
// the catalogue's Spanish with its places filled.
#include "pc/messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sets the locale variables of one case (nullptr: unset) for the test's
// life, and puts back what the process had.
class Locale {
 public:
  Locale(const char* all, const char* messages, const char* lang, const char* language) {
    Set("LC_ALL", all);
    Set("LC_MESSAGES", messages);
    Set("LANG", lang);
    Set("LANGUAGE", language);
    pc::ReadMessageLanguage();
  }
  ~Locale() {
    for (const auto& [name, value] : saved_) {
      if (value.has_value) {
        ::setenv(name, value.text.c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
    pc::ReadMessageLanguage();
  }

 private:
  struct Value {
    bool has_value;
    std::string text;
  };
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, Value{old != nullptr, old != nullptr ? old : ""});
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::vector<std::pair<const char*, Value>> saved_;
};

TEST(Messages, TheLocaleDecidesTheLanguage) {
  const struct Case {
    const char *all, *messages, *lang, *language;
    bool spanish;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "es_ES.UTF-8", nullptr, true},
      {nullptr, nullptr, "es", nullptr, true},
      {nullptr, nullptr, "es_MX", nullptr, true},
      {nullptr, nullptr, "en_GB.UTF-8", nullptr, false},
      {nullptr, nullptr, "est_EE.UTF-8", nullptr, false},  // not Spanish, though it starts "es"
      {nullptr, nullptr, "C.UTF-8", nullptr, false},
      {"C", nullptr, "es_ES.UTF-8", nullptr, false},  // LC_ALL wins over LANG
      {nullptr, "C", "es_ES.UTF-8", nullptr, false},  // and so does LC_MESSAGES
      {nullptr, "es_AR.UTF-8", "en_US.UTF-8", nullptr, true},
      {"es_ES.UTF-8", "en_US.UTF-8", nullptr, nullptr, true},
      {nullptr, nullptr, "en_US.UTF-8", "es:en", true},     // LANGUAGE, where the locale is not C
      {nullptr, nullptr, "en_US.UTF-8", "fr:es:en", true},  // no French catalogue: Spanish next
      {nullptr, nullptr, "es_ES.UTF-8", "en:es", false},
      {nullptr, nullptr, "es_ES.UTF-8", "fr", true},  // nothing of the list: the locale
      {nullptr, nullptr, "C", "es", false},           // LANGUAGE has no say in the C locale
      {"", nullptr, "es_ES.UTF-8", nullptr, true},    // an empty variable counts as unset
  };
  for (const Case& c : cases) {
    Locale locale(c.all, c.messages, c.lang, c.language);
    EXPECT_EQ(pc::MessagesInSpanish(), c.spanish)
        << "LC_ALL=" << (c.all ? c.all : "-") << " LC_MESSAGES=" << (c.messages ? c.messages : "-")
        << " LANG=" << (c.lang ? c.lang : "-") << " LANGUAGE=" << (c.language ? c.language : "-");
  }
}

TEST(Messages, SpanishComesFromTheCatalogueWithItsPlacesFilled) {
  {
    Locale locale(nullptr, nullptr, "es_ES.UTF-8", nullptr);
    EXPECT_EQ(pc::Tr("unknown option '--%s'", {"bogus"}), "opción desconocida «--bogus»");
    EXPECT_EQ(pc::Tr("option '--%s' takes %s, not '%s'", {"adapter", "vga|ega|cga|herc", "x"}),
              "la opción «--adapter» admite vga|ega|cga|herc, no «x»");
    EXPECT_STREQ(pc::Tr("show this help and exit"), "mostrar esta ayuda y salir");
    // A message the catalogue lacks stays as the code writes it.
    EXPECT_STREQ(pc::Tr("no such message"), "no such message");
    // A place with no argument left is dropped, an argument with no place too.
    EXPECT_EQ(pc::Tr("%s and %s", {"a"}), "a and ");
    EXPECT_EQ(pc::Tr("only %s", {"a", "b"}), "only a");
  }
  Locale locale(nullptr, nullptr, "en_US.UTF-8", nullptr);
  EXPECT_EQ(pc::Tr("unknown option '--%s'", {"bogus"}), "unknown option '--bogus'");
}

}  // namespace
