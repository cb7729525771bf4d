// The report of the learners' records: the folders read learner by learner,
// the rule titles from REGLAS.DAT, each learner's block written as soon as
// it is summed up.
#include "tutor/course/report.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>

#include "pc/pc.h"
#include "record/learner_name.h"
#include "record/review_log.h"
#include "record/summary.h"
#include "tutor/rules/rulecard.h"

namespace tutor {

namespace {

constexpr int kExitNoInput = 66;

// The REGLAS.DAT record of a recorded code ("12", "18c", "105b"), or 0.
int RecordNumberOf(std::string_view code) {
  std::size_t digits = 0;
  int number = 0;
  // Stopping at three digits keeps the number at 999 or less, so a long run of digits cannot
  // overflow it; a fourth digit is left over and makes the code fail below.
  while (digits < code.size() && digits < 3 && code[digits] >= '0' && code[digits] <= '9') {
    number = number * 10 + (code[digits++] - '0');
  }
  int offset = 0;
  // A letter counts only as the very last character: "105b" gives 105 with offset 1, while "?" and
  // "12x" end in the branch that returns 0. A code of digits alone passes both tests with offset
  // 0.
  if (digits + 1 == code.size() && code[digits] >= 'a' && code[digits] <= 'e') {
    offset = code[digits] - 'a';
  } else if (digits != code.size()) {
    return 0;
  }
  // The range is tested before RuleToRecord is called, so 0 (an empty code or a lone letter) and
  // numbers such as 300 never reach it.
  return number >= 1 && number <= 255 ? RuleToRecord(number) + offset : 0;
}

// A statement as one plain line: no highlight marks, forced breaks and runs
// of blanks as one blank.
std::string PlainTitle(std::string_view statement) {
  std::string title;
  for (const char c : statement) {
    // A plain char may be signed, and a negative value would never equal 0xFA or 0xFD.
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == 0xFD) continue;
    const char put = (byte == 0xFA || c == ' ') ? ' ' : c;
    // The blank is judged against what was already put, so a mark dropped between two blanks does
    // not split their run, and leading blanks vanish.
    if (put == ' ' && (title.empty() || title.back() == ' ')) continue;
    title += put;
  }
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

// The titles of the rule cards, read as the learners' codes ask for them.
class RuleCards {
 public:
  RuleCards() { open_ = rules_.Open("REGLAS.DAT", kRuleRecordSize) == pc::kOk; }
  ~RuleCards() { rules_.Close(); }
  void Look(const record::RuleCounts& missed) {
    for (const auto& [code, count] : missed) Look(code);
  }
  void Look(const std::string& code) {
    const int number = RecordNumberOf(code);
    if (!open_ || number < 1 || titles.count(code) != 0) return;
    std::array<std::uint8_t, kRuleRecordSize> bytes{};
    if (rules_.Read(static_cast<std::size_t>(number - 1), bytes) == pc::kOk) {
      titles[code] = pc::Utf8FromCp437(PlainTitle(ParseRuleRecord(bytes).statement.View()));
    }
  }
  record::RuleTitles titles;

 private:
  pc::RecordFile rules_;
  bool open_ = false;
};

// The folders of one learner, the first as the learner's name is shown.
struct LearnerFolders {
  std::string key;
  std::vector<pc::LearnerFolder> folders;
};

std::vector<LearnerFolders> GroupByLearner(const std::vector<pc::LearnerFolder>& folders,
                                           std::string_view only) {
  std::vector<LearnerFolders> learners;
  std::map<std::string, std::size_t> byKey;
  const std::string onlyKey = only.empty() ? "" : record::NameKey(only);
  for (const pc::LearnerFolder& folder : folders) {
    const std::string key = record::NameKey(folder.name);
    if (!onlyKey.empty() && key != onlyKey) continue;
    const auto [at, made] = byKey.emplace(key, learners.size());
    if (made) learners.push_back({key, {}});
    learners[at->second].folders.push_back(folder);
  }
  std::stable_sort(learners.begin(), learners.end(), [](const LearnerFolders& a, const LearnerFolders& b) {
    return a.folders.front().name < b.folders.front().name;
  });
  return learners;
}

// How a file is named in warnings: the learner's folder by name in the
// learners' folder, else the path given.
std::string Shown(const pc::LearnerFolder& folder, std::string_view file, bool named) {
  if (!folder.file.empty()) return "tutor: " + record::EscapedText(folder.file);
  return "tutor: " + record::EscapedText(named ? folder.path : folder.name) + "/" + std::string(file);
}

// Reads `file` of each of the learner's folders: each whole line given to
// `use`, in the order of the file; from several folders (copies from other
// computers) merged by date and time, a line found in more than one used once.
template <typename Reader, typename Entry>
void ReadLearnerFiles(const LearnerFolders& group, bool named, std::string_view file,
                      bool (*parse)(std::string_view, Entry&), const std::function<void(const Entry&)>& use) {
  const bool merge = group.folders.size() > 1;
  std::vector<std::string> lines;
  for (const pc::LearnerFolder& folder : group.folders) {
    record::FileWarnings warnings(Shown(folder, file, named), pc::Tr);
    Reader reader(warnings, [&](const Entry& entry, std::string_view line) {
      if (merge) {
        lines.emplace_back(line);
      } else {
        use(entry);
      }
    });
    const int rc = pc::ReadFolderFile(folder, file, [&](std::string_view piece) { reader.Feed(piece); });
    reader.Finish();
    if (rc != pc::kOk && rc != pc::kFileNotFound) warnings.Add("", pc::TrMark("cannot be read, skipped"));
    pc::WriteWarning(warnings.Text());
  }
  if (!merge) return;
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  Entry entry;
  for (const std::string& line : lines) {
    if (parse(line, entry)) use(entry);
  }
}

}  // namespace

int PrintReport() {
  const pc::CourseOptions& options = pc::GetCourseOptions();
  const bool csv = options.reportFormat == "csv";
  const bool named = !options.reportPaths.empty();
  std::string warnings;
  const std::vector<pc::LearnerFolder> folders = pc::ReportFolders(options.reportPaths, warnings);
  pc::WriteWarning(warnings);
  // A folder or file named on the command line that is not there is the
  // caller's mistake: the others are reported, and the status says so.
  const int status = warnings.empty() ? 0 : kExitNoInput;
  const std::vector<LearnerFolders> learners = GroupByLearner(folders, options.learner);
  RuleCards cards;
  const bool rules = csv && options.reportRules;
  const pc::Date date = pc::GetDate();
  const record::Date today{date.year, date.month, date.day};
  if (csv) pc::WriteOutput(rules ? record::RulesCsvHeader() : record::CsvHeader());
  if (learners.empty() && !csv) pc::WriteOutput(record::NoLearnersText());
  bool first = true;
  // The rule cards are the first course's (the folder the report runs in);
  // another course's rules are shown by code alone.
  const record::RuleTitles none;
  for (const LearnerFolders& group : learners) {
    for (int course = 1; course <= pc::kCourseCount; ++course) {
      // A course's files lie in its subfolder of the learner's folder.
      const std::string folder = course == 1 ? "" : "course" + std::to_string(course) + "/";
      record::LearnerSummary learner;
      learner.name = record::EscapedText(group.folders.front().name);
      learner.course = course;
      ReadLearnerFiles<record::GradeReader, record::GradeEntry>(
          group, named, folder + std::string(record::kRecordFile), record::ParseGradeEntry,
          [&](const record::GradeEntry& entry) { record::AddGrade(learner, entry); });
      record::RuleSchedule schedule;
      ReadLearnerFiles<record::ReviewReader, record::ReviewEntry>(
          group, named, folder + std::string(record::kReviewFile), record::ParseReviewEntry,
          [&](const record::ReviewEntry& review) { schedule.Add(review); });
      if (course > 1 && learner.exercises.empty() && schedule.Rules().empty()) continue;
      if (course == 1) {
        cards.Look(learner.missed);
        for (const auto& [key, state] : schedule.Rules()) cards.Look(state.rule);
      }
      const record::RuleTitles& titles = course == 1 ? cards.titles : none;
      if (rules) {
        pc::WriteOutput(record::RulesCsv(learner.name, schedule, today, titles));
      } else if (csv) {
        pc::WriteOutput(record::LearnerCsv(learner, titles));
      } else {
        pc::WriteOutput((first ? "" : "\n") + record::LearnerText(learner, titles) +
                        record::RulesText(record::ReportRules(schedule, today)));
      }
      first = false;
    }
  }
  return status;
}

}  // namespace tutor
