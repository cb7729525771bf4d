// The storage's statements, shared by both databases, over a small pool of
// connections (each request holds one for the statements it runs).
#include "server/storage.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "server/sql_connection.h"

namespace server {

namespace {

// Runs the storage's SQL over pooled connections, with ids travelling as decimal text in both
// directions. A method takes a Lease, which gets a connection from Take and hands it back through
// Give. Writes of several rows open a Transaction after the Lease, so that it ends before the
// connection goes back. CommitEvents gathers waiting requests into one such transaction. mutex_
// guards the pool, groupMutex_ the commit queue, and writeMutex_ puts SQLite's transactions in
// line; no statement is run while one of the first two is held.
std::int64_t ToId(const SqlValue& value) { return value ? std::stoll(*value) : 0; }

// The tables with $KEY and $INT in the places of a dialect's words.
constexpr std::string_view kSchemaTemplate = R"sql(
CREATE TABLE IF NOT EXISTS teachers(id $KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS classes(id $KEY, name TEXT NOT NULL UNIQUE, code TEXT NOT NULL UNIQUE,
  teacher_id $INT NOT NULL REFERENCES teachers(id), course INTEGER NOT NULL DEFAULT 1);
CREATE TABLE IF NOT EXISTS learners(id $KEY, class_id $INT NOT NULL REFERENCES classes(id),
  name TEXT NOT NULL, name_key TEXT NOT NULL, UNIQUE(class_id, name_key));
CREATE TABLE IF NOT EXISTS events(learner_id $INT NOT NULL, event_id TEXT NOT NULL,
  PRIMARY KEY(learner_id, event_id));
CREATE TABLE IF NOT EXISTS grades(id $KEY, learner_id $INT NOT NULL, taken TEXT NOT NULL,
  line TEXT NOT NULL, UNIQUE(learner_id, line));
CREATE INDEX IF NOT EXISTS grades_by_date ON grades(learner_id, taken, id);
CREATE TABLE IF NOT EXISTS reviews(id $KEY, learner_id $INT NOT NULL, line TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS reviews_by_learner ON reviews(learner_id, id);
CREATE TABLE IF NOT EXISTS saved(learner_id $INT PRIMARY KEY, data TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(token_hash TEXT PRIMARY KEY, kind TEXT NOT NULL,
  subject_id $INT NOT NULL, csrf TEXT NOT NULL, expires $INT NOT NULL);
)sql";

std::string Id(std::int64_t id) { return std::to_string(id); }

// Both databases share these statement texts; what differs comes in through the constructor: how
// to open a connection, the schema, and whether there is a single writer.
class SqlStorage final : public Storage {
 public:
  SqlStorage(std::function<std::unique_ptr<SqlConnection>()> open, const std::string& schema, int connections,
             bool oneWriter)
      : open_(std::move(open)), maxLeaders_(oneWriter ? 1 : 4), oneWriter_(oneWriter) {
    // Opened at once, so a bad path or url fails here rather than at the first request, and the
    // tables exist before another connection is made. open_count_ starts at 1 for this connection.
    auto first = open_();
    first->Script(schema);
    idle_.push_back(std::move(first));
    // With a size of 0, Take could not replace a connection that Give had dropped and would wait
    // for good.
    size_ = connections < 1 ? 1 : connections;
    // Started once the pool is filled and sized, because the thread leases from it.
    if (oneWriter_) checkpointer_ = std::thread([this] { Checkpoints(); });
  }

  ~SqlStorage() override {
    {
      std::lock_guard lock(mutex_);
      // Set under mutex_, so that Checkpoints cannot miss it between testing the flag and going to
      // sleep. The join then keeps the members alive until the thread has finished with them.
      stopping_ = true;
    }
    available_.notify_all();
    if (checkpointer_.joinable()) checkpointer_.join();
  }

  AddResult AddTeacher(const std::string& name, const std::string& nameKey,
                       const std::string& passwordHash) override {
    Lease c(*this);
    // RETURNING gives a row only when the insert took place, so a name_key already in use shows as
    // an empty result, not an exception.
    const auto rows = c->Query(
        "INSERT INTO teachers(name, name_key, password_hash) VALUES(?, ?, ?) ON CONFLICT DO NOTHING "
        "RETURNING id",
        {name, nameKey, passwordHash});
    return rows.empty() ? AddResult::kExists : AddResult::kAdded;
  }

  std::optional<Teacher> FindTeacher(const std::string& nameKey) override {
    Lease c(*this);
    const auto rows = c->Query("SELECT id, name, password_hash FROM teachers WHERE name_key = ?", {nameKey});
    if (rows.empty()) return std::nullopt;
    return Teacher{ToId(rows[0][0]), *rows[0][1], *rows[0][2]};
  }

  AddResult AddClass(const std::string& name, const std::string& code, std::int64_t teacherId,
                     int course) override {
    Lease c(*this);
    const auto rows = c->Query(
        "INSERT INTO classes(name, code, teacher_id, course) VALUES(?, ?, ?, ?) ON CONFLICT DO NOTHING "
        "RETURNING id",
        {name, code, Id(teacherId), std::to_string(course)});
    // Empty when the name or the code is in use, without telling which. An unknown teacherId is no
    // such conflict: it breaks the foreign key and throws StorageError.
    return rows.empty() ? AddResult::kExists : AddResult::kAdded;
  }

  std::optional<SchoolClass> FindClassByCode(const std::string& code) override {
    return OneClass("code = ?", code);
  }
  std::optional<SchoolClass> FindClassByName(const std::string& name) override {
    return OneClass("name = ?", name);
  }
  std::optional<SchoolClass> FindClass(std::int64_t id) override { return OneClass("id = ?", Id(id)); }

  std::vector<SchoolClass> TeacherClasses(std::int64_t teacherId) override {
    Lease c(*this);
    std::vector<SchoolClass> classes;
    for (const auto& row :
         c->Query(std::string(kClassColumns) + " WHERE teacher_id = ? ORDER BY name", {Id(teacherId)})) {
      classes.push_back(ClassOf(row));
    }
    return classes;
  }

  AddResult AddLearner(std::int64_t classId, const std::string& name, const std::string& nameKey) override {
    Lease c(*this);
    // Asked first so that a missing class gives kNotFound; the insert alone would fail on the
    // foreign key and throw.
    if (c->Query("SELECT id FROM classes WHERE id = ?", {Id(classId)}).empty()) return AddResult::kNotFound;
    const auto rows = c->Query(
        "INSERT INTO learners(class_id, name, name_key) VALUES(?, ?, ?) ON CONFLICT DO NOTHING RETURNING id",
        {Id(classId), name, nameKey});
    return rows.empty() ? AddResult::kExists : AddResult::kAdded;
  }

  bool RemoveLearner(std::int64_t learnerId) override {
    Lease c(*this);
    Transaction t(*this, *c);
    const SqlParams id{Id(learnerId)};
    // These tables do not reference learners, so deleting the learner would leave their rows
    // behind. The names are joined into the SQL text and must stay literals.
    for (const char* table : {"events", "grades", "reviews", "saved"}) {
      c->Query(std::string("DELETE FROM ") + table + " WHERE learner_id = ?", id);
    }
    // subject_id holds teacher ids too: without the kind, removing learner 7 would also end the
    // sessions of teacher 7.
    c->Query("DELETE FROM sessions WHERE kind = 'learner' AND subject_id = ?", id);
    const bool removed = !c->Query("DELETE FROM learners WHERE id = ? RETURNING id", id).empty();
    t.Commit();
    return removed;
  }

  std::optional<Learner> FindLearner(std::int64_t id) override {
    Lease c(*this);
    const auto rows = c->Query("SELECT id, class_id, name FROM learners WHERE id = ?", {Id(id)});
    if (rows.empty()) return std::nullopt;
    return Learner{ToId(rows[0][0]), ToId(rows[0][1]), *rows[0][2]};
  }

  std::optional<Learner> FindLearnerByKey(std::int64_t classId, const std::string& nameKey) override {
    Lease c(*this);
    // A name_key is unique only within its class, so both conditions are needed to get at most one
    // row.
    const auto rows = c->Query("SELECT id, class_id, name FROM learners WHERE class_id = ? AND name_key = ?",
                               {Id(classId), nameKey});
    if (rows.empty()) return std::nullopt;
    return Learner{ToId(rows[0][0]), ToId(rows[0][1]), *rows[0][2]};
  }

  std::vector<Learner> Roster(std::int64_t classId) override {
    Lease c(*this);
    std::vector<Learner> roster;
    for (const auto& row :
         c->Query("SELECT id, class_id, name FROM learners WHERE class_id = ? ORDER BY name_key, id",
                  {Id(classId)})) {
      roster.push_back(Learner{ToId(row[0]), ToId(row[1]), *row[2]});
    }
    return roster;
  }

  // Requests that arrive while commits are under way wait for the next one,
  // which takes them all in one transaction: one sync of the disk for many
  // grades. Each is answered only once that transaction is committed; if it
  // fails, every request in it fails and none of their events is applied.
  std::vector<std::string> CommitEvents(std::int64_t learnerId, const std::vector<Event>& events) override {
    // Lives on this caller's stack while the queue and a leader's batch point to it. That holds
    // because the loop is not left before `done` is set, even when the commit fails.
    PendingCommit mine;
    mine.learnerId = learnerId;
    mine.events = &events;
    std::unique_lock lock(groupMutex_);
    queue_.push_back(&mine);
    while (!mine.done) {
      // An empty queue here means another leader already has this request. With four leaders a
      // caller may also lead a batch of other callers' requests while its own is under way
      // elsewhere.
      if (leaders_ >= maxLeaders_ || queue_.empty()) {
        groupDone_.wait(lock);
        continue;
      }
      ++leaders_;
      std::vector<PendingCommit*> batch;
      // With one leader, if B, C and D arrive while A commits, whichever of them wakes first takes
      // all three into one transaction.
      batch.swap(queue_);
      lock.unlock();
      std::exception_ptr error;
      try {
        // Inside the try, so a connection that cannot be opened also fails the whole batch instead
        // of leaving its callers waiting. Both objects are gone before groupMutex_ is taken again.
        Lease c(*this);
        Transaction t(*this, *c);
        for (PendingCommit* p : batch) p->committed = ApplyEvents(*c, p->learnerId, *p->events);
        t.Commit();
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      // Done under groupMutex_: once it is released, a finished caller may return and its
      // PendingCommit is gone, so the leader must not touch the batch after that.
      for (PendingCommit* p : batch) {
        p->error = error;
        p->done = true;
      }
      --leaders_;
      // All are woken, since every caller in the batch has to return and one of those still queued
      // has to lead next.
      groupDone_.notify_all();
    }
    // Tested first, because `committed` may be filled although the transaction was rolled back.
    if (mine.error) std::rethrow_exception(mine.error);
    return mine.committed;
  }

  LearnerFiles Files(std::int64_t learnerId) override {
    Lease c(*this);
    const SqlParams id{Id(learnerId)};
    LearnerFiles files;
    if (const auto rows = c->Query("SELECT data FROM saved WHERE learner_id = ?", id); !rows.empty()) {
      files.paused = rows[0][0];
    }
    // The fixed-width date and time sorts as text in time order; the id settles grades of the same
    // second.
    for (const auto& row : c->Query("SELECT line FROM grades WHERE learner_id = ? ORDER BY taken, id", id)) {
      files.grades.push_back(*row[0]);
    }
    for (const auto& row : c->Query("SELECT line FROM reviews WHERE learner_id = ? ORDER BY id", id)) {
      files.reviews.push_back(*row[0]);
    }
    return files;
  }

  int ImportGrades(std::int64_t learnerId, const std::vector<std::string>& lines) override {
    Lease c(*this);
    Transaction t(*this, *c);
    int added = 0;
    for (const std::string& line : lines) {
      // Each insert returns one row or none, so three lines of which one is already stored add 2.
      // A failure on a later line takes back the earlier ones too.
      added += static_cast<int>(c->Query("INSERT INTO grades(learner_id, taken, line) VALUES(?, ?, ?) ON "
                                         "CONFLICT DO NOTHING RETURNING id",
                                         {Id(learnerId), line.substr(0, 19), line})
                                    .size());
    }
    t.Commit();
    return added;
  }

  std::vector<GradeRow> ClassGrades(std::int64_t classId) override {
    return RowsOfClass(
        "SELECT g.learner_id, g.line FROM grades g JOIN learners l ON l.id = g.learner_id "
        "WHERE l.class_id = ? ORDER BY g.learner_id, g.taken, g.id",
        classId);
  }

  std::vector<GradeRow> ClassReviews(std::int64_t classId) override {
    return RowsOfClass(
        "SELECT r.learner_id, r.line FROM reviews r JOIN learners l ON l.id = r.learner_id "
        "WHERE l.class_id = ? ORDER BY r.learner_id, r.id",
        classId);
  }

  std::vector<GradeRow> ClassSaves(std::int64_t classId) override {
    // At most one row for a learner, as learner_id is the key of `saved`; learners without a save
    // do not appear.
    return RowsOfClass(
        "SELECT s.learner_id, s.data FROM saved s JOIN learners l ON l.id = s.learner_id WHERE l.class_id = "
        "?",
        classId);
  }

  void CreateSession(const std::string& tokenHash, const Session& session, std::int64_t expires) override {
    Lease c(*this);
    Transaction t(*this, *c);
    // The current time is not passed in, so it is bounded from the new session's end: if that lies
    // at most 400 days ahead, the limit is not later than now and no running session is deleted.
    c->Query("DELETE FROM sessions WHERE expires < ?", {std::to_string(expires - kLongestSession)});
    c->Query("INSERT INTO sessions(token_hash, kind, subject_id, csrf, expires) VALUES(?, ?, ?, ?, ?)",
             {tokenHash, session.kind, Id(session.subjectId), session.csrf, std::to_string(expires)});
    t.Commit();
  }

  std::optional<Session> FindSession(const std::string& tokenHash, std::int64_t now) override {
    Lease c(*this);
    const auto rows =
        c->Query("SELECT kind, subject_id, csrf FROM sessions WHERE token_hash = ? AND expires > ?",
                 {tokenHash, std::to_string(now)});
    if (rows.empty()) return std::nullopt;
    return Session{*rows[0][0], ToId(rows[0][1]), *rows[0][2]};
  }

  std::optional<LearnerSession> FindLearnerSession(const std::string& tokenHash, std::int64_t now) override {
    Lease c(*this);
    // One join answers for session, learner and class together, and gives nothing if one of them
    // is missing. The kind keeps a teacher's subject_id from being read as a learner's id. The
    // indexes below follow this column order.
    const auto rows = c->Query(
        "SELECT s.csrf, l.id, l.name, c.id, c.name, c.code, c.teacher_id, c.course FROM sessions s "
        "JOIN learners l ON l.id = s.subject_id JOIN classes c ON c.id = l.class_id "
        "WHERE s.token_hash = ? AND s.kind = 'learner' AND s.expires > ?",
        {tokenHash, std::to_string(now)});
    if (rows.empty()) return std::nullopt;
    const SqlRow& r = rows[0];
    const std::int64_t learner = ToId(r[1]);
    const std::int64_t schoolClass = ToId(r[3]);
    return LearnerSession{Session{"learner", learner, *r[0]}, Learner{learner, schoolClass, *r[2]},
                          SchoolClass{schoolClass, *r[4], *r[5], ToId(r[6]), static_cast<int>(ToId(r[7]))}};
  }

  void DeleteSession(const std::string& tokenHash) override {
    Lease c(*this);
    c->Query("DELETE FROM sessions WHERE token_hash = ?", {tokenHash});
  }

 private:
  // Sessions that ended this long before a new one's end are cleared.
  static constexpr std::int64_t kLongestSession = 400LL * 24 * 3600;
  static constexpr const char* kClassColumns = "SELECT id, name, code, teacher_id, course FROM classes";

  // A connection held for one call; one that failed and cannot go on is
  // dropped, and the pool makes a new one when it is next needed.
  class Lease {
   public:
    // A thread must not take a second Lease while it holds one: in a pool of one connection it
    // would wait for itself.
    explicit Lease(SqlStorage& storage) : storage_(storage), connection_(storage.Take()) {}
    ~Lease() { storage_.Give(std::move(connection_)); }
    SqlConnection* operator->() { return connection_.get(); }
    SqlConnection& operator*() { return *connection_; }

   private:
    SqlStorage& storage_;
    std::unique_ptr<SqlConnection> connection_;
  };

  // SQLite has one writer at a time: the process's writers queue here,
  // woken at once, instead of polling the file's lock.
  class Transaction {
   public:
    explicit Transaction(SqlStorage& storage, SqlConnection& c) : c_(c) {
      // Taken after the Lease, so the holder of this lock never waits for the pool. If Begin
      // throws, the destructor does not run, but writer_ is still released.
      if (storage.oneWriter_) writer_ = std::unique_lock(storage.writeMutex_);
      c_.Begin();
    }
    ~Transaction() {
      // Reached when a statement or the commit threw. The rollback comes before the next writer
      // gets in, since writer_ is released only after this body.
      if (open_) {
        try {
          c_.Query("ROLLBACK", {});
        } catch (const StorageError&) {
          // the connection is gone; so is the transaction
        }
      }
    }
    void Commit() {
      c_.Query("COMMIT", {});
      // Left true when COMMIT throws, so that the destructor tries a rollback.
      open_ = false;
    }

   private:
    SqlConnection& c_;
    std::unique_lock<std::mutex> writer_;
    bool open_ = true;
  };

  // SQLite's log is copied back into the database here, once a second, and
  // not by the commit that finds it long: readers that never pause would
  // make every such commit try again.
  void Checkpoints() {
    std::unique_lock lock(mutex_);
    while (!available_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) {
      // Lease locks mutex_ itself, so keeping it here would block this thread on its own lock.
      lock.unlock();
      try {
        Lease c(*this);
        // PASSIVE copies what it can without waiting for readers or writers; what is left over
        // stays for a later round.
        c->Query("PRAGMA wal_checkpoint(PASSIVE)", {});
      } catch (const StorageError&) {
        // tried again in a second
      }
      lock.lock();
    }
  }

  std::unique_ptr<SqlConnection> Take() {
    std::unique_lock lock(mutex_);
    // Waits while every connection is in use and the pool has reached its size.
    available_.wait(lock, [this] { return !idle_.empty() || open_count_ < size_; });
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return c;
    }
    // Counted before the lock is released, so two callers cannot both take the last place, while a
    // slow opening does not hold up the others.
    ++open_count_;
    lock.unlock();
    try {
      return open_();
    } catch (...) {
      lock.lock();
      // Gives the place back; otherwise each failed opening would shrink the pool for good.
      --open_count_;
      available_.notify_one();
      throw;
    }
  }

  void Give(std::unique_ptr<SqlConnection> c) {
    std::lock_guard lock(mutex_);
    if (c && c->Healthy()) {
      idle_.push_back(std::move(c));
    } else {
      // The dropped connection no longer counts, which lets Take open another in its place.
      --open_count_;
    }
    available_.notify_one();
  }

  // The (learner, line) rows of a statement over one class.
  std::vector<GradeRow> RowsOfClass(const char* sql, std::int64_t classId) {
    Lease c(*this);
    std::vector<GradeRow> rows;
    // The statement must select the learner's id and a text that is not NULL, in that order, and
    // have one placeholder, for the class.
    for (const auto& row : c->Query(sql, {Id(classId)})) rows.push_back(GradeRow{ToId(row[0]), *row[1]});
    return rows;
  }

  // `where` becomes part of the SQL text, so callers pass a literal condition with one "?", and
  // the value goes in as a parameter.
  std::optional<SchoolClass> OneClass(const char* where, const std::string& value) {
    Lease c(*this);
    const auto rows = c->Query(std::string(kClassColumns) + " WHERE " + where, {value});
    if (rows.empty()) return std::nullopt;
    return ClassOf(rows[0]);
  }

  static SchoolClass ClassOf(const SqlRow& row) {
    // The indexes follow the column order of kClassColumns; change the two together.
    return SchoolClass{ToId(row[0]), *row[1], *row[2], ToId(row[3]), static_cast<int>(ToId(row[4]))};
  }

  // One caller's request. The leader fills `committed` without groupMutex_; the owner reads it
  // only after seeing `done` under that mutex.
  struct PendingCommit {
    std::int64_t learnerId = 0;
    const std::vector<Event>* events = nullptr;
    std::vector<std::string> committed;
    std::exception_ptr error;
    bool done = false;
  };

  // Needs an open transaction: an event's id and its effect must be stored together, or a resend
  // after a failure would be skipped with its effect lost.
  static std::vector<std::string> ApplyEvents(SqlConnection& c, std::int64_t learnerId,
                                              const std::vector<Event>& events) {
    const std::string learner = Id(learnerId);
    std::vector<std::string> committed;
    for (const Event& event : events) {
      // Listed even when the event was taken before, so a learner's device that sends "e1" twice
      // gets "e1" back both times while it is applied once.
      committed.push_back(event.id);
      if (c.Query("INSERT INTO events(learner_id, event_id) VALUES(?, ?) ON CONFLICT DO NOTHING RETURNING "
                  "event_id",
                  {learner, event.id})
              .empty()) {
        continue;  // taken before
      }
      switch (event.kind) {
        case Event::Kind::kGrade:
          // The same line under a different event id is still stored once, through
          // UNIQUE(learner_id, line). Reviews have no such rule and rely on the event id alone.
          c.Query("INSERT INTO grades(learner_id, taken, line) VALUES(?, ?, ?) ON CONFLICT DO NOTHING",
                  {learner, event.payload.substr(0, 19), event.payload});
          break;
        case Event::Kind::kReview:
          c.Query("INSERT INTO reviews(learner_id, line) VALUES(?, ?)", {learner, event.payload});
          break;
        case Event::Kind::kSave:
          // One save is kept for each learner; a later event in the list replaces what an earlier
          // one stored.
          c.Query(
              "INSERT INTO saved(learner_id, data) VALUES(?, ?) "
              "ON CONFLICT(learner_id) DO UPDATE SET data = excluded.data",
              {learner, event.payload});
          break;
      }
    }
    return committed;
  }

  std::function<std::unique_ptr<SqlConnection>()> open_;
  // Guards queue_, leaders_ and the `done` flags.
  std::mutex groupMutex_;
  std::condition_variable groupDone_;
  std::vector<PendingCommit*> queue_;
  int leaders_ = 0;
  // SQLite takes one writer at a time; PostgreSQL commits a few batches side
  // by side, each waiting on its own round trips.
  int maxLeaders_ = 1;
  bool oneWriter_ = false;
  std::mutex writeMutex_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
  // Leased and idle connections together, never more than size_; guarded by mutex_ like idle_ and
  // stopping_.
  int open_count_ = 1;
  int size_ = 1;
  bool stopping_ = false;
  std::thread checkpointer_;
};

}  // namespace

std::unique_ptr<Storage> OpenStorage(const std::string& dataDir, const std::string& url, int connections) {
  if (!url.empty()) {
    // A url that is not empty decides for PostgreSQL, and dataDir is then not used. The lambda
    // keeps its own copy of the url, as the pool opens connections long after this call.
    return std::make_unique<SqlStorage>([url] { return OpenPostgres(url); }, PostgresSchema(), connections,
                                        false);
  }
  std::error_code error;
  // Does not throw; a folder that could not be made shows when the database file in it fails to
  // open.
  std::filesystem::create_directories(dataDir, error);
  const std::string path = (std::filesystem::path(dataDir) / "grafolin.db").string();
  return std::make_unique<SqlStorage>([path] { return OpenSqlite(path); }, SqliteSchema(), connections, true);
}

std::string Schema(std::string_view key, std::string_view integer) {
  std::string schema(kSchemaTemplate);
  for (std::size_t at = schema.find('$'); at != std::string::npos; at = schema.find('$', at)) {
    // "$KEY" and "$INT" are both 4 characters, and whatever is not "$KEY" counts as "$INT", so the
    // template may hold no other "$". "id $KEY" becomes "id INTEGER PRIMARY KEY" for SQLite.
    const std::string_view word = schema.compare(at, 4, "$KEY") == 0 ? key : integer;
    schema.replace(at, 4, word);
    // Steps over the inserted word, so the search goes on in the template's own text.
    at += word.size();
  }
  return schema;
}

}  // namespace server
