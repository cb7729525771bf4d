// The frame and style of the server's pages. Colours keep a contrast of at
// least 4.5:1 on their background; every control shows its focus.
#include "server/html.h"

#include "server/messages.h"

namespace server {

// Escapes both kinds of quote too, so the result fits in element text and in quoted attributes.
// Bytes of multi-byte UTF-8 characters match no case and pass unchanged. Text must go through once
// only: a second pass would turn &lt; into &amp;lt;.
std::string Html(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// The title is given as plain text and escaped here, for both the title element and the h1. The
// body goes in as it stands, so whoever builds it must pass each name or other outside text
// through Html first.
std::string Page(std::string_view title, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         Html(title) + " · " + text::kSiteName +
         "</title>\n<link rel=\"stylesheet\" href=\"/static/site.css\">\n</head>\n<body>\n"
         "<a class=\"skip\" href=\"#main\">Ir al contenido</a>\n<main id=\"main\">\n<h1>" +
         Html(title) + "</h1>\n" + body + "</main>\n</body>\n</html>\n";
}

// The token sits in a double-quoted attribute, hence Html. The field has to go inside the form
// element, or the browser does not send it.
std::string CsrfField(const std::string& token) {
  return "<input type=\"hidden\" name=\"csrf\" value=\"" + Html(token) + "\">";
}

// Class names here must match those in the markup, as `skip` does in Page. That link is moved off
// the screen, not hidden with display: none, which would take it out of the tab order and keep it
// from ever getting the focus that shows it. The extern declaration in html.h gives this const
// external linkage.
const char* const kStyleSheet = R"css(
body { font-family: system-ui, sans-serif; font-size: 1.1rem; line-height: 1.5; color: #1a1a1a;
  background: #ffffff; margin: 0 auto; max-width: 70rem; padding: 1rem; }
a { color: #0b4f9c; }
a:focus-visible, button:focus-visible, input:focus-visible, select:focus-visible {
  outline: 3px solid #b3260f; outline-offset: 2px; }
.skip { position: absolute; left: -999px; }
.skip:focus { left: 1rem; top: 1rem; background: #ffffff; padding: .5rem; }
label { display: block; margin-top: .75rem; font-weight: 600; }
input, select, button { font-size: 1.1rem; padding: .45rem .6rem; min-height: 44px; }
button { background: #0b4f9c; color: #ffffff; border: 2px solid #0b4f9c; border-radius: 4px; margin-top: .75rem; }
button.learner { display: block; width: 100%; max-width: 24rem; text-align: left; margin: .4rem 0; }
button.danger { background: #a3190a; border-color: #a3190a; }
.note { background: #fff4d6; border-left: 4px solid #8a5a00; padding: .5rem .75rem; }
.error { background: #fde7e4; border-left: 4px solid #a3190a; padding: .5rem .75rem; }
table { border-collapse: collapse; margin: 1rem 0; }
th, td { border: 1px solid #6b6b6b; padding: .3rem .5rem; text-align: left; }
th { background: #eef2f7; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
.code { font-family: ui-monospace, monospace; font-size: 1.4rem; letter-spacing: .2rem; }
nav a { margin-right: 1rem; }
form.inline { display: inline; }
label.inline-label { display: inline; }
)css";

// The code last typed is kept in the browser, so that a tablet fills it in.
const char* const kJoinScript = R"js(
(function () {
  var input = document.getElementById('code');
  if (!input) return;
  try {
    var kept = localStorage.getItem('grafolin.classCode');
    if (kept && !input.value) input.value = kept;
    input.form.addEventListener('submit', function () {
      localStorage.setItem('grafolin.classCode', input.value.trim().toUpperCase());
    });
  } catch (e) {}
})();
)js";

}  // namespace server
