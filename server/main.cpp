// grafolin-server: the class server. Without a command it serves the tutor's
// page and the teacher's pages; with one it administers accounts and
// rosters from the command line, for scripts and tests.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "server/class_table.h"
#include "server/messages.h"
#include "server/record_bridge.h"
#include "server/security.h"
#include "server/storage.h"
#include "server/web_server.h"

namespace {

using namespace server;

// Returns the exit status 1, so that a command can end with `return Fail(...)`. Wrong usage ends
// with 2 instead. Errors go to stderr and leave stdout to the results.
int Fail(const std::string& message) {
  std::cerr << "grafolin-server: " << message << "\n";
  return 1;
}

// One line of stdin, without echo when it is a terminal.
std::string ReadPassword() {
  termios saved{};
  // Both calls must succeed: without the saved settings the echo could not be put back. Piped
  // input gets no prompt.
  const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    std::cerr << pc::Tr(text::kPasswordPrompt) << std::flush;
    termios quiet = saved;
    // Only the echo is turned off, so the terminal still handles backspace and hands over a whole
    // line.
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string password;
  std::getline(std::cin, password);
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The Enter that was typed was not echoed either, so the line is ended here.
    std::cerr << "\n";
  }
  // getline removes the \n; a line piped with \r\n would otherwise leave \r as part of the
  // password.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return password;
}

// An empty fault means the name can be used. kBadName ends in an open parenthesis, which is closed
// here after the fault.
bool UsableName(const std::string& name, bool learner = false) {
  if (const std::string fault = learner ? LearnerNameFault(name) : NameFault(name); !fault.empty()) {
    std::cerr << "grafolin-server: " << pc::Tr(text::kBadName) << fault << "): " << name << "\n";
    return false;
  }
  return true;
}

// The name is checked before the password is asked for. The length is in bytes, so an accented
// letter in UTF-8 counts as two.
int TeacherAdd(Storage& storage, const std::string& name) {
  if (!UsableName(name)) return 1;
  const std::string password = ReadPassword();
  if (password.size() < kShortestPassword) return Fail(pc::Tr(text::kPasswordShort));
  const std::string hash = HashPassword(password);
  if (hash.empty()) return Fail("out of memory");
  // The key must be made just as ClassAdd makes it for FindTeacher, from the trimmed name, or the
  // teacher would not be found later. Whether the name is taken is left to the storage's answer.
  if (storage.AddTeacher(TrimmedName(name), NameKey(TrimmedName(name)), hash) == AddResult::kExists) {
    return Fail(pc::Tr(text::kTeacherExists) + TrimmedName(name));
  }
  std::cout << pc::Tr(text::kTeacherAdded) << TrimmedName(name) << "\n";
  return 0;
}

int ClassAdd(Storage& storage, const std::string& name, const std::string& teacherName, int course) {
  if (!UsableName(name)) return 1;
  const auto teacher = storage.FindTeacher(NameKey(TrimmedName(teacherName)));
  if (!teacher) return Fail(pc::Tr(text::kNoSuchTeacher) + teacherName);
  // A fresh code until one is free; with 31^6 codes a clash is rare.
  for (int tries = 0; tries < 100; ++tries) {
    const std::string code = JoinCode();
    if (storage.FindClassByCode(code)) continue;
    // Looked at on every round: an add that fails does not say here whether the name or the code
    // was in the way, so the next round tests the name again and tries a new code.
    if (storage.FindClassByName(TrimmedName(name)))
      return Fail(pc::Tr(text::kClassExists) + TrimmedName(name));
    if (storage.AddClass(TrimmedName(name), code, teacher->id, course) == AddResult::kAdded) {
      // The code stands alone on stdout, so a script can capture it.
      std::cout << code << "\n";
      return 0;
    }
  }
  return Fail(pc::Tr(text::kClassExists) + TrimmedName(name));
}

// Any action but "add" removes; main passes only "add" and "remove". Both make the key with
// NameKey(name), so a name added in one form is looked up under the same key.
int LearnerCommand(Storage& storage, const std::string& action, const std::string& className,
                   const std::string& name) {
  const auto schoolClass = storage.FindClassByName(TrimmedName(className));
  if (!schoolClass) return Fail(pc::Tr(text::kNoSuchClass) + className);
  if (action == "add") {
    if (!UsableName(name, true)) return 1;
    if (storage.AddLearner(schoolClass->id, NormalName(name), NameKey(name)) != AddResult::kAdded) {
      return Fail(pc::Tr(text::kLearnerExists) + name);
    }
    std::cout << pc::Tr(text::kLearnerAdded) << NormalName(name) << "\n";
    return 0;
  }
  const auto learner = storage.FindLearnerByKey(schoolClass->id, NameKey(name));
  // The learner was read before the removal, so the stored name can still be printed afterwards.
  if (!learner || !storage.RemoveLearner(learner->id)) return Fail(pc::Tr(text::kNoSuchLearner) + name);
  std::cout << pc::Tr(text::kLearnerRemoved) << learner->name << "\n";
  return 0;
}

int Export(Storage& storage, const std::string& className, const std::string& format) {
  const auto schoolClass = storage.FindClassByName(TrimmedName(className));
  if (!schoolClass) return Fail(pc::Tr(text::kNoSuchClass) + className);
  const ClassFigures figures = FiguresOfClass(storage, *schoolClass, Today());
  std::cout << (format == "json" ? ClassJson(figures) : ClassCsv(figures)) << std::flush;
  return 0;
}

// Matches only at the start of the argument and leaves `value` alone otherwise. "--data=x" gives
// "x" and "--data=" an empty value; "--data x" does not match and ends as an unknown option. When
// an option is repeated, the last one wins.
bool TakeOption(const std::string& arg, const char* name, std::string& value) {
  const std::string prefix = std::string("--") + name + "=";
  if (arg.rfind(prefix, 0) != 0) return false;
  value = arg.substr(prefix.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ServeOptions serve;
  std::string teacher;
  std::string format = "csv";
  std::string courseText = "1";
  std::vector<std::string> words;
  // Read before the arguments, so that --database replaces it.
  if (const char* url = std::getenv("GRAFOLIN_DATABASE")) serve.databaseUrl = url;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << pc::Tr(text::kUsage);
      return 0;
    }
    if (TakeOption(arg, "data", serve.dataDir) || TakeOption(arg, "database", serve.databaseUrl) ||
        TakeOption(arg, "listen", serve.listen) || TakeOption(arg, "tls-cert", serve.tlsCert) ||
        TakeOption(arg, "tls-key", serve.tlsKey) || TakeOption(arg, "web", serve.webDir) ||
        TakeOption(arg, "courses", serve.coursesDir) || TakeOption(arg, "teacher", teacher) ||
        TakeOption(arg, "format", format) || TakeOption(arg, "course", courseText)) {
      continue;
    }
    if (arg.rfind("--", 0) == 0) {
      std::cerr << "grafolin-server: " << pc::Tr("unknown option '%s'", {arg}) << "\n"
                << pc::Tr(text::kUsage);
      return 2;
    }
    words.push_back(arg);
  }
  if (serve.dataDir.empty() && serve.databaseUrl.empty()) return Fail(pc::Tr(text::kNeedsData));
  // Must come before anything that hashes a password or draws a join code, since libsodium has to
  // be initialised first.
  if (!StartCrypto()) return Fail(pc::Tr(text::kNoCrypto));
  // Compared as text, so "01" is refused, and the single digit left can be turned into a number by
  // subtracting '0' below.
  if (courseText != "1" && courseText != "2") return Fail(pc::Tr(text::kBadCourse));
  if (format != "csv" && format != "json") return Fail(pc::Tr(text::kBadFormat));

  try {
    const bool serving = words.empty();
    // Every thread, the storage's too, leaves SIGTERM and SIGINT to the one
    // that ends the server.
    if (serving) BlockStopSignals();
    // Opened after the signals are blocked, because a new thread inherits the signal mask of the
    // thread that starts it.
    auto storage = OpenStorage(serve.dataDir, serve.databaseUrl, serving ? 16 : 1);
    if (serving) return Serve(serve, *storage, argv[0]);
    // The number of words must match exactly and "*" takes any one word. "class add 3 A" without
    // quotes is four words, fits no pattern and ends in the usage text.
    const auto is = [&](std::initializer_list<const char*> pattern) {
      if (words.size() != pattern.size()) return false;
      std::size_t i = 0;
      for (const char* word : pattern) {
        if (word[0] != '*' && words[i] != word) return false;
        ++i;
      }
      return true;
    };
    if (is({"teacher", "add", "*"})) return TeacherAdd(*storage, words[2]);
    // Without --teacher this is passed over, and the command ends in the usage text with status 2.
    if (is({"class", "add", "*"}) && !teacher.empty())
      return ClassAdd(*storage, words[2], teacher, courseText[0] - '0');
    if (is({"learner", "add", "*", "*"}) || is({"learner", "remove", "*", "*"})) {
      return LearnerCommand(*storage, words[1], words[2], words[3]);
    }
    if (is({"export", "*"})) return Export(*storage, words[1], format);
  } catch (const StorageError& error) {
    return Fail(error.what());
  }
  std::cerr << pc::Tr(text::kUsage);
  return 2;
}
