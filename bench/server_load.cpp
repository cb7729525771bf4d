// The class server under a school district's load: LEARNERS simulated
// learners (default 1,000) on the loopback address, each joining their
// class and posting the grades of a whole course one request a grade, each
// with the reviews of the REVIEWS rules its blanks met (default 4), as the
// page sends them, while TEACHERS teachers (default 30) reload their class
// tables (each learner's rules worked out from their reviews) every half
// second. Prints grades per second, the latency of a grade's answer (p50,
// p99) and the server's peak resident memory.
// Usage: server_load SERVER_PROGRAM [--database=URL] [--learners=N] [--teachers=N] [--clients=N]
//                    [--reviews=N]
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "server/record_bridge.h"
#include "server/security.h"
#include "server/storage.h"
#include "tests/server/server_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// GradeLine and ReviewLine turn the exercise number into a date and a time: day 1 + exercise and
// second exercise * 4. With 12 exercises that gives 2 to 13 December and seconds 4 to 48; from
// exercise 15 on the second would reach 60.
constexpr int kExercises = 12;
constexpr const char* kPassword = "banco-de-pruebas";

// Gives the name=value part of the first Set-Cookie header, with attributes such as Path cut off
// at the semicolon, ready to be sent back as a Cookie header. The result must hold a response, so
// callers test it first; with no such header the string is empty.
std::string Cookie(const httplib::Result& r) {
  for (const auto& [name, value] : r->headers) {
    if (name == "Set-Cookie") return value.substr(0, value.find(';'));
  }
  return {};
}

// Everything follows from the two numbers, so each run posts the same grades. Learner 5 in
// exercise 2 has (5 + 2) % 4 = 3 errors, hence the score 100 - 9 = 91 and the rules "36 49 2": the
// line is "2026-12-03T13:05:08,2,91,3,80,205,36 49 2".
std::string GradeLine(int learner, int exercise) {
  char line[96];
  const int errors = (learner + exercise) % 4;
  std::string rules;
  for (int e = 0; e < errors; ++e) rules += (e ? " " : "") + std::to_string(1 + (learner * 7 + e * 13) % 60);
  std::snprintf(line, sizeof line, "2026-12-%02dT%02d:%02d:%02d,%d,%d,%d,80,%d,", 1 + exercise,
                8 + learner % 10, learner % 60, exercise * 4, exercise, 100 - errors * 3, errors,
                200 + learner % 100);
  return line + rules;
}

// The review of the `rule`th of the `rulesMet` rules an exercise's attempt
// met: again for those it missed, good for the others.
std::string ReviewLine(int learner, int exercise, int rule, int rulesMet) {
  char line[64];
  // The same formula as in GradeLine, so the reviews rated 1 agree with the errors of the grade
  // they are posted with.
  const int errors = (learner + exercise) % 4;
  // Rules run from 61 to 100, apart from the 1 to 60 of GradeLine. Each exercise takes the next
  // block: with 4 rules met, exercise 1 reviews 65 to 68, and exercise 10 wraps round to 61 to 64.
  std::snprintf(line, sizeof line, "2026-12-%02dT%02d:%02d:%02d,1,%d,%d", 1 + exercise, 8 + learner % 10,
                learner % 60, exercise * 4, 61 + (exercise * rulesMet + rule) % 40, rule < errors ? 1 : 3);
  return line;
}

long PeakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The kernel's high-water mark of resident memory, in kB; stol skips the blanks before the
    // number and stops at the unit.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// User and system CPU seconds the process has used.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The second field is the program's name in parentheses and may itself hold blanks or
  // parentheses, so reading starts after the last one. The first field read is then number 3,
  // which is why the loop counts from there.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    // Fields 14 and 15 are the user and system time, in clock ticks.
    if (i == 14 || i == 15) ticks += std::stol(field);
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: server_load SERVER_PROGRAM [--database=URL] [--learners=N] [--teachers=N] "
                 "[--clients=N] [--reviews=N]\n");
    return 2;
  }
  std::string url;
  int learners = 1000, teachers = 30, clients = 50, reviews = 4;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--database=", 0) == 0) url = arg.substr(11);
    if (arg.rfind("--learners=", 0) == 0) learners = std::stoi(arg.substr(11));
    if (arg.rfind("--teachers=", 0) == 0) teachers = std::stoi(arg.substr(11));
    if (arg.rfind("--clients=", 0) == 0) clients = std::stoi(arg.substr(10));
    if (arg.rfind("--reviews=", 0) == 0) reviews = std::stoi(arg.substr(10));
  }
  // Only the folder of SERVER_PROGRAM is used, and it goes into the environment before the server
  // process is created.
  setenv("GRAFOLIN_BIN_DIR", std::filesystem::path(argv[1]).parent_path().c_str(), 1);
  if (!server::StartCrypto()) return 1;
  char pattern[] = "/tmp/grafolin-bench-XXXXXX";
  const std::string data = ::mkdtemp(pattern);

  // The district: one class a teacher, the learners shared out among them.
  std::vector<std::string> codes;
  std::vector<std::pair<int, std::int64_t>> roster;  // class, learner id
  {
    auto storage = server::OpenStorage(data, url, 1);
    // Hashed once and stored for every teacher, so setting up many teachers costs a single
    // password hash.
    const std::string hash = server::HashPassword(kPassword);
    for (int t = 0; t < teachers; ++t) {
      const std::string name = "Docente " + std::to_string(t);
      (void)storage->AddTeacher(name, server::NameKey(name), hash);
      codes.push_back(server::JoinCode());
      (void)storage->AddClass("Clase " + std::to_string(t), codes.back(),
                              storage->FindTeacher(server::NameKey(name))->id, 1);
    }
    for (int l = 0; l < learners; ++l) {
      // Dealt out in turn: 1,000 learners among 30 teachers give classes 0 to 9 34 learners each
      // and the others 33.
      const int t = l % teachers;
      const auto c = storage->FindClassByCode(codes[static_cast<std::size_t>(t)]);
      const std::string name = "Alumno " + std::to_string(l);
      (void)storage->AddLearner(c->id, name, server::NameKey(name));
      roster.emplace_back(t, storage->FindLearnerByKey(c->id, server::NameKey(name))->id);
    }
  }
  std::vector<std::string> args{"--data=" + data};
  if (!url.empty()) args.push_back("--database=" + url);
  server_test::ServerProcess process(args);
  if (!process.Running()) {
    std::fprintf(stderr, "the server did not start:\n%s", process.Log().c_str());
    return 1;
  }
  const int port = process.Port();

  // Shared by the client threads: each increment hands one learner to one thread, so nobody is
  // posted twice and a fast thread simply takes more.
  std::atomic<int> next{0};
  std::atomic<bool> learnersDone{false};
  std::atomic<long> failures{0}, tableReads{0};
  std::mutex latencyMutex;
  std::vector<double> latencies;
  // Taken once the server is up, so that its start-up is not charged to the load.
  const double cpuBefore = CpuSeconds(process.Pid());
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      // Kept per thread and merged under the lock at the end, so that the threads do not wait for
      // one another between requests.
      std::vector<double> mine;
      for (int l; (l = next++) < learners;) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(60);
        const auto [cls, id] = roster[static_cast<std::size_t>(l)];
        const std::string code = codes[static_cast<std::size_t>(cls)];
        const auto join = client.Get(("/join?code=" + code).c_str());
        std::smatch m;
        if (!join || !std::regex_search(join->body, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\""))) {
          ++failures;
          continue;
        }
        const std::string formCookie = Cookie(join);
        const auto login = client.Post(
            "/learner/login", {{"Cookie", formCookie}},
            httplib::Params{{"code", code}, {"learner", std::to_string(id)}, {"csrf", m[1].str()}});
        // The redirect itself is the sign of success. The client does not follow it by default, so
        // the session cookie can be read from this very answer.
        if (!login || login->status != 303) {
          ++failures;
          std::fprintf(stderr, "login answered %d\n", login ? login->status : -1);
          continue;
        }
        const httplib::Headers cookie{{"Cookie", Cookie(login)}};
        const auto me = client.Get("/api/v1/me", cookie);
        if (!me || me->status != 200) {
          ++failures;
          continue;
        }
        httplib::Headers headers = cookie;
        headers.emplace("X-CSRF-Token", json::parse(me->body)["csrf"].get<std::string>());
        for (int e = 1; e <= kExercises; ++e) {
          // Unique within the run, as in "17-3" for the grade and "17-3-r0" for its first review.
          const std::string id = std::to_string(l) + "-" + std::to_string(e);
          json events = json::array({{{"id", id}, {"kind", "grade"}, {"line", GradeLine(l, e)}}});
          for (int r = 0; r < reviews; ++r) {
            events.push_back({{"id", id + "-r" + std::to_string(r)},
                              {"kind", "review"},
                              {"line", ReviewLine(l, e, r, reviews)}});
          }
          const json body = {{"events", events}};
          const auto sent = Clock::now();
          // The grade and its reviews travel in one request, so one latency covers them all,
          // including turning the body into text.
          const auto answer = client.Post("/api/v1/events", headers, body.dump(), "application/json");
          mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
          if (!answer || answer->status != 200) {
            ++failures;
            std::fprintf(stderr, "grade answered %d: %s\n", answer ? answer->status : -1,
                         answer ? answer->body.c_str() : httplib::to_string(answer.error()).c_str());
          }
        }
      }
      std::lock_guard lock(latencyMutex);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
    });
  }
  std::vector<std::thread> readers;
  for (int t = 0; t < teachers; ++t) {
    readers.emplace_back([&, t] {
      httplib::Client client("127.0.0.1", port);
      const auto page = client.Get("/teacher/login");
      std::smatch m;
      if (!page || !std::regex_search(page->body, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")))
        return;
      const auto login = client.Post(
          "/teacher/login", {{"Cookie", Cookie(page)}},
          httplib::Params{
              {"name", "Docente " + std::to_string(t)}, {"password", kPassword}, {"csrf", m[1].str()}});
      if (!login || login->status != 303) {
        ++failures;
        return;
      }
      const httplib::Headers cookie{{"Cookie", Cookie(login)}};
      const auto classes = client.Get("/teacher/", cookie);
      if (!classes || !std::regex_search(classes->body, m, std::regex("/teacher/class/[0-9]+"))) return;
      const std::string path = m[0].str();
      // The teachers keep reading for as long as any learner is posting; the pause comes after
      // each answer, so a slow table lengthens the cycle beyond half a second.
      while (!learnersDone) {
        const auto table = client.Get(path.c_str(), cookie);
        if (table && table->status == 200) ++tableReads;
        else ++failures;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
    });
  }
  for (auto& t : threads) t.join();
  // Time and CPU are read before the teachers are told to stop; otherwise their last pause of up
  // to half a second would count as posting time.
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = CpuSeconds(process.Pid()) - cpuBefore;
  learnersDone = true;
  for (auto& t : readers) t.join();
  // Must come before the server is stopped, as its /proc entry goes with the process.
  const long peak = PeakKilobytes(process.Pid());
  std::sort(latencies.begin(), latencies.end());
  // Needs the sorted list and rounds the rank down: of 12,000 latencies, p50 is the one at index
  // 5999 and p99 the one at 11879.
  const auto at = [&](double q) {
    return latencies.empty() ? 0 : latencies[static_cast<std::size_t>(q * (latencies.size() - 1))];
  };
  std::printf("database: %s\nlearners: %d, teachers: %d, client connections: %d\n",
              url.empty() ? "SQLite" : "PostgreSQL", learners, teachers, clients);
  std::printf(
      "grades: %zu in %.2f s: %.0f grades/s\nlatency of a grade: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
      latencies.size(), seconds, static_cast<double>(latencies.size()) / seconds, at(0.5), at(0.99),
      latencies.empty() ? 0 : latencies.back());
  // May exceed 100 %: 6 s of CPU in 4 s of posting is 150 % of one core.
  std::printf("server CPU while learners posted: %.2f s (%.0f %% of one core)\n", cpu, 100.0 * cpu / seconds);
  std::printf("class tables read: %ld\nfailures: %ld\nserver peak RSS: %.1f MiB\n", tableReads.load(),
              failures.load(), static_cast<double>(peak) / 1024.0);
  (void)process.Stop();
  std::filesystem::remove_all(data);
  return failures == 0 ? 0 : 1;
}
