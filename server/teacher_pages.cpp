// The teacher's pages: login, classes, the class table, a learner's page
// with every attempt and a chart, the class's rules, exports and the import
// of a record file. Each page checks that the class or learner is the
// teacher's own; each form that changes data checks the session's CSRF token.
#include <algorithm>
#include <cstdio>

#include "server/class_table.h"
#include "server/html.h"
#include "server/messages.h"
#include "server/record_bridge.h"
#include "server/rule_cards.h"
#include "server/web_context.h"

namespace server {

namespace {

using record::Duration;

// Turns a stamp such as "2024-05-01T10:30:00" into "2024-05-01 10:30": the first ten characters, a
// space in place of the eleventh, then the next five.
std::string When(const std::string& stamp) {
  // Sixteen characters are what the two cuts need (11 + 5). A shorter stamp, the empty one
  // included, is shown as it stands, because substr throws when it starts past the end.
  if (stamp.size() < 16) return stamp;
  return stamp.substr(0, 10) + " " + stamp.substr(11, 5);
}

// A form field, from a urlencoded or a multipart body.
std::string Field(const httplib::Request& req, const char* name) {
  // Parameters are looked at before multipart parts, and a field found in neither gives an empty
  // string, so callers treat a missing field and an empty one alike.
  if (req.has_param(name)) return req.get_param_value(name);
  if (req.has_file(name)) return req.get_file_value(name).content;
  return {};
}

// Reads an id made of digits alone. Anything else gives 0, which OwnClass and OwnLearner refuse
// without a lookup: "42" gives 42, while "", "-3" and "4a" give 0.
std::int64_t Number(const std::string& text) {
  // Eighteen digits always fit in 64 signed bits, so stoll cannot throw out of range here. The
  // digit test also keeps out the signs and leading blanks that stoll would accept.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoll(text);
}

// One request on behalf of a logged-in teacher. A handler builds it first and tests it as a bool;
// when it is false or one of the checks fails, the reply has already been written and the handler
// must simply return. It holds references to the request and the response, so it must not outlive
// the handler.
class TeacherRequest {
 public:
  TeacherRequest(WebContext& web, const httplib::Request& req, httplib::Response& res)
      : web_(web), req_(req), res_(res), session_(SessionOf(web, req, kTeacherCookie, "teacher")) {
    // The redirect is written during construction, so a handler that carried on after a false test
    // would overwrite it.
    if (!session_) Redirect(res_, "/teacher/login");
  }
  explicit operator bool() const { return session_.has_value(); }
  // This and Csrf read the optional session without testing it, so they may be called only after
  // the bool test has passed. The same holds for FormChecked, OwnClass, OwnLearner and Nav, which
  // rely on them.
  std::int64_t TeacherId() const { return session_->subjectId; }
  const std::string& Csrf() const { return session_->csrf; }

  // For a form that changes data: false (and 403 sent) without its token.
  bool FormChecked() {
    // The token goes through Field because the import form is multipart and the other forms are
    // urlencoded. A missing token is compared as an empty string.
    if (SameSecret(Field(req_, "csrf"), session_->csrf)) return true;
    SendMessage(res_, 403, text::kFormExpired);
    return false;
  }

  // The class of the path when it is this teacher's; else 404 sent.
  std::optional<SchoolClass> OwnClass(std::int64_t id) {
    // Number gives 0 for an unusable id, so such a request skips the database and falls through to
    // the same 404.
    auto found = id > 0 ? web_.storage.FindClass(id) : std::nullopt;
    // A class of another teacher gets the same reply as one that does not exist, so the answer
    // does not reveal which ids are taken.
    if (found && found->teacherId == TeacherId()) return found;
    SendMessage(res_, 404, text::kNotFound);
    return std::nullopt;
  }

  // A learner carries no teacher id, so ownership is decided through the class: learner, then its
  // class, then that class's teacher. Both records are returned so that the caller needs no second
  // lookup. A failure at any of the three steps sends the same 404.
  std::optional<std::pair<Learner, SchoolClass>> OwnLearner(std::int64_t id) {
    const auto learner = id > 0 ? web_.storage.FindLearner(id) : std::nullopt;
    const auto found = learner ? web_.storage.FindClass(learner->classId) : std::nullopt;
    if (found && found->teacherId == TeacherId()) return std::make_pair(*learner, *found);
    SendMessage(res_, 404, text::kNotFound);
    return std::nullopt;
  }

  // The extra argument goes into the page unescaped, so it must be finished markup; callers escape
  // the text inside their link themselves. Logout is a POST form with the token, not a link,
  // because its handler runs FormChecked.
  std::string Nav(const std::string& extra = "") const {
    return "<nav><a href=\"/teacher/\">" + Html(text::kBackToClasses) + "</a>" + extra +
           "<form class=\"inline\" method=\"post\" action=\"/teacher/logout\">" + CsrfField(Csrf()) +
           "<button type=\"submit\">" + Html(text::kLogout) + "</button></form></nav>\n";
  }

 private:
  WebContext& web_;
  const httplib::Request& req_;
  httplib::Response& res_;
  std::optional<Session> session_;
};

// Course 2 has its own directory; every other number falls back to the first course's.
std::filesystem::path RulesFile(const WebContext& web, int course) {
  return web.coursesDir / (course == 2 ? "course2" : "course") / "REGLAS.DAT";
}

// Serves the first visit as well as the refusals: Login calls it again with status 429 or 401 and
// a message, and the GET route passes 200 and an empty message, which leaves the error paragraph
// out.
void LoginPage(WebContext& web, const httplib::Request& req, httplib::Response& res, int status,
               const std::string& message) {
  // Nobody is logged in yet, so there is no session token to put in the form. FormToken supplies
  // one instead, and FormTokenMatches checks it when the form comes back to Login.
  const std::string token = FormToken(web, req, res);
  std::string body;
  if (!message.empty()) body += "<p class=\"error\" role=\"alert\">" + Html(message) + "</p>\n";
  if (!web.https) body += "<p class=\"note\">" + Html(text::kPlainHttp) + "</p>\n";
  body += "<form method=\"post\" action=\"/teacher/login\">" + CsrfField(token) + "\n<label for=\"name\">" +
          Html(text::kNameLabel) +
          "</label>\n<input id=\"name\" name=\"name\" required autocomplete=\"username\" maxlength=\"100\">\n"
          "<label for=\"password\">" +
          Html(text::kPasswordLabel) +
          "</label>\n<input id=\"password\" name=\"password\" type=\"password\" required "
          "autocomplete=\"current-password\" maxlength=\"1000\">\n<button type=\"submit\">" +
          Html(text::kLoginButton) + "</button>\n</form>\n";
  SendPage(res, status, text::kLoginTitle, body);
}

// The order of the steps matters: first the form token, then the two limits, then the password. A
// request over a limit is turned away before a teacher is looked up or a password is tested.
void Login(WebContext& web, const httplib::Request& req, httplib::Response& res) {
  if (!FormTokenMatches(req)) return SendMessage(res, 403, text::kFormExpired);
  const std::string name = req.get_param_value("name");
  const std::string password = req.get_param_value("password");
  // The same key serves the attempt counter and the teacher lookup, so spellings that NameKey
  // makes equal share one count.
  const std::string account = NameKey(TrimmedName(name));
  // Either limit is enough to refuse. The address limit covers one client trying many names, the
  // account limit many clients trying one name.
  if (!web.loginByAddress.Allowed(req.remote_addr) || !web.loginByAccount.Allowed(account)) {
    return LoginPage(web, req, res, 429, text::kTooMany);
  }
  // An unusable name is not looked up, but it goes on through the password test and is counted as
  // a failure like any other.
  const auto teacher = NameFault(name).empty() ? web.storage.FindTeacher(account) : std::nullopt;
  // The password is tested even when no teacher was found, against a substitute hash, so that an
  // unknown name costs the same kind of work as a wrong password and the reply time says little
  // about which names exist.
  const bool matches = PasswordMatches(teacher ? teacher->passwordHash : web.unknownAccountHash, password);
  // Both conditions are needed: a password that happened to match the substitute hash must still
  // not log in, as there is no teacher whose id the session could take.
  if (!teacher || !matches) {
    web.loginByAddress.Failed(req.remote_addr);
    web.loginByAccount.Failed(account);
    return LoginPage(web, req, res, 401, text::kLoginFailed);
  }
  // Only the account's count is told of the success. The address keeps its failures, so logging in
  // to one account does not clear the attempts made on others.
  web.loginByAccount.Succeeded(account);
  // Each login gets its own random CSRF token, kept in the session; FormChecked later compares the
  // forms with it.
  StartSession(web, res, kTeacherCookie, Session{"teacher", teacher->id, RandomToken()},
               kTeacherSessionSeconds);
  Redirect(res, "/teacher/");
}

// Lists the teacher's classes with their join codes, followed by the form that AddClass receives.
// The page is still complete for a teacher with no class: a note, an empty list and the form.
void ClassesPage(WebContext& web, TeacherRequest& teacher, httplib::Response& res) {
  std::string body = teacher.Nav() + "<h2>" + Html(text::kClasses) + "</h2>\n";
  const auto classes = web.storage.TeacherClasses(teacher.TeacherId());
  if (classes.empty()) body += "<p>" + Html(text::kNoClasses) + "</p>\n";
  body += "<ul>\n";
  for (const SchoolClass& c : classes) {
    body += "<li><a href=\"/teacher/class/" + std::to_string(c.id) + "\">" + Html(c.name) + "</a> (" +
            Html(text::kJoinCode) + ": <span class=\"code\">" + Html(c.code) + "</span>)</li>\n";
  }
  body += "</ul>\n<h2>" + Html(text::kNewClass) +
          "</h2>\n<form method=\"post\" action=\"/teacher/classes\">" + CsrfField(teacher.Csrf()) +
          "\n<label for=\"class\">" + Html(text::kClassName) +
          "</label>\n<input id=\"class\" name=\"name\" required maxlength=\"100\">\n<label for=\"course\">" +
          Html(text::kCourse) +
          "</label>\n<select id=\"course\" name=\"course\"><option value=\"1\">1</option>"
          "<option value=\"2\">2</option></select>\n<button type=\"submit\">" +
          Html(text::kCreate) + "</button>\n</form>\n";
  SendPage(res, 200, text::kClasses, body);
}

void AddClass(WebContext& web, TeacherRequest& teacher, const httplib::Request& req, httplib::Response& res) {
  if (!teacher.FormChecked()) return;
  const std::string name = req.get_param_value("name");
  // The form offers 1 and 2; anything else is refused, never made a class of
  // the first course.
  const std::string courseText = req.has_param("course") ? req.get_param_value("course") : "1";
  // A request without the field counts as course 1, but a field that is present and empty is
  // refused along with "3" or "two".
  if (courseText != "1" && courseText != "2") return SendMessage(res, 400, text::kCourseUnknown);
  const int course = courseText == "2" ? 2 : 1;
  if (!NameFault(name).empty()) return SendMessage(res, 400, text::kNameUnusable);
  // Each round draws a new join code. A code already taken leads to another round, a name already
  // taken ends the loop, and success redirects to the new class. The limit of 100 keeps the loop
  // finite.
  for (int tries = 0; tries < 100; ++tries) {
    const std::string code = JoinCode();
    if (web.storage.FindClassByCode(code)) continue;
    if (web.storage.FindClassByName(TrimmedName(name))) break;
    // The two lookups above do not reserve anything, so another request can take the code or the
    // name before the insert. The insert's own result therefore decides, and a refusal goes round
    // again with a fresh code and a fresh look at the name.
    if (web.storage.AddClass(TrimmedName(name), code, teacher.TeacherId(), course) == AddResult::kAdded) {
      return Redirect(res, "/teacher/class/" + std::to_string(web.storage.FindClassByCode(code)->id));
    }
  }
  SendMessage(res, 409, text::kNameInUse);
}

// "19e (2), 12 (1)": codes or names with their counts.
std::string CountsList(const std::vector<std::pair<std::string, int>>& counts) {
  // Each text is escaped here and the result is ready markup, so callers must not escape it again.
  std::string list;
  for (const auto& [what, count] : counts) {
    list += (list.empty() ? "" : ", ") + Html(what) + " (" + std::to_string(count) + ")";
  }
  return list;
}

// A learner's rules in the class table: known of reviewed, due today, most
// forgotten; empty cells for a learner who has reviewed none.
std::string RuleCells(const record::RuleReport& rules) {
  // Three cells are returned in both cases, matching the three rule headings of the class table;
  // fewer would shift the row.
  if (rules.rules == 0) return "<td class=\"num\"></td><td class=\"num\"></td><td></td>";
  return "<td class=\"num\">" + std::to_string(rules.known) + " / " + std::to_string(rules.rules) +
         "</td><td class=\"num\">" + std::to_string(rules.due) + "</td><td>" +
         CountsList(rules.mostForgotten) + "</td>";
}

// Reshapes a list of counts into the map that RuleStarts takes. Should a code occur twice, the
// first count stays.
std::map<std::string, int> CodesOf(const std::vector<std::pair<std::string, int>>& counts) {
  return {counts.begin(), counts.end()};
}

// Shows the class table and the two forms for adding a learner and importing a record. Import also
// calls it directly to show its result as the notice; the GET route passes an empty notice.
void ClassPage(WebContext& web, TeacherRequest& teacher, const SchoolClass& c, httplib::Response& res,
               const std::string& notice) {
  const ClassFigures figures = FiguresOfClass(web.storage, c, Today());
  const std::string id = std::to_string(c.id);
  std::string body = teacher.Nav() + "<p>" + Html(text::kJoinCode) + ": <span class=\"code\">" +
                     Html(c.code) + "</span> · " + Html(text::kCourse) + " " + std::to_string(c.course) +
                     "</p>\n";
  if (!notice.empty()) body += "<p class=\"note\" role=\"status\">" + Html(notice) + "</p>\n";
  body += "<p><a href=\"/teacher/class/" + id + "/export.csv\">" + Html(text::kExportCsv) +
          "</a> · <a href=\"/teacher/class/" + id + "/export.json\">" + Html(text::kExportJson) +
          "</a> · <a href=\"/teacher/class/" + id + "/rules\">" + Html(text::kRulesLink) + "</a></p>\n";
  body += "<table>\n<caption>" + Html(c.name) + "</caption>\n<thead><tr><th scope=\"col\">" +
          Html(text::kLearnerCol) + "</th><th scope=\"col\">" + Html(text::kExerciseNow) + "</th>";
  // The headings and the cells of each row run over the same 1 to exerciseCount, so the columns
  // line up whatever a learner has done.
  for (int e = 1; e <= figures.exerciseCount; ++e) {
    body += "<th scope=\"col\"><abbr title=\"" + Html(text::kExercise) + " " + std::to_string(e) + ", " +
            Html(text::kLastBest) + "\">" + std::to_string(e) + "</abbr></th>";
  }
  body += "<th scope=\"col\">" + Html(text::kAttempts) + "</th><th scope=\"col\">" + Html(text::kTime) +
          "</th><th scope=\"col\">" + Html(text::kLastWork) + "</th><th scope=\"col\"><abbr title=\"" +
          Html(text::kKnownOfReviewed) + "\">" + Html(text::kRulesKnownCol) +
          "</abbr></th><th scope=\"col\">" + Html(text::kDueCol) + "</th><th scope=\"col\">" +
          Html(text::kMostForgotten) + "</th></tr></thead>\n<tbody>\n";
  for (const LearnerFigures& l : figures.learners) {
    body += "<tr><th scope=\"row\"><a href=\"/teacher/learner/" + std::to_string(l.learner.id) + "\">" +
            Html(l.learner.name) + "</a></th><td class=\"num\">" +
            (l.exerciseNow ? std::to_string(l.exerciseNow) : Html(text::kNotStarted)) + "</td>";
    for (int e = 1; e <= figures.exerciseCount; ++e) {
      // The summary has entries only for exercises with results, so find is used and a missing one
      // gives a blank cell. With a last grade of 70 and a best of 90 the cell reads "70 / 90".
      const auto found = l.summary.exercises.find(e);
      body += "<td class=\"num\">" +
              (found == l.summary.exercises.end()
                   ? std::string()
                   : std::to_string(found->second.last) + " / " + std::to_string(found->second.best)) +
              "</td>";
    }
    // With no attempts the time cell is left blank instead of showing a duration of zero, while
    // the count still shows 0.
    body += "<td class=\"num\">" + std::to_string(l.attempts) + "</td><td class=\"num\">" +
            (l.attempts ? Duration(l.seconds) : "") + "</td><td>" + Html(When(l.lastWork)) + "</td>" +
            RuleCells(l.rules) + "</tr>\n";
  }
  body += "</tbody>\n</table>\n<p class=\"note\">" + Html(text::kKnownNote) + "</p>\n";
  body +=
      "<h2>" + Html(text::kAddLearner) + "</h2>\n<form method=\"post\" action=\"/teacher/class/" + id +
      "/learners\">" + CsrfField(teacher.Csrf()) + "\n<label for=\"learner\">" + Html(text::kLearnerName) +
      "</label>\n<input id=\"learner\" name=\"name\" required maxlength=\"100\">\n<button type=\"submit\">" +
      Html(text::kAdd) + "</button>\n</form>\n";
  // The file needs a multipart body, so the token and the learner's id arrive as parts too. That
  // is why Import and FormChecked read them with Field.
  body += "<h2>" + Html(text::kImportTitle) + "</h2>\n<form method=\"post\" action=\"/teacher/class/" + id +
          "/import\" enctype=\"multipart/form-data\">" + CsrfField(teacher.Csrf()) +
          "\n<label for=\"import-learner\">" + Html(text::kImportLearner) +
          "</label>\n<select id=\"import-learner\" name=\"learner\" required>";
  for (const LearnerFigures& l : figures.learners) {
    body += "<option value=\"" + std::to_string(l.learner.id) + "\">" + Html(l.learner.name) + "</option>";
  }
  body += "</select>\n<label for=\"record\">" + Html(text::kImportFile) +
          "</label>\n<input id=\"record\" name=\"record\" type=\"file\" accept=\".csv,text/csv\" required>\n"
          "<button type=\"submit\">" +
          Html(text::kImportButton) + "</button>\n</form>\n";
  SendPage(res, 200, c.name, body);
}

void AddLearner(WebContext& web, TeacherRequest& teacher, const SchoolClass& c, const httplib::Request& req,
                httplib::Response& res) {
  if (!teacher.FormChecked()) return;
  const std::string name = req.get_param_value("name");
  if (!LearnerNameFault(name).empty()) return SendMessage(res, 400, text::kNameUnusable);
  // The name is stored in two forms: the normalised one for display and the key by which equal
  // names are recognised within the class. Any result other than kAdded is reported as a name in
  // use.
  if (web.storage.AddLearner(c.id, NormalName(name), NameKey(name)) != AddResult::kAdded) {
    return SendMessage(res, 409, text::kNameInUse);
  }
  // Redirecting after the change means that reloading the page afterwards does not send the form
  // again.
  Redirect(res, "/teacher/class/" + std::to_string(c.id));
}

void Import(WebContext& web, TeacherRequest& teacher, const SchoolClass& c, const httplib::Request& req,
            httplib::Response& res) {
  if (!teacher.FormChecked()) return;
  const auto learner = web.storage.FindLearner(Number(Field(req, "learner")));
  // The caller has shown that the class is the teacher's, so it is enough that the learner belongs
  // to it. The id comes from the form and could name a learner of any class.
  if (!learner || learner->classId != c.id) return SendMessage(res, 404, text::kNotFound);
  const std::string record = Field(req, "record");
  std::vector<std::string> lines;
  int bad = 0;
  // Splits the file at line feeds. With "a\r\nb" the first line ends at 2 and the next starts at
  // 3; no further line feed is found, so the end becomes the size, 4, and the start becomes 5,
  // which stops the loop. A last line without a line feed is thus kept.
  for (std::size_t start = 0; start < record.size();) {
    std::size_t end = record.find('\n', start);
    if (end == std::string::npos) end = record.size();
    std::string line = record.substr(start, end - start);
    start = end + 1;
    // The carriage return goes before the test for an empty line, so the blank lines of a file
    // with CR LF endings are skipped and not counted as bad.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Spreadsheets and editors may put a UTF-8 byte order mark before the first line; left in
    // place it would become part of the first field.
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (line.empty()) continue;
    GradeLine g;
    // The parsed result is used only as a test. The original text of the line is what goes to
    // storage, and a line that fails is counted without stopping the import.
    if (ParseGradeLine(line, g)) {
      lines.push_back(line);
    } else {
      ++bad;
    }
  }
  // Storage skips lines the record already has, so the difference gives those already known. With
  // 12 readable lines, 9 of them new, and 2 unreadable, the notice gives 9, 3 and 2.
  const int added = web.storage.ImportGrades(learner->id, lines);
  ClassPage(web, teacher, c, res,
            learner->name + ": " + std::to_string(added) + text::kImported +
                std::to_string(static_cast<int>(lines.size()) - added) + text::kImportedKnown +
                std::to_string(bad) + text::kImportedBad);
}

// Grades over time: one point an attempt in the order they were made.
std::string Chart(const std::vector<GradeLine>& attempts) {
  constexpr int kWidth = 640, kHeight = 240, kLeft = 40, kBottom = 24, kTop = 10;
  // The plot is 590 wide (640 - 40 - 10) and 206 high (240 - 24 - 10), with the left margin kept
  // for the grade labels.
  const int plotWidth = kWidth - kLeft - 10, plotHeight = kHeight - kBottom - kTop;
  std::string svg = "<svg role=\"img\" aria-labelledby=\"chart-title\" width=\"" + std::to_string(kWidth) +
                    "\" height=\"" + std::to_string(kHeight) + "\" viewBox=\"0 0 " + std::to_string(kWidth) +
                    " " + std::to_string(kHeight) +
                    "\" xmlns=\"http://www.w3.org/2000/svg\">\n<title id=\"chart-title\">" +
                    Html(text::kChartTitle) + "</title>\n";
  for (int grade = 0; grade <= 100; grade += 25) {
    // SVG counts y downwards, so the height is subtracted from the base line at 216. Grade 0 lies
    // at 216, grade 50 at 113 and grade 100 at 10.
    const int y = kTop + plotHeight - grade * plotHeight / 100;
    svg += "<line x1=\"" + std::to_string(kLeft) + "\" x2=\"" + std::to_string(kWidth - 10) + "\" y1=\"" +
           std::to_string(y) + "\" y2=\"" + std::to_string(y) + "\" stroke=\"#8a8a8a\" stroke-width=\"1\"/>" +
           "<text x=\"4\" y=\"" + std::to_string(y + 5) + "\" font-size=\"13\" fill=\"#1a1a1a\">" +
           std::to_string(grade) + "</text>\n";
  }
  std::string points;
  std::string dots;
  const std::size_t n = attempts.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Points are spread evenly by position, not by date. Three attempts fall at 40, 335 and 630. A
    // single attempt is put in the middle, at 335, since n - 1 would be a division by zero.
    // Multiplying before dividing keeps the last point exactly at the right edge.
    const int x = kLeft + (n == 1 ? plotWidth / 2
                                  : static_cast<int>(i * static_cast<std::size_t>(plotWidth) / (n - 1)));
    // The same formula as the grid lines, so a dot with grade 75 lies on the line labelled 75, at
    // 62 after integer division.
    const int y = kTop + plotHeight - attempts[i].entry.grade * plotHeight / 100;
    points += std::to_string(x) + "," + std::to_string(y) + " ";
    dots += "<circle cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) +
            "\" r=\"4\" fill=\"#0b4f9c\"><title>" + Html(When(attempts[i].when)) + ": " +
            Html(text::kExercise) + " " + std::to_string(attempts[i].entry.exercise) + ", " +
            std::to_string(attempts[i].entry.grade) + "</title></circle>\n";
  }
  // One point makes no line. The dots are appended after the line because SVG paints in order, so
  // they lie on top of it and their titles can be reached with the pointer.
  if (n > 1)
    svg += "<polyline fill=\"none\" stroke=\"#0b4f9c\" stroke-width=\"2\" points=\"" + points + "\"/>\n";
  return svg + dots + "</svg>\n";
}

// The learner's rules as the tutor's report has them: how many reviewed,
// known and due today, the due ones most urgent first, the most forgotten
// with the start of their cards.
std::string ReviewSection(const WebContext& web, const SchoolClass& c, const LearnerFigures& figures,
                          const record::Date& today) {
  std::string body = "<h2>" + Html(text::kReviewTitle) + "</h2>\n";
  const record::RuleReport& rules = figures.rules;
  // The section ends early in two places: here when nothing has been reviewed, and further down
  // when nothing has been forgotten. The rules file is consulted only when there is a table to
  // fill.
  if (rules.rules == 0) return body + "<p>" + Html(text::kNoReviews) + "</p>\n";
  body += "<p>" + Html(text::kRulesReviewed) + ": " + std::to_string(rules.rules) + " · " +
          Html(text::kKnown) + ": " + std::to_string(rules.known) + " · " + Html(text::kDueToday) + ": " +
          std::to_string(rules.due) + "</p>\n<p class=\"note\">" + Html(text::kKnownNote) + "</p>\n";
  // Needs the same day the figures were computed with, so that this list agrees with the number
  // due printed above it; LearnerPage passes one value to both.
  const std::vector<record::RuleState> due = record::DueRules(figures.schedule, today);
  if (!due.empty()) {
    std::string codes;
    for (const record::RuleState& state : due) codes += (codes.empty() ? "" : ", ") + Html(state.rule);
    body += "<p>" + Html(text::kDueFirst) + ": " + codes + "</p>\n";
  }
  if (rules.mostForgotten.empty()) return body + "<p>" + Html(text::kNoForgotten) + "</p>\n";
  const auto starts = RuleStarts(RulesFile(web, c.course), CodesOf(rules.mostForgotten));
  body += "<table>\n<caption>" + Html(text::kMostForgotten) + "</caption>\n<thead><tr><th scope=\"col\">" +
          Html(text::kRule) + "</th><th scope=\"col\">" + Html(text::kTimesForgotten) +
          "</th><th scope=\"col\">" + Html(text::kRuleStart) + "</th></tr></thead>\n<tbody>\n";
  for (const auto& [code, lapses] : rules.mostForgotten) {
    const auto start = starts.find(code);
    body += "<tr><th scope=\"row\">" + Html(code) + "</th><td class=\"num\">" + std::to_string(lapses) +
            "</td><td>" + (start == starts.end() ? std::string() : Html(start->second)) + "</td></tr>\n";
  }
  return body + "</tbody>\n</table>\n";
}

void LearnerPage(WebContext& web, TeacherRequest& teacher, const Learner& learner, const SchoolClass& c,
                 httplib::Response& res) {
  // Today is read once and handed to the figures and to ReviewSection, so a page built around
  // midnight does not mix two days.
  const record::Date today = Today();
  const LearnerFigures figures = FiguresOfLearner(web.storage, learner, today);
  const std::string classLink =
      "<a href=\"/teacher/class/" + std::to_string(c.id) + "\">" + Html(text::kBackToClass) + "</a>";
  std::string body = teacher.Nav(classLink);
  body += "<p>" + Html(text::kExerciseNow) + ": " +
          (figures.exerciseNow ? std::to_string(figures.exerciseNow) : Html(text::kNotStarted)) + " · " +
          Html(text::kAttempts) + ": " + std::to_string(figures.attempts) + " · " + Html(text::kTime) + ": " +
          Duration(figures.seconds) + "</p>\n";
  body += "<h2>" + Html(text::kChartTitle) + "</h2>\n";
  body += figures.attemptsInOrder.empty() ? "<p>" + Html(text::kNoAttempts) + "</p>\n"
                                          : Chart(figures.attemptsInOrder);
  body += "<h2>" + Html(text::kRulesMissed) + "</h2>\n";
  if (figures.summary.missed.empty()) {
    body += "<p>" + Html(text::kNoMisses) + "</p>\n";
  } else {
    // Card starts are requested for every missed code in one call, although the table below shows
    // no more than ten rows.
    const auto starts = RuleStarts(RulesFile(web, c.course), CountsByCode(figures.summary.missed));
    body += "<table>\n<thead><tr><th scope=\"col\">" + Html(text::kRule) + "</th><th scope=\"col\">" +
            Html(text::kTimes) + "</th><th scope=\"col\">" + Html(text::kRuleStart) +
            "</th></tr></thead>\n<tbody>\n";
    int shown = 0;
    for (const auto& [code, count] : record::MostMissed(figures.summary.missed)) {
      // The counter goes up before the test, so rows 1 to 10 are written and the eleventh ends the
      // loop.
      if (++shown > 10) break;
      // A code with no card start still gets its row, with an empty last cell.
      const auto start = starts.find(code);
      body += "<tr><th scope=\"row\">" + Html(code) + "</th><td class=\"num\">" + std::to_string(count) +
              "</td><td>" + (start == starts.end() ? std::string() : Html(start->second)) + "</td></tr>\n";
    }
    body += "</tbody>\n</table>\n";
  }
  body += ReviewSection(web, c, figures, today);
  body += "<h2>" + Html(text::kAttemptsTitle) + "</h2>\n";
  if (!figures.attemptsInOrder.empty()) {
    body += "<table>\n<thead><tr><th scope=\"col\">" + Html(text::kDate) + "</th><th scope=\"col\">" +
            Html(text::kExercise) + "</th><th scope=\"col\">" + Html(text::kGrade) +
            "</th><th scope=\"col\">" + Html(text::kErrors) + "</th><th scope=\"col\">" + Html(text::kTime) +
            "</th><th scope=\"col\">" + Html(text::kRulesMissed) + "</th></tr></thead>\n<tbody>\n";
    for (const GradeLine& g : figures.attemptsInOrder) {
      std::string rules;
      // The codes are joined as plain text and escaped once, when the row is written.
      for (const std::string& r : g.entry.rules) rules += (rules.empty() ? "" : " ") + r;
      body += "<tr><td>" + Html(When(g.when)) + "</td><td class=\"num\">" + std::to_string(g.entry.exercise) +
              "</td><td class=\"num\">" + std::to_string(g.entry.grade) + "</td><td class=\"num\">" +
              std::to_string(g.entry.errors) + "</td><td class=\"num\">" + Duration(g.entry.seconds) +
              "</td><td>" + Html(rules) + "</td></tr>\n";
    }
    body += "</tbody>\n</table>\n";
  }
  // The browser requires the tick, but the handler checks the confirm field again, since a request
  // need not come from this form.
  body += "<h2>" + Html(text::kRemoveTitle) + "</h2>\n<form method=\"post\" action=\"/teacher/learner/" +
          std::to_string(learner.id) + "/remove\">" + CsrfField(teacher.Csrf()) +
          "\n<input type=\"checkbox\" id=\"confirm\" name=\"confirm\" value=\"yes\" required> <label "
          "for=\"confirm\" "
          "class=\"inline-label\">" +
          Html(text::kRemoveConfirm) + "</label>\n<br><button class=\"danger\" type=\"submit\">" +
          Html(text::kRemoveButton) + "</button>\n</form>\n";
  SendPage(res, 200, learner.name, body);
}

// Names with their counts, most first, equal counts in the roster's order.
std::string WhoList(std::vector<std::pair<std::string, int>> learners) {
  // The list is taken by value, so sorting leaves the caller's untouched. The sort must be stable
  // to keep the roster's order among equals: Ana 2, Bea 5, Carl 2 becomes Bea (5), Ana (2), Carl
  // (2).
  std::stable_sort(learners.begin(), learners.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return CountsList(learners);
}

std::string StartCell(const std::map<std::string, std::string>& starts, const std::string& code) {
  const auto start = starts.find(code);
  return "<td>" + (start == starts.end() ? std::string() : Html(start->second)) + "</td>";
}

// The class's rules: those it misses most, and those it forgets most (the
// lapses of each learner's schedule summed), each with the learners behind it.
void RulesPage(WebContext& web, TeacherRequest& teacher, const SchoolClass& c, httplib::Response& res) {
  const record::Date today = Today();
  const ClassFigures figures = FiguresOfClass(web.storage, c, today);
  // One pass over the learners fills the class totals and, under the same codes, the names behind
  // them. Each total is therefore the sum of the counts listed beside it.
  record::RuleCounts missed, forgotten;
  std::map<std::string, std::vector<std::pair<std::string, int>>> whoMissed, whoForgot;
  std::map<std::string, std::vector<std::string>> dueFor;
  for (const LearnerFigures& l : figures.learners) {
    for (const auto& [code, count] : l.summary.missed) {
      missed.Add(code, count);
      whoMissed[code].emplace_back(l.learner.name, count);
    }
    for (const auto& [key, state] : l.schedule.Rules()) {
      // A rule never forgotten stays out of the second table entirely, even when it is due, so the
      // due column names only learners who have forgotten that rule at least once.
      if (state.lapses == 0) continue;
      forgotten.Add(state.rule, state.lapses);
      whoForgot[state.rule].emplace_back(l.learner.name, state.lapses);
      // Dates are compared as day numbers, and overdue rules count as due along with today's.
      if (record::DayNumber(state.due) <= record::DayNumber(today))
        dueFor[state.rule].push_back(l.learner.name);
    }
  }
  // The codes of both tables are merged so that one call to RuleStarts serves both. A code missed
  // 3 times and forgotten 2 times appears once, with 5.
  std::map<std::string, int> codes = CountsByCode(missed);
  for (const auto& [code, count] : forgotten) codes[code] += count;
  const auto starts = RuleStarts(RulesFile(web, c.course), codes);
  std::string body = teacher.Nav("<a href=\"/teacher/class/" + std::to_string(c.id) + "\">" +
                                 Html(text::kBackToClass) + "</a>");
  body += "<h2>" + Html(text::kRulesMissed) + "</h2>\n";
  if (missed.empty()) {
    body += "<p>" + Html(text::kNoMisses) + "</p>\n";
  } else {
    body += "<table>\n<caption>" + Html(text::kRulesMissed) + ": " + Html(c.name) +
            "</caption>\n<thead><tr><th scope=\"col\">" + Html(text::kRule) + "</th><th scope=\"col\">" +
            Html(text::kTimes) + "</th><th scope=\"col\">" + Html(text::kWho) + "</th><th scope=\"col\">" +
            Html(text::kRuleStart) + "</th></tr></thead>\n<tbody>\n";
    for (const auto& [code, count] : record::MostMissed(missed)) {
      body += "<tr><th scope=\"row\">" + Html(code) + "</th><td class=\"num\">" + std::to_string(count) +
              "</td><td>" + WhoList(whoMissed[code]) + "</td>" + StartCell(starts, code) + "</tr>\n";
    }
    body += "</tbody>\n</table>\n";
  }
  body += "<h2>" + Html(text::kMostForgotten) + "</h2>\n";
  if (forgotten.empty()) {
    body += "<p>" + Html(text::kNoForgotten) + "</p>\n";
  } else {
    body += "<table>\n<caption>" + Html(text::kMostForgotten) + ": " + Html(c.name) +
            "</caption>\n<thead><tr><th scope=\"col\">" + Html(text::kRule) + "</th><th scope=\"col\">" +
            Html(text::kTimesForgotten) + "</th><th scope=\"col\">" + Html(text::kWho) +
            "</th><th scope=\"col\">" + Html(text::kDueCol) + "</th><th scope=\"col\">" +
            Html(text::kRuleStart) + "</th></tr></thead>\n<tbody>\n";
    // MostMissed works on any set of rule counts, so it orders the forgotten rules as well.
    for (const auto& [code, count] : record::MostMissed(forgotten)) {
      std::string due;
      // A rule that is due for nobody has no entry; the lookup then creates an empty list and the
      // cell stays blank.
      for (const std::string& name : dueFor[code]) due += (due.empty() ? "" : ", ") + Html(name);
      body += "<tr><th scope=\"row\">" + Html(code) + "</th><td class=\"num\">" + std::to_string(count) +
              "</td><td>" + WhoList(whoForgot[code]) + "</td><td>" + due + "</td>" + StartCell(starts, code) +
              "</tr>\n";
    }
    body += "</tbody>\n</table>\n<p class=\"note\">" + Html(text::kKnownNote) + "</p>\n";
  }
  SendPage(res, 200, std::string(text::kRulesLink) + ": " + c.name, body);
}

}  // namespace

// Registers the routes. The handlers keep a reference to the web context and run after this
// function has returned, so the context must outlive the server. A new TeacherRequest is built for
// each request to the pages that need a login.
void AddTeacherPages(httplib::Server& http, WebContext& web) {
  using Req = const httplib::Request&;
  using Res = httplib::Response&;
  http.Get("/teacher/login", [&](Req req, Res res) { LoginPage(web, req, res, 200, ""); });
  http.Post("/teacher/login", [&](Req req, Res res) { Login(web, req, res); });
  http.Post("/teacher/logout", [&](Req req, Res res) {
    TeacherRequest teacher(web, req, res);
    // The bool test must come first, because FormChecked reads the session.
    if (!teacher || !teacher.FormChecked()) return;
    // The session is stored under the hash of its token, so the cookie's value is hashed to find
    // it. Deleting it ends the session on the server even if a copy of the cookie remains;
    // clearing the cookie alone would not.
    web.storage.DeleteSession(TokenHash(CookieValue(req, kTeacherCookie)));
    SetCookie(web, res, kTeacherCookie, "", 0);
    Redirect(res, "/teacher/login");
  });
  http.Get("/teacher", [](Req, Res res) { Redirect(res, "/teacher/"); });
  http.Get("/teacher/", [&](Req req, Res res) {
    if (TeacherRequest teacher(web, req, res); teacher) ClassesPage(web, teacher, res);
  });
  http.Post("/teacher/classes", [&](Req req, Res res) {
    if (TeacherRequest teacher(web, req, res); teacher) AddClass(web, teacher, req, res);
  });
  // The pattern admits digits of any length; Number turns more than eighteen into 0, which ends as
  // a 404.
  http.Get(R"(/teacher/class/(\d+))", [&](Req req, Res res) {
    TeacherRequest teacher(web, req, res);
    if (!teacher) return;
    if (const auto c = teacher.OwnClass(Number(req.matches[1]))) ClassPage(web, teacher, *c, res, "");
  });
  http.Post(R"(/teacher/class/(\d+)/learners)", [&](Req req, Res res) {
    TeacherRequest teacher(web, req, res);
    if (!teacher) return;
    // AddLearner checks the form token itself, as Import does for its route, so ownership is
    // settled first and the token before anything is changed.
    if (const auto c = teacher.OwnClass(Number(req.matches[1]))) AddLearner(web, teacher, *c, req, res);
  });
  http.Post(R"(/teacher/class/(\d+)/import)", [&](Req req, Res res) {
    TeacherRequest teacher(web, req, res);
    if (!teacher) return;
    if (const auto c = teacher.OwnClass(Number(req.matches[1]))) Import(web, teacher, *c, req, res);
  });
  http.Get(R"(/teacher/class/(\d+)/rules)", [&](Req req, Res res) {
    TeacherRequest teacher(web, req, res);
    if (!teacher) return;
    if (const auto c = teacher.OwnClass(Number(req.matches[1]))) RulesPage(web, teacher, *c, res);
  });
  http.Get(R"(/teacher/class/(\d+)/export\.(csv|json))", [&](Req req, Res res) {
    TeacherRequest teacher(web, req, res);
    if (!teacher) return;
    const auto c = teacher.OwnClass(Number(req.matches[1]));
    if (!c) return;
    // The pattern lets through only csv and json, so whatever is not csv here is json.
    const bool csv = req.matches[2] == "csv";
    const ClassFigures figures = FiguresOfClass(web.storage, *c, Today());
    // The export holds the learners' names and results, so browsers and proxies are told to keep
    // no copy.
    res.set_header("Cache-Control", "no-store");
    res.set_header("Content-Disposition", std::string("attachment; filename=\"grafolin-clase-") +
                                              std::to_string(c->id) + (csv ? ".csv\"" : ".json\""));
    res.set_content(csv ? ClassCsv(figures) : ClassJson(figures),
                    csv ? "text/csv; charset=utf-8" : "application/json");
  });
  http.Get(R"(/teacher/learner/(\d+))", [&](Req req, Res res) {
    TeacherRequest teacher(web, req, res);
    if (!teacher) return;
    if (const auto own = teacher.OwnLearner(Number(req.matches[1]))) {
      LearnerPage(web, teacher, own->first, own->second, res);
    }
  });
  http.Post(R"(/teacher/learner/(\d+)/remove)", [&](Req req, Res res) {
    TeacherRequest teacher(web, req, res);
    if (!teacher || !teacher.FormChecked()) return;
    const auto own = teacher.OwnLearner(Number(req.matches[1]));
    if (!own) return;
    // The token and the ownership have been checked by now; without the tick nothing is removed.
    if (req.get_param_value("confirm") != "yes") return SendMessage(res, 400, text::kBadRequest);
    // False means the learner was already gone, for example removed by another request after the
    // ownership check.
    if (!web.storage.RemoveLearner(own->first.id)) return SendMessage(res, 404, text::kNotFound);
    // The class was copied before the removal, so its id is still at hand for the way back.
    Redirect(res, "/teacher/class/" + std::to_string(own->second.id));
  });
}

}  // namespace server
