// Unicode for learner names: UTF-8 decoding and encoding, canonical
// composition (NFC) and full case folding, from tables generated from the
// Unicode Character Database and kept in the source tree, so that every
// build and every machine gives one name the same form.
#pragma once

#include <string>
#include <string_view>

namespace record {

// The text's code points, or false when it is not well-formed UTF-8
// (overlong forms, surrogates and code points past U+10FFFF included).
[[nodiscard]] bool DecodeUtf8(std::string_view text, std::u32string& out);
[[nodiscard]] std::string EncodeUtf8(std::u32string_view text);
// Appends one code point in UTF-8 (nothing past U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);

// Canonical decomposition and canonical order (NFD), and canonical
// composition after it (NFC).
[[nodiscard]] std::u32string Nfd(std::u32string_view text);
[[nodiscard]] std::u32string Nfc(std::u32string_view text);

// Full case folding (CaseFolding.txt, statuses C and F).
[[nodiscard]] std::u32string CaseFold(std::u32string_view text);

// The version of the Unicode data the tables were made from.
[[nodiscard]] std::string_view UnicodeVersion();

}  // namespace record
