// The storage on SQLite and on a real PostgreSQL: accounts, rosters, events
// taken once, the saved exercise replaced, imports without duplicates,
// removal of a learner's every trace, sessions, and names that look like SQL.
#include "server/storage.h"

#include <gtest/gtest.h>

#include "server/record_bridge.h"
#include "tests/server/backends.h"

namespace server_test {
namespace {

using namespace server;

// The fixture opens a storage for each backend that kBackends supplies and seeds it with one
// teacher and one class. The Add calls return only a result, so ids come from a lookup afterwards,
// and those ids then tie learners, events, files and sessions together in the tests.
class StorageTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test runs against a null storage.
    ASSERT_TRUE(backend.error.empty()) << backend.error;
    storage = OpenStorage(backend.dataDir, backend.url, 4);
    ASSERT_EQ(storage->AddTeacher("Ana", "ana", "hash"), AddResult::kAdded);
    teacher = storage->FindTeacher("ana")->id;
    ASSERT_EQ(storage->AddClass("4ºB", "ABC234", teacher, 1), AddResult::kAdded);
    classId = storage->FindClassByCode("ABC234")->id;
  }

  // EXPECT, because gtest's ASSERT macros can't be used in a function that returns a value. Names
  // must have distinct keys within the class, or the add is refused.
  std::int64_t AddLearner(const std::string& name) {
    EXPECT_EQ(storage->AddLearner(classId, NormalName(name), NameKey(name)), AddResult::kAdded) << name;
    return storage->FindLearnerByKey(classId, NameKey(name))->id;
  }

  static Event Grade(const std::string& id, const std::string& line) {
    return Event{id, Event::Kind::kGrade, line};
  }

  // Declared before the storage, so destroyed after it: members go in reverse order, and the
  // storage closes while its backend still exists.
  Backend backend{GetParam()};
  std::unique_ptr<Storage> storage;
  std::int64_t teacher = 0;
  std::int64_t classId = 0;
};

TEST_P(StorageTest, AccountsAndRosterRefuseDuplicatesByNameKey) {
  EXPECT_EQ(storage->AddTeacher("ANA", "ana", "other"), AddResult::kExists);
  // A used name with a fresh code, then a fresh name with a used code: either clash alone is
  // enough to refuse the class.
  EXPECT_EQ(storage->AddClass("4ºB", "XYZ789", teacher, 1), AddResult::kExists);
  EXPECT_EQ(storage->AddClass("5ºA", "ABC234", teacher, 1), AddResult::kExists);
  EXPECT_EQ(storage->AddLearner(classId + 100, "Eva", "eva"), AddResult::kNotFound);
  AddLearner("José");
  // The same learner typed in capitals or with a decomposed accent.
  for (const std::string name : {"JOSÉ", "Jose\xCC\x81", "jOSe\xCC\x81"}) {
    EXPECT_EQ(storage->AddLearner(classId, NormalName(name), NameKey(name)), AddResult::kExists) << name;
  }
  AddLearner("Ana");
  const auto roster = storage->Roster(classId);
  ASSERT_EQ(roster.size(), 2u);
  // Ana was added after José yet comes first, so the roster doesn't follow the order of adding.
  EXPECT_EQ(roster[0].name, "Ana");
  EXPECT_EQ(roster[1].name, "José");
  EXPECT_EQ(storage->FindClassByName("4ºB")->code, "ABC234");
  EXPECT_EQ(storage->TeacherClasses(teacher).size(), 1u);
}

TEST_P(StorageTest, EventsAreTakenOnceAndFilesComeBackInOrderOfDate) {
  const auto id = AddLearner("María José");
  // The later line is committed first, so the order checked below can't be mere order of arrival.
  const std::string later = "2026-12-21T09:00:00,2,80,1,10,100,3";
  const std::string earlier = "2026-12-20T14:52:07,1,98,1,80,312,19e";
  std::vector<Event> events{Grade("e1", later), Grade("e2", earlier), Event{"s1", Event::Kind::kSave, "AA=="},
                            Event{"r1", Event::Kind::kReview, "2026-12-20T14:52:07,1,19e,3"}};
  EXPECT_EQ(storage->CommitEvents(id, events), (std::vector<std::string>{"e1", "e2", "s1", "r1"}));
  // Sent again after a lost answer, and a later save: the lines stay single,
  // the save is the last one.
  events.push_back(Event{"s2", Event::Kind::kSave, "Aw=="});
  // The answer counts the four repeats as well as s2: it names the events now held, not the rows
  // this call added.
  EXPECT_EQ(storage->CommitEvents(id, events).size(), 5u);
  const LearnerFiles files = storage->Files(id);
  EXPECT_EQ(files.grades, (std::vector<std::string>{earlier, later}));
  EXPECT_EQ(files.reviews.size(), 1u);
  EXPECT_EQ(files.paused, std::optional<std::string>("Aw=="));
  // The same id from another learner is that learner's own.
  const auto other = AddLearner("Eva");
  const std::string review = "2026-12-21T09:00:00,1,3,1";
  EXPECT_EQ(
      storage->CommitEvents(other, {Grade("e1", earlier), Event{"r1", Event::Kind::kReview, review}}).size(),
      2u);
  EXPECT_EQ(storage->Files(other).grades.size(), 1u);
  // Two lines of the first learner and one of Eva.
  EXPECT_EQ(storage->ClassGrades(classId).size(), 3u);
  // The class's reviews, each learner's own.
  const auto reviews = storage->ClassReviews(classId);
  ASSERT_EQ(reviews.size(), 2u);
  for (const GradeRow& row : reviews) {
    EXPECT_EQ(row.line, row.learnerId == other ? review : "2026-12-20T14:52:07,1,19e,3");
  }
}

TEST_P(StorageTest, ImportAddsOnlyTheLinesTheRecordLacks) {
  const auto id = AddLearner("Eva");
  const std::string a = "2026-12-20T10:00:00,1,50,5,80,300,1 2 3 4 5";
  const std::string b = "2026-12-20T11:00:00,1,90,1,80,200,2";
  ASSERT_EQ(storage->CommitEvents(id, {Grade("g1", a)}).size(), 1u);
  // The line a is already held through event g1 and the second b repeats the first, so one line is
  // added. Imports carry no event ids; the text of the line decides.
  EXPECT_EQ(storage->ImportGrades(id, {b, a, b}), 1);
  EXPECT_EQ(storage->ImportGrades(id, {a, b}), 0);
  EXPECT_EQ(storage->Files(id).grades, (std::vector<std::string>{a, b}));
}

TEST_P(StorageTest, RemovingALearnerRemovesEveryTraceOfTheirWork) {
  const auto id = AddLearner("Eva");
  const auto kept = AddLearner("Luis");
  const std::vector<Event> events{Grade("g1", "2026-12-20T10:00:00,1,50,0,80,300,"),
                                  Event{"s1", Event::Kind::kSave, "AA=="}};
  ASSERT_EQ(storage->CommitEvents(id, events).size(), 2u);
  ASSERT_EQ(storage->CommitEvents(kept, events).size(), 2u);
  // The expiry lies far beyond the time 0 asked about below, so the session can only be missing
  // because its learner was removed.
  storage->CreateSession("tokenhash", Session{"learner", id, "csrf"}, 4102444800);
  EXPECT_TRUE(storage->RemoveLearner(id));
  EXPECT_FALSE(storage->RemoveLearner(id));
  EXPECT_FALSE(storage->FindLearner(id));
  EXPECT_FALSE(storage->FindSession("tokenhash", 0));
  const LearnerFiles gone = storage->Files(id);
  EXPECT_TRUE(gone.grades.empty());
  EXPECT_FALSE(gone.paused);
  // Both learners committed the same event ids, so removal must go by learner and not by event id
  // alone.
  EXPECT_EQ(storage->Files(kept).grades.size(), 1u);
  // A learner added again under the name starts afresh: old event ids are free.
  const auto again = AddLearner("Eva");
  EXPECT_EQ(storage->CommitEvents(again, events).size(), 2u);
  // The count above would be 2 for repeated events too; the grade line shows that they were really
  // stored anew.
  EXPECT_EQ(storage->Files(again).grades.size(), 1u);
}

TEST_P(StorageTest, SessionsEndAtTheirTime) {
  storage->CreateSession("h1", Session{"teacher", teacher, "c1"}, 1000);
  const auto found = storage->FindSession("h1", 999);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, "teacher");
  EXPECT_EQ(found->csrf, "c1");
  // The end is exclusive: with expiry 1000 the session is found at 999 and gone at 1000.
  EXPECT_FALSE(storage->FindSession("h1", 1000));
  storage->DeleteSession("h1");
  // Time 0 is before the expiry, so this absence comes from the deletion.
  EXPECT_FALSE(storage->FindSession("h1", 0));
}

TEST_P(StorageTest, NamesThatLookLikeSqlAreKeptAsWritten) {
  const std::vector<std::string> names{
      "Robert'); DROP TABLE learners;--", "\" OR 1=1 --", "?", "$1", "<script>alert(1)</script>",
      "=HYPERLINK(\"http://x\")"};
  for (const std::string& name : names) AddLearner(name);
  const auto roster = storage->Roster(classId);
  ASSERT_EQ(roster.size(), names.size());
  for (const std::string& name : names) {
    // Compared with the raw name, so NormalName must leave these names unchanged as well.
    EXPECT_EQ(storage->FindLearnerByKey(classId, NameKey(name))->name, name);
  }
}

INSTANTIATE_TEST_SUITE_P(Databases, StorageTest, kBackends);

}  // namespace
}  // namespace server_test
