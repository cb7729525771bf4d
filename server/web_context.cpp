// Cookies, sessions, CSRF tokens and the plain answers shared by the pages.
#include "server/web_context.h"

#include <ctime>

#include "server/html.h"
#include "server/messages.h"

namespace server {

// Recognises a browser by its cookies and builds the answers that the pages end with. A session
// token is random and goes to the browser as it is, while the storage is handed only its hash, so
// a lookup hashes the cookie's value again. Forms shown before a session use a cookie of their
// own, which is compared with the posted field "csrf". SetCookie, directly or through FormToken
// and StartSession, adds just a header, and SendPage or Redirect then completes the answer.
std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string CookieValue(const httplib::Request& req, const std::string& name) {
  const std::string header = req.get_header_value("Cookie");
  std::size_t start = 0;
  while (start < header.size()) {
    std::size_t end = header.find(';', start);
    if (end == std::string::npos) end = header.size();
    std::string pair = header.substr(start, end - start);
    const std::size_t first = pair.find_first_not_of(' ');
    pair = first == std::string::npos ? "" : pair.substr(first);
    // The '=' must follow the name at once: looking for "ab", the pair "abc=1" is passed over and
    // "ab=1" gives "1".
    if (pair.size() > name.size() && pair.compare(0, name.size(), name) == 0 && pair[name.size()] == '=') {
      return pair.substr(name.size() + 1);
    }
    start = end + 1;
  }
  return {};
}

void SetCookie(const WebContext& web, httplib::Response& res, const std::string& name,
               const std::string& value, std::int64_t maxAge) {
  res.set_header("Set-Cookie", name + "=" + value + "; Path=/; Max-Age=" + std::to_string(maxAge) +
                                   "; HttpOnly; SameSite=Strict" + (web.https ? "; Secure" : ""));
}

std::optional<Session> SessionOf(WebContext& web, const httplib::Request& req, const char* cookie,
                                 const char* kind) {
  const std::string token = CookieValue(req, cookie);
  // A missing or shortened cookie has another length and is turned away before any hashing or
  // lookup.
  if (token.size() != 64) return std::nullopt;
  auto session = web.storage.FindSession(TokenHash(token), Now());
  // A live session of another kind counts as none, so a learner's token put in the teacher's
  // cookie gives no session.
  if (!session || session->kind != kind) return std::nullopt;
  return session;
}

std::string FormToken(const WebContext& web, const httplib::Request& req, httplib::Response& res) {
  std::string token = CookieValue(req, kFormCookie);
  // A token already in the cookie is used again, so that forms open in several tabs keep matching
  // it.
  if (token.size() != 64) {
    token = RandomToken();
    SetCookie(web, res, kFormCookie, token, 24 * 3600);
  }
  return token;
}

bool FormTokenMatches(const httplib::Request& req) {
  return SameSecret(CookieValue(req, kFormCookie), req.get_param_value("csrf"));
}

void StartSession(WebContext& web, httplib::Response& res, const char* cookie, const Session& session,
                  std::int64_t seconds) {
  const std::string token = RandomToken();
  web.storage.CreateSession(TokenHash(token), session, Now() + seconds);
  SetCookie(web, res, cookie, token, seconds);
}

void SendPage(httplib::Response& res, int status, std::string_view title, const std::string& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_header(
      "Content-Security-Policy",
      "default-src 'none'; style-src 'self'; script-src 'self'; img-src 'self'; form-action 'self'; "
      "frame-ancestors 'none'; base-uri 'none'");
  res.set_content(Page(title, body), "text/html; charset=utf-8");
}

void SendMessage(httplib::Response& res, int status, std::string_view message) {
  SendPage(res, status, text::kSiteName,
           std::string("<p class=\"error\" role=\"alert\">") + Html(message) + "</p>\n<p><a href=\"/\">" +
               Html(text::kSiteName) + "</a></p>\n");
}

void Redirect(httplib::Response& res, const std::string& to) {
  // 303 makes the browser fetch the target with GET, so reloading the new page does not post the
  // form again.
  res.status = 303;
  res.set_header("Location", to);
}

}  // namespace server
