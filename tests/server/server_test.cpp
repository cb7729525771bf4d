// The real grafolin-server on 127.0.0.1, on SQLite and on PostgreSQL: the
// command line, the learner's way in and the page's API, the teacher's
// pages, and the attacks a school server must stand (another learner's work,
// forms without their token, guessed passwords, paths out of the web folder,
// huge bodies, hostile names), a SIGKILL and a failing database.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "record/date.h"
#include "tests/server/backends.h"
#include "tests/server/server_process.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kPassword = "caballo-correcto";
// The tests below show these fields at work: the date, exercise 1, the mark 60, and at the end the
// missed rules 19e and 3. The sixth field is added up in the exports, 312 + 200 = 512 with the
// next line.
constexpr const char* kGrade1 = "2026-12-20T14:52:07,1,60,2,80,312,19e 3";
// Same exercise, about 18 minutes later and with a better mark, so last and best are both 97 and
// the order by date can be checked.
constexpr const char* kGrade2 = "2026-12-20T15:10:00,1,97,1,80,200,19e";

// One browser: its cookies, and requests to the server.
class Browser {
 public:
  explicit Browser(int port) : client_("127.0.0.1", port) { client_.set_read_timeout(30); }

  httplib::Result Get(const std::string& path) { return Keep(client_.Get(path.c_str(), Headers())); }
  httplib::Result Post(const std::string& path, const httplib::Params& form) {
    return Keep(client_.Post(path.c_str(), Headers(), form));
  }
  httplib::Result PostJson(const std::string& path, const std::string& body, const std::string& csrf) {
    httplib::Headers headers = Headers();
    // An empty token leaves the header out altogether, which is how the tests send a request
    // without one.
    if (!csrf.empty()) headers.emplace("X-CSRF-Token", csrf);
    return Keep(client_.Post(path.c_str(), headers, body, "application/json"));
  }
  httplib::Result PostFile(const std::string& path, const httplib::MultipartFormDataItems& items) {
    return Keep(client_.Post(path.c_str(), Headers(), items));
  }
  std::string Cookie(const std::string& name) const {
    const auto found = cookies_.find(name);
    return found == cookies_.end() ? "" : found->second;
  }
  void SetCookie(const std::string& name, const std::string& value) { cookies_[name] = value; }
  // The raw Set-Cookie values in order of arrival. The map below keeps names and values only, so
  // attributes such as HttpOnly are checked here.
  std::vector<std::string> setCookies;

  // The CSRF field of the last page that had one.
  static std::string CsrfField(const std::string& page) {
    std::smatch m;
    // Takes the first token field found on the page, or an empty string, which a form then sends
    // as a wrong token.
    return std::regex_search(page, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")) ? m[1].str() : "";
  }

 private:
  httplib::Headers Headers() const {
    std::string cookie;
    // Joins the cookies as "a=1; b=2". Paths and attributes are not looked at: every stored cookie
    // goes with every request.
    for (const auto& [name, value] : cookies_) cookie += (cookie.empty() ? "" : "; ") + name + "=" + value;
    return cookie.empty() ? httplib::Headers{} : httplib::Headers{{"Cookie", cookie}};
  }
  httplib::Result Keep(httplib::Result result) {
    // A request that got no answer passes through untouched, for the caller to test.
    if (result) {
      for (const auto& [name, value] : result->headers) {
        if (name != "Set-Cookie") continue;
        setCookies.push_back(value);
        const std::size_t eq = value.find('='), semi = value.find(';');
        // In "grafolin_learner=ab12; HttpOnly" the equals sign is at 16 and the semicolon at 21,
        // so 21 - 16 - 1 = 4 characters are the value. Without a semicolon the length becomes huge
        // and substr stops at the end of the text.
        cookies_[value.substr(0, eq)] = value.substr(eq + 1, semi - eq - 1);
      }
    }
    return result;
  }
  httplib::Client client_;
  std::map<std::string, std::string> cookies_;
};

class ServerTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // A PostgreSQL that could not start fails the test here, before its body runs.
    ASSERT_TRUE(backend.error.empty()) << backend.error;
    webDir = backend.dataDir + "/web";
    fs::create_directories(webDir + "/data");
    std::ofstream(webDir + "/index.html") << "<!DOCTYPE html><title>tutor</title>";
    std::ofstream(webDir + "/data/course.bin") << "bytes";
    // Lies one level above the web folder, as bait for the path tests.
    std::ofstream(backend.dataDir + "/secret.txt") << "not for the web";
    // Teacher() is evaluated while the arguments are built, so the teacher exists before the class
    // is added. The command prints the six-character code and a newline, hence the 7 below and the
    // pop_back.
    code = Admin({"class", "add", "4ºB", "--teacher=" + Teacher()}).out;
    ASSERT_EQ(code.size(), 7u) << code;
    code.pop_back();
    for (const char* name : {"María José", "Luis", "Nadie"}) {
      ASSERT_EQ(Admin({"learner", "add", "4ºB", name}).status, 0);
    }
    ASSERT_EQ(RunServerCommand(Base({"teacher", "add", "Otro"}), std::string(kPassword) + "\n").status, 0);
    // A second teacher with a class and learner of their own, for the tests that one class cannot
    // reach another.
    otherCode = Admin({"class", "add", "5ºA", "--teacher=Otro"}).out.substr(0, 6);
    ASSERT_EQ(Admin({"learner", "add", "5ºA", "Eva"}).status, 0);
  }

  std::vector<std::string> Base(std::vector<std::string> args) const {
    // Inserted at the front, so the options come before the command's own words.
    args.insert(args.begin(), "--data=" + backend.dataDir);
    if (!backend.url.empty()) args.insert(args.begin(), "--database=" + backend.url);
    return args;
  }
  // Runs a command, with the teacher made at first use.
  CommandResult Admin(const std::vector<std::string>& args) { return RunServerCommand(Base(args)); }
  std::string Teacher() {
    // The account is made once, since adding a name that is already there fails. The name is
    // returned either way, for use inside an argument.
    if (!teacherMade) {
      EXPECT_EQ(RunServerCommand(Base({"teacher", "add", "Ana Pérez"}), std::string(kPassword) + "\n").status,
                0);
      teacherMade = true;
    }
    return "Ana Pérez";
  }

  // The server; PostgreSQL's connection string reaches it through the
  // environment, as a password should (the commands take it as an option).
  std::unique_ptr<ServerProcess> Start(long fileSizeLimit = 0) {
    const std::string courses = fs::path(std::getenv("GRAFOLIN_COURSE_DIR")).parent_path().string();
    // The variable has to be set before the constructor forks, because the child inherits it then.
    // It is removed afterwards, so the commands run later see only the options Base gives them.
    if (!backend.url.empty()) setenv("GRAFOLIN_DATABASE", backend.url.c_str(), 1);
    auto server = std::make_unique<ServerProcess>(
        std::vector<std::string>{"--data=" + backend.dataDir, "--web=" + webDir, "--courses=" + courses},
        fileSizeLimit);
    unsetenv("GRAFOLIN_DATABASE");
    EXPECT_TRUE(server->Running()) << server->Log();
    if (!backend.url.empty()) {
      // With PostgreSQL in use, no SQLite file may appear beside it.
      EXPECT_FALSE(fs::exists(backend.dataDir + "/grafolin.db"));
    }
    return server;
  }

  // A learner picked from the roster of `classCode`; the page's CSRF token.
  std::string JoinAs(Browser& browser, const std::string& classCode, const std::string& name) {
    const auto join = browser.Get("/join?code=" + classCode);
    EXPECT_TRUE(join && join->status == 200);
    if (!join) return "";
    std::smatch m;
    const std::regex button("name=\"learner\" value=\"([0-9]+)\"><button class=\"learner\" type=\"submit\">" +
                            name);
    EXPECT_TRUE(std::regex_search(join->body, m, button)) << name;
    const auto login = browser.Post(
        "/learner/login",
        {{"code", classCode}, {"learner", m[1].str()}, {"csrf", Browser::CsrfField(join->body)}});
    EXPECT_TRUE(login && login->status == 303);
    const auto me = browser.Get("/api/v1/me");
    EXPECT_TRUE(me && me->status == 200);
    return me ? json::parse(me->body).value("csrf", "") : "";
  }

  // The status as text, so that it can be a map key and a lost request can be "none". A login that
  // worked is "303", the redirect.
  std::string TeacherLogin(Browser& browser, const std::string& name, const std::string& password) {
    const auto page = browser.Get("/teacher/login");
    const auto login = browser.Post(
        "/teacher/login", {{"name", name}, {"password", password}, {"csrf", Browser::CsrfField(page->body)}});
    return login ? std::to_string(login->status) : "none";
  }

  // The link to the first class on the teacher's page of classes.
  static std::string FirstClassPath(Browser& teacher) {
    // Kept in a named string because the match holds positions in it and not copies.
    const std::string page = teacher.Get("/teacher/")->body;
    std::smatch m;
    return std::regex_search(page, m, std::regex("/teacher/class/[0-9]+")) ? m[0].str() : "";
  }

  // Builds the body for /api/v1/events from pairs of id and line, all of one kind. The id is what
  // lets the server recognise an event sent twice.
  static std::string Events(const std::vector<std::pair<std::string, std::string>>& lines,
                            const char* kind = "grade") {
    json events = json::array();
    for (const auto& [id, line] : lines) events.push_back({{"id", id}, {"kind", kind}, {"line", line}});
    return json{{"events", events}}.dump();
  }

  Backend backend{GetParam()};
  std::string webDir;
  std::string code;
  std::string otherCode;
  bool teacherMade = false;
};

TEST_P(ServerTest, CommandLineAdministersAccountsRostersAndExports) {
  // The password: at least 8 characters, kept as an argon2id hash.
  EXPECT_NE(RunServerCommand(Base({"teacher", "add", "Corto"}), "1234567\n").status, 0);
  // The same name as the teacher made in SetUp but for its capitals, so it counts as taken.
  EXPECT_NE(RunServerCommand(Base({"teacher", "add", "ana pérez"}), "otra-clave-larga\n").status, 0);
  // Join codes: six characters without look-alikes, one a class.
  const std::regex plain("^[ABCDEFGHJKMNPQRSTUVWXYZ23456789]{6}$");
  // The set leaves out I, L, O, 0 and 1, which are easily confused when copied from a board.
  EXPECT_TRUE(std::regex_match(code, plain)) << code;
  EXPECT_NE(code, otherCode);
  // A class name is taken for everyone, not per teacher: 4ºB belongs to Ana Pérez, yet Otro cannot
  // add it.
  EXPECT_NE(Admin({"class", "add", "4ºB", "--teacher=Otro"}).status, 0);
  // Nadie is on a roster but is no teacher, so there is nobody to own the class.
  EXPECT_NE(Admin({"class", "add", "6ºC", "--teacher=Nadie"}).status, 0);
  // Learners: one whatever the case; removed with their work.
  EXPECT_NE(Admin({"learner", "add", "4ºB", "LUIS"}).status, 0);
  EXPECT_EQ(Admin({"learner", "add", "4ºB", "-Ana"}).status, 0);
  EXPECT_EQ(Admin({"learner", "remove", "4ºB", "luis"}).status, 0);
  // The line before removed him under "luis", so this finds no one.
  EXPECT_NE(Admin({"learner", "remove", "4ºB", "Luis"}).status, 0);

  const CommandResult csv = Admin({"export", "4ºB"});
  EXPECT_EQ(csv.status, 0);
  // The file starts with the UTF-8 byte order mark, by which spreadsheets recognise the accents.
  // rfind with position 0 looks at the start alone, so it tests for a prefix.
  EXPECT_EQ(csv.out.rfind("\xEF\xBB\xBFlearner,", 0), 0u) << csv.out;
  EXPECT_NE(csv.out.find("\nMaría José,"), std::string::npos) << csv.out;
  EXPECT_EQ(csv.out.find("\nLuis,"), std::string::npos);
  // A name a spreadsheet would take for a formula is written as text.
  EXPECT_NE(csv.out.find("\n'-Ana,"), std::string::npos) << csv.out;
  const CommandResult js = Admin({"export", "4ºB", "--format=json"});
  ASSERT_EQ(js.status, 0);
  // María José, Nadie and -Ana: three from SetUp, one added, and Luis removed.
  EXPECT_EQ(json::parse(js.out)["learners"].size(), 3u);
  std::string db = fs::exists(backend.dataDir + "/grafolin.db") ? backend.dataDir + "/grafolin.db" : "";
  if (!db.empty()) {
    std::ifstream in(db, std::ios::binary);
    // The raw bytes are searched, so the password would be found in whatever table it had been
    // stored. PostgreSQL has no such file here and is passed over.
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.find(kPassword), std::string::npos);
  }
}

TEST_P(ServerTest, LearnerJoinsAndTheirEventsAreCommittedOnce) {
  auto server = Start();
  Browser tablet(server->Port());
  const auto home = tablet.Get("/");
  ASSERT_TRUE(home);
  EXPECT_NE(home->body.find("<html lang=\"es\">"), std::string::npos);
  EXPECT_NE(home->body.find("<label for=\"code\">"), std::string::npos);
  EXPECT_EQ(tablet.Get("/api/v1/me")->status, 401);
  // A well-formed code that no class has.
  EXPECT_EQ(tablet.Get("/join?code=ZZZZZZ")->status, 404);
  // The code as a child types it: small letters.
  std::string lower = code;
  // The cast matters because tolower is undefined for negative values, which a plain char may
  // hold.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto join = tablet.Get("/join?code=" + lower);
  ASSERT_EQ(join->status, 200);
  EXPECT_NE(join->body.find(">Nadie</button>"), std::string::npos);
  // Eva belongs to 5ºA, so this class's page must not show her.
  EXPECT_EQ(join->body.find("Eva"), std::string::npos);

  const std::string csrf = JoinAs(tablet, code, "María José");
  // The session's token is 64 characters long, as is the cookie checked below.
  ASSERT_EQ(csrf.size(), 64u);
  bool cookieSeen = false;
  for (const std::string& c : tablet.setCookies) {
    if (c.rfind("grafolin_learner=", 0) != 0) continue;
    cookieSeen = true;
    EXPECT_NE(c.find("HttpOnly"), std::string::npos);
    EXPECT_NE(c.find("SameSite=Strict"), std::string::npos);
    EXPECT_EQ(tablet.Cookie("grafolin_learner").size(), 64u);
  }
  EXPECT_TRUE(cookieSeen);
  const json me = json::parse(tablet.Get("/api/v1/me")->body);
  EXPECT_EQ(me["class"], "4ºB");
  EXPECT_EQ(me["learner"], "María José");
  EXPECT_EQ(me["course"], 1);

  const std::string body = Events({{"a-1", kGrade1}, {"a-2", kGrade2}});
  // No token at all, then one of the right length but wrong. Both are refused, and the grades read
  // back below show that neither request stored anything.
  EXPECT_EQ(tablet.PostJson("/api/v1/events", body, "")->status, 403);
  EXPECT_EQ(tablet.PostJson("/api/v1/events", body, std::string(64, '0'))->status, 403);
  // Both rounds must report the same ids as committed, so the page can forget them, while the
  // grades below hold each line once.
  for (int time = 0; time < 2; ++time) {  // the answer lost, the page sends again
    const auto sent = tablet.PostJson("/api/v1/events", body, csrf);
    ASSERT_EQ(sent->status, 200) << sent->body;
    EXPECT_EQ(json::parse(sent->body)["committed"], json({"a-1", "a-2"}));
  }
  const json save = {{"events", {{{"id", "s-1"}, {"kind", "save"}, {"data", "AQ=="}}}}};
  EXPECT_EQ(tablet.PostJson("/api/v1/events", save.dump(), csrf)->status, 200);
  const json files = json::parse(tablet.Get("/api/v1/files")->body);
  // The lines come back in order, each ended by a newline. The saved exercise returns as the same
  // base64 text that was sent.
  EXPECT_EQ(files["grades"], std::string(kGrade1) + "\n" + kGrade2 + "\n");
  EXPECT_EQ(files["paused"], "AQ==");

  // Malformed events are listed to be dropped; the good ones beside them kept.
  const json mixed = {{"events",
                       {{{"id", "b-1"}, {"kind", "grade"}, {"line", "2026-12-21T10:00:00,2,70,0,10,60,"}},
                        {{"id", "b-2"}, {"kind", "grade"}, {"line", "not a grade"}},
                        {{"id", "b-3"}, {"kind", "save"}, {"data", "%%%"}},
                        {{"id", "b-4"}, {"kind", "unknown"}, {"line", kGrade1}}}}};
  const auto answer = tablet.PostJson("/api/v1/events", mixed.dump(), csrf);
  // The status is 400 although b-1 was stored, so the two lists decide what the page does with
  // each event. b-4 carries a good grade line and is refused for its kind alone.
  EXPECT_EQ(answer->status, 400);
  EXPECT_EQ(json::parse(answer->body)["committed"], json({"b-1"}));
  EXPECT_EQ(json::parse(answer->body)["rejected"], json({"b-2", "b-3", "b-4"}));
  // Without an id the event could not be named in either list, so the request as a whole is
  // refused.
  EXPECT_EQ(tablet.PostJson("/api/v1/events", "{\"events\":[{\"kind\":\"grade\"}]}", csrf)->status, 400);
  EXPECT_EQ(tablet.PostJson("/api/v1/events", "not json", csrf)->status, 400);

  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 101; ++i) many.emplace_back("m-" + std::to_string(i), kGrade1);
  // The 101 lines are all good; it is their number that gets the 413.
  EXPECT_EQ(tablet.PostJson("/api/v1/events", Events(many), csrf)->status, 413);
  // 100 << 20 is 104,857,600 bytes. The server must still send an answer, not just drop the
  // connection, and must go on serving the same session afterwards.
  const auto huge = tablet.PostJson("/api/v1/events", std::string(100 << 20, ' '), csrf);
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->status, 413);
  EXPECT_EQ(tablet.Get("/api/v1/me")->status, 200);
}

TEST_P(ServerTest, LearnerSessionReachesOnlyThatLearnersWork) {
  auto server = Start();
  Browser maria(server->Port()), luis(server->Port());
  const std::string mariaCsrf = JoinAs(maria, code, "María José");
  const std::string luisCsrf = JoinAs(luis, code, "Luis");
  ASSERT_EQ(maria.PostJson("/api/v1/events", Events({{"x-1", kGrade1}}), mariaCsrf)->status, 200);
  // Luis's token does not sign for María's session, nor his cookie read her work.
  EXPECT_EQ(maria.PostJson("/api/v1/events", Events({{"x-2", kGrade2}}), luisCsrf)->status, 403);
  // The number in the address has to be ignored: the session alone says whose work is read. Luis
  // has sent nothing, so any text here would be someone else's.
  for (const char* path : {"/api/v1/files", "/api/v1/files?learner=1", "/api/v1/files?learner=2"}) {
    EXPECT_EQ(json::parse(luis.Get(path)->body)["grades"], "") << path;
  }
  // Another class's learner is not reached through this class's code.
  Browser intruder(server->Port());
  const auto otherJoin = intruder.Get("/join?code=" + otherCode);
  std::smatch eva;
  ASSERT_TRUE(std::regex_search(otherJoin->body, eva, std::regex("name=\"learner\" value=\"([0-9]+)\">")));
  // The token is a valid one from the page of Eva's class, so the refusal comes from her not being
  // in the class of this code. That is why 404 is expected and not 403.
  const auto crossed = intruder.Post(
      "/learner/login",
      {{"code", code}, {"learner", eva[1].str()}, {"csrf", Browser::CsrfField(otherJoin->body)}});
  EXPECT_EQ(crossed->status, 404);
  EXPECT_EQ(intruder.Cookie("grafolin_learner"), "");
  EXPECT_EQ(intruder.Get("/api/v1/files")->status, 401);
  // Teacher pages are not for a learner's session, under either cookie name.
  Browser forged(server->Port());
  // A genuine session value under the teacher's cookie name: being known to the server as a
  // learner must not open a teacher's page.
  forged.SetCookie("grafolin_teacher", maria.Cookie("grafolin_learner"));
  for (Browser* b : {&maria, &forged}) {
    for (const char* path :
         {"/teacher/", "/teacher/class/1", "/teacher/learner/1", "/teacher/class/1/export.csv"}) {
      const auto page = b->Get(path);
      // These pages answer with a redirect to the login, where the API answers 401.
      EXPECT_EQ(page->status, 303) << path;
      EXPECT_EQ(page->get_header_value("Location"), "/teacher/login") << path;
    }
  }
  // Another class's teacher sees nothing of this class.
  Browser other(server->Port());
  ASSERT_EQ(TeacherLogin(other, "Otro", kPassword), "303");
  const auto classes = other.Get("/teacher/");
  EXPECT_EQ(classes->body.find("4ºB"), std::string::npos);
  std::smatch m;
  Browser ana(server->Port());
  ASSERT_EQ(TeacherLogin(ana, "Ana Pérez", kPassword), "303");
  const std::string classPath = FirstClassPath(ana);
  ASSERT_FALSE(classPath.empty());
  for (const std::string& path :
       {classPath, classPath + "/rules", classPath + "/export.csv", classPath + "/export.json"}) {
    // The answer is 404, as for a class that does not exist, so it does not tell another teacher
    // that the number is in use. Ana's 200 on the same path shows that the path itself is right.
    EXPECT_EQ(other.Get(path)->status, 404) << path;
    EXPECT_EQ(ana.Get(path)->status, 200) << path;
  }
  // The token comes from Otro's own page and is good, so only the ownership of the class can stop
  // this form.
  EXPECT_EQ(
      other.Post(classPath + "/learners", {{"name", "Intruso"}, {"csrf", Browser::CsrfField(classes->body)}})
          ->status,
      404);
}

TEST_P(ServerTest, FormsWithoutTheirTokenChangeNothing) {
  auto server = Start();
  Browser ana(server->Port());
  ASSERT_EQ(TeacherLogin(ana, "Ana Pérez", kPassword), "303");
  std::smatch m;
  const std::string classes = ana.Get("/teacher/")->body;
  ASSERT_TRUE(std::regex_search(classes, m, std::regex("/teacher/class/([0-9]+)")));
  const std::string classPath = "/teacher/class/" + m[1].str();
  // An empty token, then one of the right length with the wrong content.
  for (const std::string& token : {std::string(), std::string(64, 'a')}) {
    EXPECT_EQ(ana.Post(classPath + "/learners", {{"name", "Sin token"}, {"csrf", token}})->status, 403);
    EXPECT_EQ(ana.Post("/teacher/classes", {{"name", "Sin token"}, {"csrf", token}})->status, 403);
    EXPECT_EQ(ana.Post("/teacher/learner/1/remove", {{"confirm", "yes"}, {"csrf", token}})->status, 403);
    // Logging out needs the token too. The 200 from /teacher/ below shows that the session
    // outlived these refusals.
    EXPECT_EQ(ana.Post("/teacher/logout", {{"csrf", token}})->status, 403);
  }
  EXPECT_EQ(ana.Get(classPath)->body.find("Sin token"), std::string::npos);
  EXPECT_EQ(ana.Get("/teacher/")->status, 200);
  // The learner's way in and the teacher's login check theirs too.
  Browser tablet(server->Port());
  // Here the token field is missing altogether. Name and password are right in the next request,
  // and still no session begins.
  EXPECT_EQ(tablet.Post("/learner/login", {{"code", code}, {"learner", "1"}})->status, 403);
  EXPECT_EQ(tablet.Post("/teacher/login", {{"name", "Ana Pérez"}, {"password", kPassword}})->status, 403);
  EXPECT_EQ(tablet.Get("/api/v1/me")->status, 401);
  // With the token the same form works.
  const std::string csrf = Browser::CsrfField(ana.Get(classPath)->body);
  // Differs from the refused request above in its token and name only, which ties those refusals
  // to the token.
  EXPECT_EQ(ana.Post(classPath + "/learners", {{"name", "Con token"}, {"csrf", csrf}})->status, 303);
  EXPECT_NE(ana.Get(classPath)->body.find("Con token"), std::string::npos);
  // A course the server has not is refused, never made a class of the first.
  const std::string formCsrf = Browser::CsrfField(ana.Get("/teacher/")->body);
  // A number no course has, an empty value, and one that starts with a valid number but goes on
  // with a letter.
  for (const char* course : {"9", "", "2x"}) {
    EXPECT_EQ(ana.Post("/teacher/classes", {{"name", "Curso raro"}, {"course", course}, {"csrf", formCsrf}})
                  ->status,
              400)
        << course;
  }
  EXPECT_EQ(ana.Get("/teacher/")->body.find("Curso raro"), std::string::npos);
  // Course 2 exists, so the same form goes through and shows that the refusals were for the
  // course.
  EXPECT_EQ(
      ana.Post("/teacher/classes", {{"name", "Curso dos"}, {"course", "2"}, {"csrf", formCsrf}})->status,
      303);
}

TEST_P(ServerTest, GuessedPasswordsAreStoppedPerAccountAndPerAddress) {
  auto server = Start();
  Browser attacker(server->Port());
  std::map<std::string, int> answers;
  for (int guess = 0; guess < 50; ++guess)
    ++answers[TeacherLogin(attacker, "Ana Pérez", "guess" + std::to_string(guess))];
  // The first ten guesses are checked and found wrong; the other forty are turned away with 429,
  // whatever password they bring.
  EXPECT_EQ(answers["401"], 10);
  EXPECT_EQ(answers["429"], 40);
  EXPECT_EQ(answers["303"], 0);
  // The right password is refused too until the window has passed.
  EXPECT_EQ(TeacherLogin(attacker, "ana pérez", kPassword), "429");
  // The same address trying other accounts is stopped as well.
  std::map<std::string, int> spread;
  for (int account = 0; account < 15; ++account)
    ++spread[TeacherLogin(attacker, "n" + std::to_string(account), "x")];
  // The names n0 to n14 are different, so no account reaches ten tries. Yet after ten more 401s,
  // twenty from this address with those above, the address itself is stopped. A name nobody has is
  // answered 401, just like a wrong password.
  EXPECT_EQ(spread["401"], 10);
  EXPECT_EQ(spread["429"], 5);
  // Join codes guessed from one address likewise.
  std::map<int, int> codes;
  // The guesses run from QQQ100 to QQQ139. All hold a 1, which join codes do not use, so none can
  // hit a real class by chance.
  for (int guess = 0; guess < 40; ++guess)
    ++codes[attacker.Get("/join?code=QQQ" + std::to_string(100 + guess))->status];
  EXPECT_EQ(codes[404], 30);
  EXPECT_EQ(codes[429], 10);
  // Once the address is stopped, even the right code gets 429, so the answer no longer tells a
  // good guess from a bad one.
  EXPECT_EQ(attacker.Get("/join?code=" + code)->status, 429);
}

TEST_P(ServerTest, WebFilesAreServedOnlyFromTheWebFolder) {
  // A link inside the web folder that leads out of it: its path has no ".." at all, so looking at
  // the text of the path is not enough to refuse it.
  fs::create_symlink(backend.dataDir + "/secret.txt", webDir + "/link.txt");
  auto server = Start();
  Browser b(server->Port());
  // The folder itself serves index.html, and the query after it plays no part in finding the file.
  const auto index = b.Get("/app/?class=1");
  ASSERT_EQ(index->status, 200);
  EXPECT_EQ(index->body, "<!DOCTYPE html><title>tutor</title>");
  EXPECT_EQ(index->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(b.Get("/app/data/course.bin")->body, "bytes");
  // The way out is written plainly, percent-encoded in part or in full, encoded twice (%252e turns
  // into %2e after one decoding), with backslashes, as an absolute path and with a zero byte. Each
  // must get a 404.
  for (const char* path :
       {"/app/../secret.txt", "/app/%2e%2e/secret.txt", "/app/%2E%2E%2Fsecret.txt", "/app/..%2fsecret.txt",
        "/app/data/../../secret.txt", "/app/%252e%252e/secret.txt", "/app/..\\secret.txt",
        "/app/%5c..%5csecret.txt", "/app/link.txt", "/app/.%2e/secret.txt", "/app//etc/passwd", "/app/%00",
        "/app/data/%2e%2e/%2e%2e/secret.txt", "/app/../grafolin.db"}) {
    const auto answer = b.Get(path);
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, 404) << path;
    EXPECT_EQ(answer->body.find("not for the web"), std::string::npos) << path;
  }
}

TEST_P(ServerTest, TeacherSeesTheWholeRosterTheirGradesAndRules) {
  auto server = Start();
  Browser maria(server->Port()), luis(server->Port());
  const std::string mariaCsrf = JoinAs(maria, code, "María José");
  ASSERT_EQ(maria.PostJson("/api/v1/events", Events({{"1", kGrade1}, {"2", kGrade2}}), mariaCsrf)->status,
            200);
  const std::string luisCsrf = JoinAs(luis, code, "Luis");
  // Luis uses the event id "1" as María José did. Ids count per learner, so his grade must not be
  // taken for a repeat of hers.
  ASSERT_EQ(
      luis.PostJson("/api/v1/events", Events({{"1", "2026-12-21T09:00:00,1,40,3,80,100,19e 3 3"}}), luisCsrf)
          ->status,
      200);

  Browser ana(server->Port());
  const auto login = ana.Get("/teacher/login");
  // Served over plain HTTP, the login page has a notice with the word HTTPS. The HTTPS test
  // further down checks that it is gone there.
  EXPECT_NE(login->body.find("HTTPS"), std::string::npos);
  EXPECT_NE(login->body.find("<label for=\"password\">"), std::string::npos);
  ASSERT_EQ(TeacherLogin(ana, "ANA PÉREZ", kPassword), "303");
  for (const std::string& c : ana.setCookies) {
    if (c.rfind("grafolin_teacher=", 0) == 0) {
      EXPECT_NE(c.find("HttpOnly; SameSite=Strict"), std::string::npos);
    }
  }
  std::smatch m;
  const std::string classPath = FirstClassPath(ana);
  ASSERT_FALSE(classPath.empty());
  const std::string table = ana.Get(classPath)->body;
  // Every learner, the one who has not started too; last and best of exercise 1.
  EXPECT_NE(table.find(">María José</a></th><td class=\"num\">1</td><td class=\"num\">97 / 97</td>"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find(">Luis</a></th><td class=\"num\">1</td><td class=\"num\">40 / 40</td>"),
            std::string::npos);
  EXPECT_NE(table.find(">Nadie</a></th><td class=\"num\">sin empezar</td>"), std::string::npos);

  // The learner's number is read from the link, since it depends on the order in which the
  // database gave numbers out.
  ASSERT_TRUE(std::regex_search(table, m, std::regex("/teacher/learner/([0-9]+)\">María José")));
  const std::string learnerPage = ana.Get("/teacher/learner/" + m[1].str())->body;
  EXPECT_NE(learnerPage.find("<svg role=\"img\""), std::string::npos);
  EXPECT_NE(learnerPage.find("<td>2026-12-20 14:52</td><td class=\"num\">1</td><td class=\"num\">60</td>"),
            std::string::npos);
  // The most missed rule first, with the start of its card from REGLAS.DAT.
  EXPECT_NE(
      learnerPage.find("<th scope=\"row\">19e</th><td class=\"num\">2</td><td>Los verbos que llevan v en el "
                       "infinitivo la conservan en todas sus formas.</td>"),
      std::string::npos)
      << learnerPage;
  const std::string rules = ana.Get(classPath + "/rules")->body;
  // Two grades of María José and one of Luis name 19e, which makes 3. The learners follow with
  // their shares, the largest first.
  EXPECT_NE(rules.find("<th scope=\"row\">19e</th><td class=\"num\">3</td><td>María José (2), Luis (1)</td>"),
            std::string::npos)
      << rules;
  EXPECT_LT(rules.find(">19e<"), rules.find(">3<"));  // 3 missed twice, after 19e's three
  const auto csv = ana.Get(classPath + "/export.csv");
  EXPECT_EQ(csv->body.rfind("\xEF\xBB\xBFlearner,", 0), 0u);
  // Two grades, last 97, best 97, 312 + 200 = 512, the date of the latest grade, then the missed
  // rules with their counts. The last four fields belong to the rule reviews, and she has none.
  EXPECT_NE(csv->body.find("María José,1,1,2,97,97,512,2026-12-20T15:10:00,19e(2) 3(1),,,,\r\n"),
            std::string::npos)
      << csv->body;
  // A learner without grades keeps a row: the counts are 0 and the rest is empty.
  EXPECT_NE(csv->body.find("Nadie,,,0,,,0,,,,,,\r\n"), std::string::npos);
  // The export is ordered by name and not by when learners were added; María José was first on the
  // roster.
  EXPECT_EQ(json::parse(ana.Get(classPath + "/export.json")->body)["learners"][0]["learner"], "Luis");
}

TEST_P(ServerTest, HostileNamesAreRefusedOrShownHarmless) {
  // A learner's name keeps the tutor's rules: no markup, quotes, SQL or formulas.
  for (const char* name : {"<script>alert(1)</script>", "=HYPERLINK(\"http://x\";\"y\")",
                           "Robert'); DROP TABLE learners;--", "O\"Brien", "@SUM(A1)", "a/../../b"}) {
    EXPECT_NE(Admin({"learner", "add", "4ºB", name}).status, 0) << name;
  }
  // A class may bear any printable name; every page shows it as text.
  const std::string hostile = "<script>x</script> \"'&=HYPERLINK(\"y\")";
  // The class goes to Ana, who now has two. substr drops the newline after the code.
  const std::string hostileCode = Admin({"class", "add", hostile, "--teacher=" + Teacher()}).out.substr(0, 6);
  ASSERT_EQ(Admin({"learner", "add", hostile, "-Ana"}).status, 0);
  auto server = Start();
  Browser tablet(server->Port()), ana(server->Port());
  // The ampersand must be escaped along with the rest; the equals sign and the parentheses mean
  // nothing in HTML and stay as they are.
  const std::string escaped = "&lt;script&gt;x&lt;/script&gt; &quot;&#39;&amp;=HYPERLINK(&quot;y&quot;)";
  const auto join = tablet.Get("/join?code=" + hostileCode);
  EXPECT_NE(join->body.find("<h1>" + escaped + "</h1>"), std::string::npos) << join->body;
  ASSERT_EQ(TeacherLogin(ana, "Ana Pérez", kPassword), "303");
  const std::string classes = ana.Get("/teacher/")->body;
  EXPECT_NE(classes.find(escaped), std::string::npos);
  for (const std::string& page : {join->body, classes}) EXPECT_EQ(page.find("<script>x"), std::string::npos);
  std::smatch m;
  // Ana's page also links to 4ºB. The look-ahead picks the link whose text begins with the escaped
  // script tag and keeps that text out of the match.
  ASSERT_TRUE(std::regex_search(classes, m, std::regex("/teacher/class/[0-9]+(?=\">&lt;script)")));
  const std::string csv = ana.Get(m[0].str() + "/export.csv")->body;
  EXPECT_NE(csv.find("\n'-Ana,"), std::string::npos) << csv;
  // Once parsed, the JSON gives back the exact name: the escaping for HTML belongs to the pages
  // and must not reach the stored value.
  EXPECT_EQ(json::parse(ana.Get(m[0].str() + "/export.json")->body)["class"], hostile);
  // A teacher's form is held to the same rules.
  const std::string csrf = Browser::CsrfField(classes);
  // The token is valid, so the 400 is about the name.
  EXPECT_EQ(ana.Post(m[0].str() + "/learners", {{"name", "<b>x</b>"}, {"csrf", csrf}})->status, 400);
}

TEST_P(ServerTest, ImportedRecordsMergeByDateWithoutDuplicates) {
  auto server = Start();
  Browser maria(server->Port());
  const std::string csrf = JoinAs(maria, code, "María José");
  ASSERT_EQ(maria.PostJson("/api/v1/events", Events({{"1", kGrade2}}), csrf)->status, 200);
  Browser ana(server->Port());
  ASSERT_EQ(TeacherLogin(ana, "Ana Pérez", kPassword), "303");
  std::smatch m;
  const std::string classPath = FirstClassPath(ana);
  ASSERT_FALSE(classPath.empty());
  const std::string table = ana.Get(classPath)->body;
  ASSERT_TRUE(std::regex_search(table, m, std::regex("<option value=\"([0-9]+)\">María José")));
  // The later grade is already stored and comes first here, with a Windows line end. Then follow
  // the earlier grade, a blank line, a line that is no grade, and the earlier grade once more.
  const std::string record = std::string(kGrade2) + "\r\n" + kGrade1 + "\n\nbroken,line\n" + kGrade1 + "\n";
  const auto imported = ana.PostFile(classPath + "/import", {{"csrf", Browser::CsrfField(table), "", ""},
                                                             {"learner", m[1].str(), "", ""},
                                                             {"record", record, "Grades.csv", "text/csv"}});
  ASSERT_EQ(imported->status, 200);
  // New is the first copy of the earlier grade. Already there are the later grade, which must
  // match in spite of its line end, and the second copy. One line is unreadable; the blank one is
  // not counted.
  EXPECT_NE(imported->body.find("María José: 1 calificaciones nuevas añadidas; 2 ya estaban; 1 líneas"),
            std::string::npos)
      << imported->body;
  // The imported grade was stored second but is older, so it has to come first.
  EXPECT_EQ(json::parse(maria.Get("/api/v1/files")->body)["grades"],
            std::string(kGrade1) + "\n" + kGrade2 + "\n");
  // The same form without its token field; the learner and the record are still good.
  EXPECT_EQ(ana.PostFile(classPath + "/import",
                         {{"learner", m[1].str(), "", ""}, {"record", record, "Grades.csv", ""}})
                ->status,
            403);
}

TEST_P(ServerTest, AnAnsweredGradeSurvivesSigkillAndSigtermEndsCleanly) {
  auto server = Start();
  Browser tablet(server->Port());
  const std::string csrf = JoinAs(tablet, code, "Luis");
  const std::string cookie = tablet.Cookie("grafolin_learner");
  ASSERT_EQ(tablet.PostJson("/api/v1/events", Events({{"k-1", kGrade1}}), csrf)->status, 200);
  // The kill follows the answer at once, with no chance to write anything more: a grade answered
  // with 200 must already be in the database.
  server->Kill();
  server = Start();
  Browser again(server->Port());
  // The new server has another port but the same data, and the cookie from before the kill still
  // works, so the session was stored as well.
  again.SetCookie("grafolin_learner", cookie);
  EXPECT_EQ(json::parse(again.Get("/api/v1/files")->body)["grades"], std::string(kGrade1) + "\n");
  // After SIGTERM the server ends by itself with status 0; Stop would return -1 had the signal
  // killed it.
  EXPECT_EQ(server->Stop(), 0);
  const std::string log = server->Log();
  EXPECT_NE(log.find(" 127.0.0.1 GET /api/v1/files 200 "), std::string::npos) << log;
  EXPECT_EQ(log.find(code), std::string::npos);  // no join code in the log
  EXPECT_NE(log.find("stopped"), std::string::npos);
}

TEST_P(ServerTest, AFailingDatabaseIsAnswered503AndTheRetryGoesThrough) {
  Browser* tablet = nullptr;
  std::unique_ptr<ServerProcess> server;
  std::unique_ptr<Browser> holder;
  std::string csrf;
  if (backend.url.empty()) {
    // A full disk: the server may write only a little more than it holds.
    const auto size = fs::file_size(backend.dataDir + "/grafolin.db");
    // The 64 KiB above the present size leave room to start and to log a learner in, and soon run
    // out under the batches below.
    server = Start(static_cast<long>(size + 64 * 1024));
  } else {
    server = Start();
  }
  holder = std::make_unique<Browser>(server->Port());
  tablet = holder.get();
  csrf = JoinAs(*tablet, code, "Luis");
  ASSERT_FALSE(csrf.empty());
  std::map<int, int> statuses;
  if (backend.url.empty()) {
    const std::string save(4096, 'A');
    // Each batch brings about 3.4 KB of review lines and a 4 KB save under new ids, so the files
    // keep growing until a write fails. Forty batches is the bound if that never happens.
    for (int batch = 0; batch < 40 && statuses[503] == 0; ++batch) {
      json events = json::array();
      for (int i = 0; i < 20; ++i) {
        events.push_back({{"id", "f" + std::to_string(batch) + "-" + std::to_string(i)},
                          {"kind", "review"},
                          {"line", "2026-12-20T10:00:00," + std::string(150, 'x')}});
      }
      events.push_back(
          {{"id", "s" + std::to_string(batch)}, {"kind", "save"}, {"data", save.substr(0, 4096)}});
      ++statuses[tablet->PostJson("/api/v1/events", json{{"events", events}}.dump(), csrf)->status];
    }
    EXPECT_GT(statuses[503], 0);
  } else {
    // Cuts the server's open connections while PostgreSQL goes on running, so it has to notice the
    // loss and connect again.
    PostgresInstance::Shared().DropConnections(backend.url);
    for (int tries = 0; tries < 20; ++tries) {
      // Every try sends the same id, so even if an earlier one was stored without an answer, the
      // grade must appear once in the files below.
      const int status = tablet->PostJson("/api/v1/events", Events({{"p-1", kGrade1}}), csrf)->status;
      ++statuses[status];
      if (status == 200) break;
    }
    EXPECT_EQ(statuses[200], 1);
    EXPECT_EQ(json::parse(tablet->Get("/api/v1/files")->body)["grades"], std::string(kGrade1) + "\n");
  }
  // Whatever the database did, the page saw success or a 503 that tells it to try again. Asking
  // for statuses[503] above may have added an entry with count 0, which this check allows.
  for (const auto& [status, count] : statuses) EXPECT_TRUE(status == 200 || status == 503) << status;
  // Still serving, and saying so.
  EXPECT_EQ(tablet->Get("/").value().status, 200);
  EXPECT_EQ(server->Stop(), 0) << server->Log();
}

// SQLite opens the database of a folder the server may not write in read
// only, and then cannot make its log beside it: the server says so with the
// database's path and does not start. The log's place taken by a folder
// stands for that where permissions bind no one (root).
TEST_P(ServerTest, ADataFolderThatCannotBeWrittenIsSaidWithItsPath) {
  if (!backend.url.empty()) GTEST_SKIP() << "the folder of SQLite's database";
  const std::string db = backend.dataDir + "/grafolin.db";
  fs::create_directory(db + "-wal");
  // A command and the start of the server must both stop at the same message. RunServerCommand
  // waits for the program to end, so it returns from the second only because the server refuses to
  // start.
  for (const auto& args : {Base({"export", "4ºB"}), Base({"--listen=127.0.0.1:0"})}) {
    const CommandResult r = RunServerCommand(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("grafolin-server: " + db + ": cannot be written"), std::string::npos) << r.err;
  }
  fs::remove(db + "-wal");
  // With the folder out of the way the same command works, so the refusals did no harm to the
  // database.
  EXPECT_EQ(Admin({"export", "4ºB"}).status, 0);
}

TEST_P(ServerTest, OverHttpsCookiesAreSecureAndTheLoginSaysNothingOfHttp) {
  const std::string key = backend.dataDir + "/key.pem", cert = backend.dataDir + "/cert.pem";
  // A key and a certificate signed with itself, valid for one day, made anew in the test's own
  // data folder.
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " +
                           key + " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string courses = fs::path(std::getenv("GRAFOLIN_COURSE_DIR")).parent_path().string();
  // Built without Start(), which takes no further options. Base passes PostgreSQL's connection
  // string on the command line this time.
  ServerProcess server(
      Base({"--web=" + webDir, "--courses=" + courses, "--tls-cert=" + cert, "--tls-key=" + key}));
  ASSERT_TRUE(server.Running()) << server.Log();
  httplib::SSLClient client("127.0.0.1", server.Port());
  // No authority has signed the certificate, so the client would otherwise turn it down before any
  // request was made.
  client.enable_server_certificate_verification(false);
  const auto login = client.Get("/teacher/login");
  ASSERT_TRUE(login) << httplib::to_string(login.error());
  EXPECT_EQ(login->status, 200);
  EXPECT_EQ(login->body.find("HTTPS"), std::string::npos);
  EXPECT_NE(login->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);
  // A certificate that cannot be read is said, and the server does not start.
  EXPECT_NE(RunServerCommand(Base({"--listen=127.0.0.1:0", "--tls-cert=" + key, "--tls-key=" + key})).status,
            0);
}

// A review line of rule `rule` rated `rating`, `days` from the server's
// today (its local clock).
std::string Review(int days, const std::string& rule, int rating) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Going through a day number lets the days run back over the ends of months and years. tm counts
  // years from 1900 and months from 0, hence the two corrections.
  const long today = record::DayNumber({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
  return record::FormatDate(record::DateOfDay(today + days)) + "T09:30:00,1," + rule + "," +
         std::to_string(rating);
}

// The part of `page` from the row headed by `name` to that row's end.
std::string RowOf(const std::string& page, const std::string& name) {
  // The closing tags are part of the search, so a name elsewhere on the page does not match. The
  // result stops before "</tr>", which lets a test compare the row's last cells with ends_with. It
  // is empty when there is no such row.
  const std::size_t at = page.find(">" + name + "</a></th>");
  return at == std::string::npos ? "" : page.substr(at, page.find("</tr>", at) - at);
}

TEST_P(ServerTest, TeacherSeesEachLearnersRulesKnownDueAndForgottenNeverMixed) {
  auto server = Start();
  Browser maria(server->Port()), luis(server->Port());
  // María: 12 forgotten once, 19e twice, both long due; 3 learnt today.
  const std::string mariaCsrf = JoinAs(maria, code, "María José");
  // A first review cannot count as forgetting. Rule 19e is rated 1 three times, which makes two
  // lapses; 12 is rated 3 and then 1, which makes one; 3 is rated 3 today and is the one known. In
  // all: 3 reviewed, 1 known, 2 due.
  const std::string mariaLog = Events({{"r1", Review(-40, "12", 3)},
                                       {"r2", Review(-39, "12", 1)},
                                       {"r3", Review(-30, "19e", 1)},
                                       {"r4", Review(-20, "19e", 1)},
                                       {"r5", Review(-10, "19e", 1)},
                                       {"r6", Review(0, "3", 3)}},
                                      "review");
  ASSERT_EQ(maria.PostJson("/api/v1/events", mariaLog, mariaCsrf)->status, 200);
  // Luis, with the same event ids: 5 forgotten once and due; 7 and 8 learnt today.
  const std::string luisCsrf = JoinAs(luis, code, "Luis");
  // The ids r1 to r4 are also in María José's log, so a server that mixed up the two learners
  // would drop these lines as repeats. Expected are 3 reviewed, 2 known and 1 due.
  const std::string luisLog = Events({{"r1", Review(-5, "5", 1)},
                                      {"r2", Review(-4, "5", 1)},
                                      {"r3", Review(0, "7", 3)},
                                      {"r4", Review(0, "8", 4)}},
                                     "review");
  ASSERT_EQ(luis.PostJson("/api/v1/events", luisLog, luisCsrf)->status, 200);

  // Each tablet gets back only its learner's own log.
  const json mariaFiles = json::parse(maria.Get("/api/v1/files")->body);
  EXPECT_EQ(mariaFiles["reviews"].get<std::string>().rfind(Review(-40, "12", 3) + "\n", 0), 0u);
  // Only Luis reviewed rule 5. The commas on both sides keep the search from matching a rating,
  // which ends its line.
  EXPECT_EQ(mariaFiles["reviews"].get<std::string>().find(",5,"), std::string::npos);
  // Compared whole: every line that was sent, by date, and nothing else.
  EXPECT_EQ(json::parse(luis.Get("/api/v1/files")->body)["reviews"],
            Review(-5, "5", 1) + "\n" + Review(-4, "5", 1) + "\n" + Review(0, "7", 3) + "\n" +
                Review(0, "8", 4) + "\n");

  Browser ana(server->Port());
  ASSERT_EQ(TeacherLogin(ana, "Ana Pérez", kPassword), "303");
  const std::string classPath = FirstClassPath(ana);
  ASSERT_FALSE(classPath.empty());
  const std::string table = ana.Get(classPath)->body;
  EXPECT_NE(table.find("<th scope=\"col\"><abbr title=\"sabidas / repasadas\">Reglas sabidas</abbr></th>"),
            std::string::npos);
  // Known of reviewed, due today, most forgotten; nothing for Nadie.
  const struct {
    const char* learner;
    std::string cells;
  } rows[] = {
      {"María José", "<td class=\"num\">1 / 3</td><td class=\"num\">2</td><td>19e (2), 12 (1)</td>"},
      {"Luis", "<td class=\"num\">2 / 3</td><td class=\"num\">1</td><td>5 (1)</td>"},
      {"Nadie", "<td class=\"num\"></td><td class=\"num\"></td><td></td>"},
  };
  std::map<std::string, std::string> pages;
  for (const auto& row : rows) {
    const std::string cells = RowOf(table, row.learner);
    // These are the last three cells of the row, so the grade columns before them do not matter
    // here.
    EXPECT_TRUE(cells.ends_with(row.cells)) << row.learner << ": " << cells;
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(table, m, std::regex("/teacher/learner/([0-9]+)\">" + std::string(row.learner))));
    // Kept by name, because the checks below need each learner's page after the loop.
    pages[row.learner] = ana.Get("/teacher/learner/" + m[1].str())->body;
  }

  // Each learner's page: the figures, the due rules, the most forgotten with
  // the start of their cards, and none of the other learner's rules.
  const std::string& mariaPage = pages["María José"];
  EXPECT_NE(mariaPage.find("<p>Reglas repasadas: 3 · sabidas: 1 · para repasar hoy: 2</p>"),
            std::string::npos)
      << mariaPage;
  // Both rules are long overdue, and the test accepts either order, since which is more urgent
  // depends on how the server rates them.
  EXPECT_TRUE(std::regex_search(mariaPage, std::regex("la más urgente primero: (19e, 12|12, 19e)</p>")));
  EXPECT_NE(mariaPage.find("<caption>Reglas más olvidadas</caption>"), std::string::npos);
  EXPECT_NE(
      mariaPage.find("<tr><th scope=\"row\">19e</th><td class=\"num\">2</td><td>Los verbos que llevan v "
                     "en el infinitivo la conservan en todas sus formas.</td></tr>"),
      std::string::npos);
  EXPECT_LT(mariaPage.find(">19e</th>"), mariaPage.find(">12</th>"));
  EXPECT_EQ(mariaPage.find(">5</th>"), std::string::npos);
  const std::string& luisPage = pages["Luis"];
  EXPECT_NE(luisPage.find("<p>Reglas repasadas: 3 · sabidas: 2 · para repasar hoy: 1</p>"), std::string::npos)
      << luisPage;
  EXPECT_NE(luisPage.find("la más urgente primero: 5</p>"), std::string::npos);
  EXPECT_NE(luisPage.find("<tr><th scope=\"row\">5</th><td class=\"num\">1</td>"), std::string::npos);
  EXPECT_EQ(luisPage.find(">19e</th>"), std::string::npos);
  const std::string& nadiePage = pages["Nadie"];
  EXPECT_NE(nadiePage.find("<p>Aún no ha repasado ninguna regla.</p>"), std::string::npos);
  // Without reviews the line of figures is left out, not shown with zeros.
  EXPECT_EQ(nadiePage.find("Reglas repasadas"), std::string::npos);

  // The class's rules: forgotten most first, by whom, and for whom due today.
  const std::string rules = ana.Get(classPath + "/rules")->body;
  // The cells are the rule, how often it was forgotten, by whom, and who has it due today.
  for (const char* row :
       {"<th scope=\"row\">19e</th><td class=\"num\">2</td><td>María José (2)</td><td>María José</td>",
        "<th scope=\"row\">12</th><td class=\"num\">1</td><td>María José (1)</td><td>María José</td>",
        "<th scope=\"row\">5</th><td class=\"num\">1</td><td>Luis (1)</td><td>Luis</td>"}) {
    EXPECT_NE(rules.find(row), std::string::npos) << row << "\n" << rules;
  }
  EXPECT_LT(rules.find(">19e</th>"), rules.find(">12</th>"));
  EXPECT_NE(rules.find("<caption>Reglas más olvidadas: 4ºB</caption>"), std::string::npos);

  // The exports carry the same figures.
  const std::string csv = ana.Get(classPath + "/export.csv")->body;
  EXPECT_NE(csv.find(",missed_rules,rules_reviewed,rules_known,rules_due,most_forgotten\r\n"),
            std::string::npos);
  // With no grades sent, the number of grades and the time are 0 and the marks and dates are
  // empty. The figures at the end, 3, 1 and 2, are those of her page.
  EXPECT_NE(csv.find("\nMaría José,,,0,,,0,,,3,1,2,19e(2) 12(1)\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nLuis,,,0,,,0,,,3,2,1,5(1)\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nNadie,,,0,,,0,,,,,,\r\n"), std::string::npos) << csv;
  const json learners = json::parse(ana.Get(classPath + "/export.json")->body)["learners"];
  ASSERT_EQ(learners.size(), 3u);
  // By name: Luis is 0, María José 1 and Nadie 2. Parsing the expected text makes the comparison
  // independent of spacing and of the order of the keys.
  EXPECT_EQ(learners[0]["rules"], json::parse(R"({"reviewed":3,"known":2,"due":1,
                                                  "most_forgotten":[{"rule":"5","lapses":1}]})"));
  EXPECT_EQ(learners[1]["rules"]["most_forgotten"], json::parse(R"([{"rule":"19e","lapses":2},
                                                                    {"rule":"12","lapses":1}])"));
  // A learner without reviews has zeros and an empty list here, where the CSV leaves the cells
  // empty.
  EXPECT_EQ(learners[2]["rules"], json::parse(R"({"reviewed":0,"known":0,"due":0,"most_forgotten":[]})"));
}

// Several processes share only a PostgreSQL.
class PostgresServerTest : public ServerTest {};

TEST_P(PostgresServerTest, TwoProcessesShareTheSessions) {
  auto first = Start();
  auto second = Start();
  Browser tablet(first->Port());
  const std::string csrf = JoinAs(tablet, code, "Luis");
  Browser same(second->Port());
  // The learner joined through the first server. The second never saw that login, so it has to
  // find both the session and its token in the database.
  same.SetCookie("grafolin_learner", tablet.Cookie("grafolin_learner"));
  ASSERT_EQ(same.PostJson("/api/v1/events", Events({{"t-1", kGrade1}}), csrf)->status, 200);
  // t-1 was stored through the second server and is sent again to the first. It is reported as
  // committed and, as the last check shows, stays a single line.
  ASSERT_EQ(tablet.PostJson("/api/v1/events", Events({{"t-1", kGrade1}, {"t-2", kGrade2}}), csrf)->status,
            200);
  EXPECT_EQ(json::parse(same.Get("/api/v1/files")->body)["grades"],
            std::string(kGrade1) + "\n" + kGrade2 + "\n");
}

// Runs each ServerTest once on SQLite and once on PostgreSQL, with GetParam() giving the kind to
// Backend.
INSTANTIATE_TEST_SUITE_P(Databases, ServerTest, kBackends);
INSTANTIATE_TEST_SUITE_P(Databases, PostgresServerTest, ::testing::Values(std::string("postgresql")));

}  // namespace
}  // namespace server_test
