// What the request handlers share: the storage, the folders served, the rate
// limits, and the cookie, session and CSRF helpers.
#pragma once

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "server/security.h"
#include "server/storage.h"

namespace server {

inline constexpr const char* kLearnerCookie = "grafolin_learner";
inline constexpr const char* kTeacherCookie = "grafolin_teacher";
inline constexpr const char* kFormCookie = "grafolin_form";
inline constexpr std::int64_t kLearnerSessionSeconds = 180LL * 24 * 3600;  // a school year on one tablet
inline constexpr std::int64_t kTeacherSessionSeconds = 12LL * 3600;

struct WebContext {
  explicit WebContext(Storage& s) : storage(s) {}
  Storage& storage;
  bool https = false;
  std::filesystem::path webRoot;     // canonical; empty when there are no web files
  std::filesystem::path coursesDir;  // holds course/ and course2/
  RateLimit loginByAddress{20, std::chrono::minutes(15)};
  RateLimit loginByAccount{10, std::chrono::minutes(15)};
  RateLimit joinByAddress{30, std::chrono::minutes(10)};
  std::string unknownAccountHash;  // checked against when no account matches, to take the same time
};

[[nodiscard]] std::int64_t Now();
[[nodiscard]] std::string CookieValue(const httplib::Request& req, const std::string& name);
void SetCookie(const WebContext& web, httplib::Response& res, const std::string& name,
               const std::string& value, std::int64_t maxAge);
// The session of the cookie `cookie` when it is of `kind`.
[[nodiscard]] std::optional<Session> SessionOf(WebContext& web, const httplib::Request& req,
                                               const char* cookie, const char* kind);
// The token of a form shown before any session (double submit: the same
// random value in a cookie and in the form); set in the cookie when new.
[[nodiscard]] std::string FormToken(const WebContext& web, const httplib::Request& req,
                                    httplib::Response& res);
[[nodiscard]] bool FormTokenMatches(const httplib::Request& req);
// Starts a session and sets its cookie.
void StartSession(WebContext& web, httplib::Response& res, const char* cookie, const Session& session,
                  std::int64_t seconds);

void SendPage(httplib::Response& res, int status, std::string_view title, const std::string& body);
void SendMessage(httplib::Response& res, int status, std::string_view message);
void Redirect(httplib::Response& res, const std::string& to);

void AddTeacherPages(httplib::Server& http, WebContext& web);

}  // namespace server
