// The programs' own command-line messages in the user's language: English as
// the code writes them, or their Spanish from the catalogue po/es.po (built
// into the program) where the locale asks for Spanish, and always in the web
// page. A message is marked by passing its English to Tr (or TrMark), which
// is also what xgettext looks for (po/README.md says how to add one).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace pc {

// `english` in the language of the messages; itself where the catalogue has
// no translation of it.
const char* Tr(const char* english);
// Tr(english) with each "%s" replaced by the next of `args`, in order.
std::string Tr(const char* english, std::initializer_list<std::string_view> args);

// Marks a message for the catalogue where it is written (a table of texts)
// when Tr translates it elsewhere, where it is shown.
constexpr const char* TrMark(const char* english) { return english; }

// True where the messages are in Spanish: LC_ALL, else LC_MESSAGES, else
// LANG names a Spanish locale (es, es_ES.UTF-8, es_MX...), or, where that
// locale is not C or POSIX, LANGUAGE puts Spanish before English; and always
// in the web page.
bool MessagesInSpanish();

// The language of the messages as the environment gives it, looked up again
// (a program looks it up once, at the first message).
void ReadMessageLanguage();

}  // namespace pc
