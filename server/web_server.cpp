// Serving: start-up (addresses, TLS, limits, the log line a request, the end
// on SIGTERM), the web files under /app/, the learner's way in and the JSON
// API of the page's class mode.
#include "server/web_server.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <malloc.h>
#include <net/if.h>
#include <signal.h>
#include <sys/socket.h>

#include <ctime>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "server/base64.h"
#include "server/html.h"
#include "server/messages.h"
#include "server/record_bridge.h"
#include "server/web_context.h"

namespace server {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs the HTTP server from the listen address to an orderly stop, and answers the learner, static
// and API requests. Serve blocks the stop signals before it starts a thread, then builds one
// WebContext that the handlers hold by reference, so it has to outlive the server. A learner gives
// the class code, picks a name and gets a session cookie; the API handlers turn that cookie into a
// learner through LearnerOf before they touch a record. The port is bound before requests are
// served, so that the real number can be printed first.
constexpr std::size_t kBodyLimit = 2 << 20;  // a year of a learner's record fits many times over
// The 413 answer in PostEvents spells this number out, so the two have to change together.
constexpr std::size_t kEventsLimit = 100;
constexpr std::size_t kSavedLimit = 4096;  // Paused.Dat is one byte; room for a course's larger one
// Bounds a grade line before it is parsed. A full batch of 100 such lines holds 409,600 bytes of
// text, well within the 2,097,152 of kBodyLimit.
constexpr std::size_t kLineLimit = 4096;

std::string ContentType(const fs::path& path) {
  static const std::pair<const char*, const char*> kTypes[] = {{".html", "text/html; charset=utf-8"},
                                                               {".js", "text/javascript; charset=utf-8"},
                                                               {".mjs", "text/javascript; charset=utf-8"},
                                                               {".wasm", "application/wasm"},
                                                               {".css", "text/css; charset=utf-8"},
                                                               {".json", "application/json"},
                                                               {".png", "image/png"},
                                                               {".svg", "image/svg+xml"},
                                                               {".ico", "image/x-icon"},
                                                               {".txt", "text/plain; charset=utf-8"},
                                                               {".woff2", "font/woff2"}};
  // The comparison is case-sensitive and a suffix without a row gets the generic type. Serve sends
  // nosniff with the answers, so the browser will not guess better: a new kind of web file needs a
  // row above.
  const std::string ext = path.extension().string();
  for (const auto& [suffix, type] : kTypes) {
    if (ext == suffix) return type;
  }
  return "application/octet-stream";
}

// A file of the web folder for a path under /app/, or empty. httplib has
// decoded %-escapes already; a segment that is empty, "." or "..", that
// starts with a dot or holds a backslash or NUL is refused, and what remains
// must resolve (links too) inside the folder.
fs::path WebFile(const fs::path& root, const std::string& rest) {
  // An empty root means that no web folder was found; joined with a path it would point into the
  // working directory.
  if (root.empty()) return {};
  std::string relative = rest.empty() ? "index.html" : rest;
  // "help/" becomes "help/index.html". A folder asked for without the slash is no regular file and
  // is refused further down.
  if (relative.back() == '/') relative += "index.html";
  std::size_t start = 0;
  // Takes one segment a turn: "js/app.js" gives "js" and "app.js", while "js//app.js" gives an
  // empty second one and is refused.
  while (start <= relative.size()) {
    const std::size_t slash = relative.find('/', start);
    const std::string segment =
        relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // The length 2 is given because a plain literal would end at its NUL, and only the backslash
    // would be searched for.
    if (segment.empty() || segment[0] == '.' ||
        segment.find_first_of(std::string("\\\0", 2)) != std::string::npos) {
      return {};
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::error_code error;
  // canonical follows links and fails on a path that does not exist, so the error also covers a
  // missing file.
  const fs::path file = fs::canonical(root / relative, error);
  if (error || !fs::is_regular_file(file, error)) return {};
  // Compares whole path components, not text: with the root "/srv/web", the file "/srv/web2/a"
  // differs at "web2" although its text begins the same. This needs a canonical root, which
  // FirstFolder provides.
  const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  return rootEnd == root.end() ? file : fs::path();
}

bool ReadWholeFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  // An empty file still counts as read: inserting no characters marks bytes as failed, not in, and
  // only in is asked at the end.
  bytes << in.rdbuf();
  out = bytes.str();
  return !in.bad();
}

void SendJson(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  // With the replace handler, invalid UTF-8 in a string is sent as replacement characters; the
  // default handler would throw.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void JoinPage(WebContext& web, const httplib::Request& req, httplib::Response& res) {
  const std::string code = TypedJoinCode(req.get_param_value("code"));
  const std::string address = req.remote_addr;
  // The limit is asked before the code is looked up. Only an unknown code is reported as a
  // failure, so tablets behind one address add none by typing the right code.
  if (!web.joinByAddress.Allowed(address)) return SendMessage(res, 429, text::kTooMany);
  // An empty code or one longer than 12 characters, the maxlength of the input on the start page,
  // never reaches the storage but still counts as a failure.
  const auto schoolClass =
      code.empty() || code.size() > 12 ? std::nullopt : web.storage.FindClassByCode(code);
  if (!schoolClass) {
    web.joinByAddress.Failed(address);
    return SendPage(res, 404, text::kJoinTitle,
                    "<p class=\"error\" role=\"alert\">" + Html(text::kUnknownCode) +
                        "</p>\n<p><a href=\"/\">" + Html(text::kOtherCode) + "</a></p>\n");
  }
  // Runs before the page is sent because it may add the cookie header. All the forms of the roster
  // carry this one token.
  const std::string token = FormToken(web, req, res);
  std::string body = "<p>" + Html(text::kPickName) + "</p>\n";
  const auto roster = web.storage.Roster(schoolClass->id);
  if (roster.empty()) body += "<p>" + Html(text::kEmptyRoster) + "</p>\n";
  // Each name is a small form of its own, so one press posts the code, the learner's id and the
  // token without a script.
  for (const Learner& learner : roster) {
    body += "<form method=\"post\" action=\"/learner/login\">" + CsrfField(token) +
            "<input type=\"hidden\" name=\"code\" value=\"" + Html(code) +
            "\"><input type=\"hidden\" name=\"learner\" value=\"" + std::to_string(learner.id) +
            "\"><button class=\"learner\" type=\"submit\">" + Html(learner.name) + "</button></form>\n";
  }
  body += "<p><a href=\"/\">" + Html(text::kOtherCode) + "</a></p>\n";
  SendPage(res, 200, schoolClass->name, body);
}

void LearnerLogin(WebContext& web, const httplib::Request& req, httplib::Response& res) {
  if (!FormTokenMatches(req)) return SendMessage(res, 403, text::kFormExpired);
  const auto schoolClass = web.storage.FindClassByCode(TypedJoinCode(req.get_param_value("code")));
  std::int64_t id = 0;
  try {
    // stoll throws on text without a leading number and on one out of range. Both end as 0, which,
    // like a negative id, is not looked up.
    id = std::stoll(req.get_param_value("learner"));
  } catch (const std::exception&) {
    id = 0;
  }
  const auto learner = id > 0 ? web.storage.FindLearner(id) : std::nullopt;
  // The code is posted again with the id so that the two can be compared: an id from another class
  // gets the same 404 as an unknown code.
  if (!schoolClass || !learner || learner->classId != schoolClass->id) {
    return SendMessage(res, 404, text::kUnknownCode);
  }
  // The random value given here is separate from the token that StartSession makes for the cookie.
  // The duration comes to 15,552,000 seconds and sets both the cookie's Max-Age and the end of the
  // stored session.
  StartSession(web, res, kLearnerCookie, Session{"learner", learner->id, RandomToken()},
               kLearnerSessionSeconds);
  Redirect(res, "/app/?class=1");
}

// The learner of the request's session with their class, or an answer sent.
struct LearnerOfRequest {
  Session session;
  Learner learner;
  SchoolClass schoolClass;
};

std::optional<LearnerOfRequest> LearnerOf(WebContext& web, const httplib::Request& req,
                                          httplib::Response& res) {
  // When the result is empty, the 401 has already been written, so a caller just returns. One
  // storage call brings the session, the learner and the class together.
  const std::string token = CookieValue(req, kLearnerCookie);
  auto found = token.size() == 64 ? web.storage.FindLearnerSession(TokenHash(token), Now()) : std::nullopt;
  if (!found) {
    SendJson(res, 401, {{"error", "no learner session"}});
    return std::nullopt;
  }
  return LearnerOfRequest{std::move(found->session), std::move(found->learner),
                          std::move(found->schoolClass)};
}

std::string JoinedLines(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its newline too: "a" and "b" become two complete lines, and an empty list
  // becomes an empty string.
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// An event of the page's outbox as the storage takes it, or nullopt when it
// is malformed.
std::optional<Event> CheckedEvent(const json& item) {
  // The types are checked before get, which throws on a mismatch; the exception would turn one
  // malformed event into a 503 for the whole request.
  if (!item.is_object() || !item.contains("id") || !item["id"].is_string() || !item.contains("kind") ||
      !item["kind"].is_string()) {
    return std::nullopt;
  }
  Event event;
  event.id = item["id"].get<std::string>();
  const std::string kind = item["kind"].get<std::string>();
  // A save carries its bytes in "data", the other kinds a text in "line". An unknown kind is read
  // as a line here and refused by the last branch.
  const char* field = kind == "save" ? "data" : "line";
  if (!item.contains(field) || !item[field].is_string()) return std::nullopt;
  event.payload = item[field].get<std::string>();
  if (kind == "grade") {
    GradeLine g;
    event.kind = Event::Kind::kGrade;
    // The size is tested first, so the parser gets at most 4096 bytes. The parsed g serves only as
    // a check; the event keeps the text as it came.
    if (event.payload.size() > kLineLimit || !ParseGradeLine(event.payload, g)) return std::nullopt;
  } else if (kind == "review") {
    event.kind = Event::Kind::kReview;
    if (!CheckReviewLine(event.payload)) return std::nullopt;
  } else if (kind == "save") {
    event.kind = Event::Kind::kSave;
    // The decoded bytes are dropped after the check, and the payload stays in base64.
    if (!FromBase64Checked(event.payload, kSavedLimit)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return event;
}

// An event with a usable id can be refused by name in the answer. One without cannot, so
// PostEvents refuses the whole request for it. Usable means 1 to 64 letters, digits, '-' or '_'.
bool UsableEventId(const json& item) {
  if (!item.is_object() || !item.contains("id") || !item["id"].is_string()) return false;
  const std::string id = item["id"].get<std::string>();
  if (id.empty() || id.size() > 64) return false;
  for (const char c : id) {
    // isalnum is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

void PostEvents(WebContext& web, const httplib::Request& req, httplib::Response& res) {
  const auto who = LearnerOf(web, req, res);
  if (!who) return;
  // The page gets this value from /api/v1/me and has to send it back in the header; the session
  // cookie alone is not enough to write.
  if (!SameSecret(req.get_header_value("X-CSRF-Token"), who->session.csrf)) {
    return SendJson(res, 403, {{"error", "bad CSRF token"}});
  }
  // With exceptions turned off, broken JSON gives a discarded value, which leads to the 400 below.
  const json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("events") || !body["events"].is_array()) {
    return SendJson(res, 400, {{"error", "not an events object"}});
  }
  const json& items = body["events"];
  if (items.size() > kEventsLimit) return SendJson(res, 413, {{"error", "more than 100 events"}});
  std::vector<Event> events;
  json rejected = json::array();
  for (const json& item : items) {
    // This return comes before CommitEvents, so none of the batch is stored, not even the good
    // events ahead of this one.
    if (!UsableEventId(item)) return SendJson(res, 400, {{"error", "an event without a usable id"}});
    if (auto event = CheckedEvent(item)) {
      events.push_back(std::move(*event));
    } else {
      rejected.push_back(item["id"]);
    }
  }
  // The learner comes from the session and not from the body, so a request writes only to the
  // record of its own learner.
  const std::vector<std::string> committed = web.storage.CommitEvents(who->learner.id, events);
  // A 400 here does not mean that nothing was kept. If b of a, b and c is malformed, a and c still
  // go to the storage, "committed" lists the ids it returns and "rejected" holds b.
  SendJson(res, rejected.empty() ? 200 : 400, {{"committed", committed}, {"rejected", rejected}});
}

void AddLearnerRoutes(httplib::Server& http, WebContext& web) {
  http.Get("/", [&](const httplib::Request&, httplib::Response& res) {
    SendPage(res, 200, text::kJoinTitle,
             "<form method=\"get\" action=\"/join\">\n<label for=\"code\">" + Html(text::kJoinCodeLabel) +
                 "</label>\n<input id=\"code\" name=\"code\" class=\"code\" required maxlength=\"12\" "
                 "autocomplete=\"off\" autocapitalize=\"characters\" spellcheck=\"false\">\n"
                 "<button type=\"submit\">" +
                 Html(text::kJoinButton) + "</button>\n</form>\n<p><a href=\"/teacher/login\">" +
                 Html(text::kTeacherLink) + "</a></p>\n<script src=\"/static/join.js\"></script>\n");
  });
  http.Get("/join", [&](const httplib::Request& req, httplib::Response& res) { JoinPage(web, req, res); });
  http.Post("/join", [&](const httplib::Request& req, httplib::Response& res) { JoinPage(web, req, res); });
  http.Post("/learner/login",
            [&](const httplib::Request& req, httplib::Response& res) { LearnerLogin(web, req, res); });
  // The page's first call: besides the names and the course it hands out the CSRF value that
  // posting events requires.
  http.Get("/api/v1/me", [&](const httplib::Request& req, httplib::Response& res) {
    const auto who = LearnerOf(web, req, res);
    if (!who) return;
    SendJson(res, 200,
             {{"class", who->schoolClass.name},
              {"learner", who->learner.name},
              {"course", who->schoolClass.course},
              {"csrf", who->session.csrf}});
  });
  http.Get("/api/v1/files", [&](const httplib::Request& req, httplib::Response& res) {
    const auto who = LearnerOf(web, req, res);
    if (!who) return;
    const LearnerFiles files = web.storage.Files(who->learner.id);
    // Without a saved state "paused" is null, which the page can tell from an empty string; the
    // other two are always strings.
    SendJson(res, 200,
             {{"paused", files.paused ? json(*files.paused) : json()},
              {"grades", JoinedLines(files.grades)},
              {"reviews", JoinedLines(files.reviews)}});
  });
  http.Post("/api/v1/events",
            [&](const httplib::Request& req, httplib::Response& res) { PostEvents(web, req, res); });
}

void AddStaticRoutes(httplib::Server& http, WebContext& web) {
  http.Get("/static/site.css", [](const httplib::Request&, httplib::Response& res) {
    // Browsers may reuse the copy for an hour without asking, so a changed style sheet can take
    // that long to show.
    res.set_header("Cache-Control", "max-age=3600");
    res.set_content(kStyleSheet, "text/css; charset=utf-8");
  });
  http.Get("/static/join.js", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "max-age=3600");
    res.set_content(kJoinScript, "text/javascript; charset=utf-8");
  });
  http.Get("/app", [](const httplib::Request& req, httplib::Response& res) {
    // "/app" has 4 characters, so a query starts at index 4: "/app?class=1" leads to
    // "/app/?class=1". The added slash makes relative links resolve inside the folder.
    Redirect(res, "/app/" +
                      std::string(req.target.size() > 4 && req.target[4] == '?' ? req.target.substr(4) : ""));
  });
  http.Get(R"(/app/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
    // For "/app/" the matched rest is empty and WebFile takes index.html. A refused path and a
    // missing file both come back empty and get the same 404.
    const fs::path file = WebFile(web.webRoot, req.matches[1].str());
    std::string bytes;
    if (file.empty() || !ReadWholeFile(file, bytes)) return SendMessage(res, 404, text::kNotFound);
    // no-cache lets the browser keep a copy but makes it ask before using it, so a new web build
    // shows at the next load.
    res.set_header("Cache-Control", "no-cache");
    res.set_content(bytes, ContentType(file));
  });
}

// The first of the folders that holds `file`.
fs::path FirstFolder(std::initializer_list<fs::path> candidates, const char* file) {
  // The order is the priority: Serve puts the folder from the options first, and the next one is
  // tried when it lacks the file. An empty candidate is skipped, as it would otherwise mean the
  // working directory.
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    if (!candidate.empty() && fs::exists(candidate / file, error)) return fs::canonical(candidate, error);
  }
  return {};
}

std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The request threads write log lines at the same time, and plain localtime would share one
  // static result among them. The text takes 19 characters, which fits the buffer with its end.
  localtime_r(&now, &local);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
  return when;
}

// The IPv4 addresses of the machine's interfaces that are up and not the
// loopback: what a tablet of the school can type.
std::vector<std::string> SchoolAddresses() {
  std::vector<std::string> addresses;
  ifaddrs* list = nullptr;
  // A failure gives an empty list: Serve then prints no addresses but goes on serving.
  if (::getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* at = list; at; at = at->ifa_next) {
    // An interface can be listed without an address, so the pointer is tested before its family is
    // read.
    if (!at->ifa_addr || at->ifa_addr->sa_family != AF_INET || !(at->ifa_flags & IFF_UP) ||
        (at->ifa_flags & IFF_LOOPBACK)) {
      continue;
    }
    char text[INET_ADDRSTRLEN];
    const auto* in = reinterpret_cast<const sockaddr_in*>(at->ifa_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) addresses.emplace_back(text);
  }
  ::freeifaddrs(list);
  return addresses;
}

bool SplitListen(const std::string& listen, std::string& host, int& port) {
  // The last colon divides host and port, since an IPv6 host has colons of its own: "[::1]:8080"
  // gives "[::1]", whose brackets are then removed, and 8080.
  const std::size_t colon = listen.rfind(':');
  if (colon == std::string::npos) return false;
  host = listen.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  try {
    std::size_t used = 0;
    port = std::stoi(listen.substr(colon + 1), &used);
    return used == listen.size() - colon - 1 && port >= 0 && port <= 65535 && !host.empty();
  } catch (const std::exception&) {
    return false;
  }
}

// Blocking and waiting both take their set from here, so the two cannot drift apart.
sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

}  // namespace

void BlockStopSignals() {
  // The mask applies to the calling thread and is inherited by those it starts later, so this has
  // to run before the first of them. A thread without it could take SIGTERM and end the process at
  // once. Calling it twice does no harm.
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

int Serve(const ServeOptions& options, Storage& storage, const char* programPath) {
  std::string host;
  int port = 0;
  if (!SplitListen(options.listen, host, port)) {
    std::cerr << "grafolin-server: " << pc::Tr(text::kCannotListen) << options.listen << "\n";
    return 1;
  }
  // True when just one of the two is given. With both empty the server speaks plain HTTP.
  if (options.tlsCert.empty() != options.tlsKey.empty()) {
    std::cerr << "grafolin-server: " << pc::Tr(text::kTlsPair) << "\n";
    return 1;
  }

  // SIGTERM and SIGINT are taken by one thread that stops the server, so the
  // requests under way are answered and the database is closed cleanly.
  const sigset_t stopSignals = StopSignals();
  BlockStopSignals();
  ::signal(SIGPIPE, SIG_IGN);

  // Memory: a few malloc arenas for the request threads instead of one per
  // core's worth of them, and the password hash's large block always handed
  // back to the system when freed.
  ::mallopt(M_ARENA_MAX, 4);
  ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);

  std::error_code error;
  // Links are resolved first, so a program started through a link still finds the folders beside
  // its real place.
  const fs::path programDir = fs::canonical(programPath, error).parent_path();
  WebContext web{storage};
  web.https = !options.tlsCert.empty();
  // Installed: share/grafolin-server beside bin; in a build tree, the web
  // build's folder and the courses beside bin.
  web.webRoot = FirstFolder(
      {options.webDir, programDir / "../share/grafolin-server/web", programDir / "../web"}, "index.html");
  web.coursesDir =
      FirstFolder({options.coursesDir, programDir / "../share/grafolin-server", programDir / ".."}, "course");
  // The hashed token is not kept. Hashing is costly by design, so this is done once at start-up
  // and not for each login.
  web.unknownAccountHash = HashPassword(RandomToken());
  if (web.webRoot.empty()) std::cerr << "grafolin-server: " << pc::Tr(text::kNoWeb) << "\n";

  std::unique_ptr<httplib::Server> http;
  if (web.https) {
    auto tls = std::make_unique<httplib::SSLServer>(options.tlsCert.c_str(), options.tlsKey.c_str());
    // The constructor does not throw on an unreadable or mismatched certificate and key; the
    // result has to be asked for here.
    if (!tls->is_valid()) {
      std::cerr << "grafolin-server: " << pc::Tr(text::kBadTls) << options.tlsCert << ", " << options.tlsKey
                << "\n";
      return 1;
    }
    http = std::move(tls);
  } else {
    http = std::make_unique<httplib::Server>();
  }
  // The library takes ownership of the pool. A connection occupies its thread while it is kept
  // alive, so 64 connections are served at once and further ones wait.
  http->new_task_queue = [] { return new httplib::ThreadPool(64); };
  // The library listens with a queue of 5 connections; a classroom's tablets
  // connecting at once would wait a second for a resent SYN. The socket is
  // kept here so that its queue can be made longer once it listens.
  int listening = -1;
  // The hook runs during binding, so listening is set by the time the port is known. It replaces
  // the library's own options, so address reuse is set here; without it a quick restart could fail
  // to bind while old connections linger.
  http->set_socket_options([&listening](int socket) {
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listening = socket;
  });
  http->set_payload_max_length(kBodyLimit);
  http->set_read_timeout(std::chrono::seconds(10));
  http->set_write_timeout(std::chrono::seconds(10));
  // An idle connection gives its thread back to the pool after 5 seconds.
  http->set_keep_alive_timeout(5);
  http->set_keep_alive_max_count(1000);
  http->set_default_headers({{"X-Content-Type-Options", "nosniff"},
                             {"Referrer-Policy", "same-origin"},
                             {"X-Frame-Options", "DENY"}});
  http->set_logger([](const httplib::Request& req, const httplib::Response& res) {
    // The path without its query: a join code or a form stays out of the log.
    std::cerr << Stamp() << " " << req.remote_addr << " " << req.method << " " << req.path << " "
              << res.status << " " << res.body.size() << "\n";
  });
  http->set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res, std::exception_ptr thrown) {
        std::string why = "unknown";
        try {
          std::rethrow_exception(thrown);
        } catch (const std::exception& e) {
          why = e.what();
        }
        std::cerr << Stamp() << " " << req.method << " " << req.path << " failed: " << why << "\n";
        res.set_header("Retry-After", "2");
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the path begins with "/api/". Those callers get JSON, the others a page.
        if (req.path.rfind("/api/", 0) == 0) {
          SendJson(res, 503, {{"error", "storage unavailable"}});
        } else {
          SendMessage(res, 503, text::kUnavailable);
        }
      });
  http->set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    // The library also calls this for error answers that a handler has already filled, such as the
    // 404 page of LearnerLogin; those keep their body.
    if (!res.body.empty()) return;
    const char* message = res.status == 413   ? text::kTooLarge
                          : res.status == 404 ? text::kNotFound
                                              : text::kBadRequest;
    if (req.path.rfind("/api/", 0) == 0) {
      SendJson(res, res.status, {{"error", message}});
    } else {
      SendMessage(res, res.status, message);
    }
  });
  AddStaticRoutes(*http, web);
  AddLearnerRoutes(*http, web);
  AddTeacherPages(*http, web);

  // One call returns the port it chose or -1, the other only success or failure; both are brought
  // to a port number or -1.
  const int bound = port == 0 ? http->bind_to_any_port(host) : (http->bind_to_port(host, port) ? port : -1);
  if (bound < 0) {
    std::cerr << "grafolin-server: " << pc::Tr(text::kCannotListen) << options.listen << "\n";
    return 1;
  }
  // The socket already listens after binding; a second listen only changes the length of its
  // queue, which the system may cap. Tablets can connect from here on and are answered once
  // listen_after_bind runs.
  if (listening >= 0) ::listen(listening, 1024);
  const std::string scheme = web.https ? "https://" : "http://";
  // SplitListen has removed the brackets that a URL needs around an IPv6 host, so "::1" is printed
  // as "[::1]".
  const bool v6 = host.find(':') != std::string::npos;
  std::cout << "grafolin-server: " << text::kListening << scheme << (v6 ? "[" + host + "]" : host) << ":"
            << bound << "/\n";
  // These two mean every interface and are no address to type, so the real ones are listed.
  if (host == "0.0.0.0" || host == "::") {
    std::cout << pc::Tr(text::kTabletsType) << "\n";
    for (const std::string& address : SchoolAddresses())
      std::cout << "  " << scheme << address << ":" << bound << "/\n";
  }
  // Output to a file or pipe is buffered, and the serving call below blocks; without the flush the
  // address could stay unseen until the end.
  std::cout << std::flush;

  std::thread stopper([&http, stopSignals] {
    int signal = 0;
    // A stop signal that came during start-up has stayed pending since it was blocked, and is
    // taken here at once.
    sigwait(&stopSignals, &signal);
    http->stop();
  });
  // Serves on this thread and returns after stop or a failure of its own; the result becomes the
  // exit code.
  const bool ran = http->listen_after_bind();
  if (stopper.joinable()) {
    // The server may have ended by itself: wake the waiting thread, which
    // takes the signal in sigwait (blocked everywhere, it kills nothing).
    pthread_kill(stopper.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
    // The thread uses http by reference, so it has to end before Serve returns and destroys the
    // server.
    stopper.join();
  }
  std::cerr << "grafolin-server: " << pc::Tr(text::kStopped) << "\n";
  return ran ? 0 : 1;
}

}  // namespace server
