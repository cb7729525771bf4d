// The class server's storage: teachers, classes, rosters, every learner's
// record and saved exercise, and the sessions. One interface over SQLite and
// PostgreSQL; every statement is parametrised. A failure of the database
// (a full disk, a lost connection) is thrown as StorageError, which the HTTP
// side answers with 503 so that the page retries.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

struct StorageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Teacher {
  std::int64_t id = 0;
  std::string name;
  std::string passwordHash;
};

struct SchoolClass {
  std::int64_t id = 0;
  std::string name;
  std::string code;
  std::int64_t teacherId = 0;
  int course = 1;
};

struct Learner {
  std::int64_t id = 0;
  std::int64_t classId = 0;
  std::string name;  // as the teacher wrote it
};

// One event of the page's outbox, already checked.
struct Event {
  enum class Kind { kGrade, kSave, kReview };
  std::string id;
  Kind kind = Kind::kGrade;
  std::string payload;  // the line, or the saved exercise in base64
};

// What a learner's tutor starts with.
struct LearnerFiles {
  std::optional<std::string> paused;  // base64
  std::vector<std::string> grades;    // lines in order of date
  std::vector<std::string> reviews;
};

// A line (or a saved exercise) of one learner.
struct GradeRow {
  std::int64_t learnerId = 0;
  std::string line;
};

struct Session {
  std::string kind;  // "learner" or "teacher"
  std::int64_t subjectId = 0;
  std::string csrf;
};

enum class AddResult { kAdded, kExists, kNotFound };

class Storage {
 public:
  virtual ~Storage() = default;

  [[nodiscard]] virtual AddResult AddTeacher(const std::string& name, const std::string& nameKey,
                                             const std::string& passwordHash) = 0;
  virtual std::optional<Teacher> FindTeacher(const std::string& nameKey) = 0;

  [[nodiscard]] virtual AddResult AddClass(const std::string& name, const std::string& code,
                                           std::int64_t teacherId, int course) = 0;
  virtual std::optional<SchoolClass> FindClassByCode(const std::string& code) = 0;
  virtual std::optional<SchoolClass> FindClassByName(const std::string& name) = 0;
  virtual std::optional<SchoolClass> FindClass(std::int64_t id) = 0;
  virtual std::vector<SchoolClass> TeacherClasses(std::int64_t teacherId) = 0;

  [[nodiscard]] virtual AddResult AddLearner(std::int64_t classId, const std::string& name,
                                             const std::string& nameKey) = 0;
  // Removes the learner and every piece of their work; false when none.
  [[nodiscard]] virtual bool RemoveLearner(std::int64_t learnerId) = 0;
  virtual std::optional<Learner> FindLearner(std::int64_t id) = 0;
  virtual std::optional<Learner> FindLearnerByKey(std::int64_t classId, const std::string& nameKey) = 0;
  virtual std::vector<Learner> Roster(std::int64_t classId) = 0;

  // Applies the events in one transaction and returns their ids once it is
  // committed; an id taken before is returned again and not applied.
  [[nodiscard]] virtual std::vector<std::string> CommitEvents(std::int64_t learnerId,
                                                              const std::vector<Event>& events) = 0;
  virtual LearnerFiles Files(std::int64_t learnerId) = 0;
  // Adds the grade lines the learner's record lacks; returns how many.
  [[nodiscard]] virtual int ImportGrades(std::int64_t learnerId, const std::vector<std::string>& lines) = 0;
  // Every grade line of a class, by learner, each learner's in order of date.
  virtual std::vector<GradeRow> ClassGrades(std::int64_t classId) = 0;
  // Every review line of a class, by learner, each learner's in the order
  // received (the order the learner's own tutor reads them in).
  virtual std::vector<GradeRow> ClassReviews(std::int64_t classId) = 0;
  // The saved exercise of each learner of a class who has one.
  virtual std::vector<GradeRow> ClassSaves(std::int64_t classId) = 0;

  virtual void CreateSession(const std::string& tokenHash, const Session& session, std::int64_t expires) = 0;
  virtual std::optional<Session> FindSession(const std::string& tokenHash, std::int64_t now) = 0;
  virtual void DeleteSession(const std::string& tokenHash) = 0;
  // A learner's session with its learner and class, in one statement.
  struct LearnerSession {
    Session session;
    Learner learner;
    SchoolClass schoolClass;
  };
  virtual std::optional<LearnerSession> FindLearnerSession(const std::string& tokenHash,
                                                           std::int64_t now) = 0;
};

// SQLite in DIR/grafolin.db when `url` is empty, else PostgreSQL at the
// libpq connection string `url`. `connections` bounds the pool.
std::unique_ptr<Storage> OpenStorage(const std::string& dataDir, const std::string& url, int connections);

}  // namespace server
