// The option table of the machine layer and its parser.
#include "pc/options.h"

#include <array>
#include <charconv>

#include "pc/messages.h"
#include "record/date.h"
#include "record/learner_name.h"

namespace pc {
namespace {

// The option table drives both the parser and the help: ParseOptions looks up each argument's name
// here, and HelpText prints the rows in this order, split by the course flag. The second field
// decides how a value is checked: empty means a flag that refuses one, a form with '|' is a closed
// list of choices, and anything else is a value that may not be empty. After those general checks
// a chain of name comparisons stores the value, so a new row also needs its branch there. Rules
// between options are tested once all arguments are read.
constexpr std::array<OptionSpec, 20> kOptions = {{
    {"course", "N", TrMark("the course: 1 (the default) or 2"), true},
    {"learner", "NAME", TrMark("the learner's own folder: saved exercise and record"), true},
    {"exercise", "N", TrMark("start at exercise N (1 to 12) after the welcome"), true},
    {"show-answers", "", TrMark("in the review, show each wrong word spelled right"), true},
    {"review", "", TrMark("with --learner: begin with the rules due for review"), true},
    {"report", "", TrMark("print the learners' grades and exit (also of FOLDER/FILE args)"), true},
    {"format", "text|csv", TrMark("the report: text (80 columns) or CSV (default text)"), true},
    {"rules", "", TrMark("the CSV report: a row for each learner's rule reviewed"), true},
    {"display", "terminal|window|headless", TrMark("where to show it (default: terminal in one)")},
    {"adapter", "vga|ega|cga|herc", TrMark("the graphics adapter found (default vga)")},
    {"graphics", "auto|sixel|kitty|symbols", TrMark("graphic screens in a terminal (default auto)")},
    {"script", "FILE", TrMark("headless: the keys to type, one event a line")},
    {"dump", "DIR", TrMark("headless: screen dumps at each wait for a key")},
    {"time", "HH:MM:SS.hh", TrMark("headless: time of day at start (12:00:00.00)")},
    {"date", "YYYY-MM-DD", TrMark("headless and the report: today's date (the host's)")},
    {"wav", "FILE", TrMark("headless: write what sounded as a WAV file")},
    {"tones", "FILE", TrMark("headless: write the tones (Hz, start, length)")},
    {"verbose", "", TrMark("without a sound device, also what the audio libraries said")},
    {"help", "", TrMark("show this help and exit")},
    {"version", "", TrMark("show the version and exit")},
}};

// The whole text must be the number: "12x" stops short of the end and fails, as does an empty
// text. A number out of range has already been written to `out` when false comes back, so callers
// must not use `out` after a failure.
bool ParseNumber(std::string_view text, int low, int high, int& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && out >= low && out <= high;
}

// Compares `value` with each piece between the bars, whole and case-sensitive: for "text|csv",
// "csv" matches on the second round and "tex" never does. An empty value matches none of the
// table's lists.
bool OneOf(std::string_view value, std::string_view choices) {
  while (!choices.empty()) {
    std::size_t bar = choices.find('|');
    if (choices.substr(0, bar) == value) return true;
    // The last piece has no bar after it and must empty the list: npos + 1 wraps to 0, which would
    // start the same piece again without end.
    choices = bar == std::string_view::npos ? std::string_view() : choices.substr(bar + 1);
  }
  return false;
}

}  // namespace

std::span<const OptionSpec> OptionTable() { return kOptions; }

std::string HelpText(std::string_view program) {
  std::string out = Tr("Usage: %s [OPTION]...\n", {program});
  if (program != "navhint") out += Tr("       %s --report [OPTION]... [FOLDER|FILE]...\n", {program});
  out += program == "navhint" ? Tr("Grafolin's navigation banner over your shell.\n")
                              : Tr("Grafolin, a Spanish spelling tutor.\n");
  // The course's options first; navhint has none of them.
  for (const bool course : {true, false}) {
    if (program == "navhint" && course) continue;
    out += course ? Tr("\nOptions of the course:\n") : Tr("\nOptions of the machine it runs on:\n");
    for (const OptionSpec& o : OptionTable()) {
      if (o.course != course) continue;
      std::string left = "  --" + std::string(o.name);
      if (!o.argument.empty()) left += "=" + std::string(o.argument);
      // Help texts start after 34 columns. "  --course=N" has 12 characters and gets 22 blanks; "
      // --display=terminal|window|headless" has 36, so its help goes on the next line. A left part
      // of exactly 34 also wraps, as no blank would separate the two.
      if (left.size() < 34) {
        left.resize(34, ' ');
      } else {
        left += "\n" + std::string(34, ' ');
      }
      // Tr needs a terminated string, which a string_view does not promise, hence the copy. Tr may
      // return that same pointer, so its result has to be used within this statement, while the
      // copy lives.
      out += left + Tr(std::string(o.help).c_str()) + "\n";
    }
  }
  if (program != "navhint") {
    out +=
        Tr("\nThe report reads the learners' folders, or the learners' folders, folders\n"
           "of them and Grades.csv or Reviews.csv files given (copies from other\n"
           "computers), learners matched by name whatever its case.\n");
  }
  out +=
      Tr("\nWithout options it behaves as designed, with its files in the working\n"
         "directory. A script line is \"keys TEXT\", \"key NAME\", \"wait MS\"\n"
         "or \"dump\" (a dump while the program runs on).\n");
  return out;
}

// Accepts lengths 5, 8 and 11 only: "12:30" leaves seconds and hundredths at 0, while "12:30:4"
// and "12:30:45.5" fail. `out` is written only on success.
bool ParseTimeOfDay(std::string_view text, TimeOfDay& out) {
  TimeOfDay t;
  auto field = [&](std::size_t at, int high, int& value) {
    // The length test comes first because substr throws when its start lies past the end.
    return text.size() >= at + 2 && ParseNumber(text.substr(at, 2), 0, high, value);
  };
  if (!field(0, 23, t.hour) || text.size() < 5 || text[2] != ':' || !field(3, 59, t.minute)) return false;
  if (text.size() > 5) {
    if (text[5] != ':' || !field(6, 59, t.second)) return false;
    if (text.size() > 8) {
      if (text.size() != 11 || text[8] != '.' || !field(9, 99, t.hundredths)) return false;
    }
  }
  out = t;
  return true;
}

// An error inside the loop returns at once, with the options read so far. A repeated option
// overwrites its earlier value, and --help and --version only set flags, so a bad option after
// them is still reported.
ParsedOptions ParseOptions(int argc, char** argv, std::string_view program) {
  ParsedOptions parsed;
  parsed.options.program = std::string(program);
  Options& o = parsed.options;
  bool formatGiven = false;
  record::Date date;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Only a leading "--" makes an option, so "-" or "-x" is taken as a path.
    if (arg.substr(0, 2) != "--" || arg == "--") {
      // The report's folders and files; "--" ends the options.
      if (arg == "--") {
        for (++i; i < argc; ++i) o.course.reportPaths.emplace_back(argv[i]);
        break;
      }
      o.course.reportPaths.emplace_back(arg);
      continue;
    }
    std::string_view body = arg.substr(2);
    // Splits at the first '=', so "--script=a=b" gives the value "a=b".
    std::size_t eq = body.find('=');
    std::string_view name = body.substr(0, eq);
    bool hasValue = eq != std::string_view::npos;
    std::string value = hasValue ? std::string(body.substr(eq + 1)) : std::string();
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : OptionTable()) {
      if (s.name == name) spec = &s;
    }
    if (spec == nullptr) {
      parsed.error = Tr("unknown option '--%s'", {name});
      return parsed;
    }
    if (spec->argument.empty() && hasValue) {
      parsed.error = Tr("option '--%s' takes no value", {name});
      return parsed;
    }
    if (!spec->argument.empty() && !hasValue) {
      // "--script FILE" is accepted as well as "--script=FILE".
      if (i + 1 >= argc) {
        parsed.error = Tr("option '--%s' needs a value: %s", {name, spec->argument});
        return parsed;
      }
      // The next argument is taken whatever it looks like, even one that begins with "--".
      value = argv[++i];
    }
    bool choice = spec->argument.find('|') != std::string_view::npos;
    if (choice && !OneOf(value, spec->argument)) {
      parsed.error = Tr("option '--%s' takes %s, not '%s'", {name, spec->argument, value});
      return parsed;
    }
    // "--dump=" ends here: it has a value, but an empty one. Choices need no such test, since
    // OneOf has refused an empty value.
    if (!choice && !spec->argument.empty() && value.empty()) {
      parsed.error = Tr("option '--%s' needs a value: %s", {name, spec->argument});
      return parsed;
    }
    if (name == "display") o.display = value;
    else if (name == "adapter") o.adapter = value;
    else if (name == "graphics") o.graphics = value;
    else if (name == "script") o.scriptFile = value;
    else if (name == "dump") o.dumpDir = value;
    else if (name == "wav") o.wavFile = value;
    else if (name == "tones") o.toneFile = value;
    else if (name == "learner") {
      // CheckLearnerName returns the reason for a refusal, or an empty string; the name is stored
      // in the form NormalName gives it.
      if (std::string fault = record::CheckLearnerName(value, Tr); !fault.empty()) {
        parsed.error = Tr("option '--learner': %s", {fault});
        return parsed;
      }
      o.course.learner = record::NormalName(value);
    } else if (name == "course") {
      if (!ParseNumber(value, 1, kCourseCount, o.course.course)) {
        parsed.error = Tr("option '--course' takes 1 or 2, not '%s'", {value});
        return parsed;
      }
    } else if (name == "exercise") {
      // 0 is refused, so a stored 0 still means that no exercise was asked for; the --report check
      // below relies on it.
      if (!ParseNumber(value, 1, 12, o.course.exercise)) {
        parsed.error = Tr("option '--exercise' takes a number from 1 to 12, not '%s'", {value});
        return parsed;
      }
    } else if (name == "show-answers") o.course.showAnswers = true;
    else if (name == "review") o.course.review = true;
    else if (name == "report") o.course.report = true;
    else if (name == "format") {
      o.course.reportFormat = value;
      // The format starts as "text", so its value alone cannot tell whether --format was given.
      formatGiven = true;
    } else if (name == "rules") o.course.reportRules = true;
    else if (name == "date" && !record::ParseDate(value, date)) {
      // The condition above does the parsing; a valid date falls through to the next branch, which
      // stores it. --time works the same way.
      parsed.error = Tr("option '--date' takes YYYY-MM-DD, not '%s'", {value});
      return parsed;
    } else if (name == "date") o.today = {date.year, date.month, date.day};
    else if (name == "verbose") o.verbose = true;
    else if (name == "help") parsed.help = true;
    else if (name == "version") parsed.version = true;
    else if (name == "time" && !ParseTimeOfDay(value, o.timeOfDay)) {
      parsed.error = Tr("option '--time' takes HH:MM:SS.hh, not '%s'", {value});
      return parsed;
    }
  }
  const CourseOptions& course = o.course;
  // These checks wait for the end of the loop so that the order of options does not matter. Each
  // one overwrites `error`, so the last that fails is the one reported.
  if (!course.reportPaths.empty() && (!course.report || program == "navhint")) {
    parsed.error = program == "navhint"
                       ? Tr("unexpected argument '%s'", {course.reportPaths.front()})
                       : Tr("unexpected argument '%s' (folders and files go with '--report')",
                            {course.reportPaths.front()});
  }
  if (formatGiven && !course.report) parsed.error = Tr("option '--format' goes with '--report'");
  // --report needs no test here: "csv" can only come from --format, and the check above has then
  // caught a missing --report.
  if (course.reportRules && course.reportFormat != "csv") {
    parsed.error = Tr("option '--rules' goes with '--report --format=csv'");
  }
  if (course.review && (course.report || course.learner.empty())) {
    parsed.error = Tr("option '--review' goes with '--learner', not with '--report'");
  }
  if (course.report && (course.exercise != 0 || course.showAnswers)) {
    parsed.error = Tr("option '--report' prints and exits: it takes no '--exercise' or '--show-answers'");
  }
  return parsed;
}

}  // namespace pc
