// The server's own HTML: escaping, the frame of every page (Spanish, a skip
// link, a visible focus) and its style sheet; pages work without JavaScript.
#pragma once

#include <string>
#include <string_view>

namespace server {

[[nodiscard]] std::string Html(std::string_view text);
// A whole page; `body` is HTML already escaped.
[[nodiscard]] std::string Page(std::string_view title, const std::string& body);
// A hidden field with the form's CSRF token.
[[nodiscard]] std::string CsrfField(const std::string& token);

extern const char* const kStyleSheet;
extern const char* const kJoinScript;

}  // namespace server
