// Small course folders for the course tests: a catalogue, exercise texts, a
// page background, rule cards and practices written into a fresh folder, and
// a machine whose working directory is that folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/testing.h"
#include "tutor/course/course_state.h"
#include "tutor/program_state.h"
#include "tutor/screen/screen.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace coursetest {

// Keys given this delay are delivered only when the program blocks for a
// key, never to a poll such as the keyboard flushes.
inline constexpr unsigned kAtBlock = 10'000'000;

inline std::string Cp(std::string_view utf8) { return pc::Cp437FromUtf8(utf8); }

struct Exercise {
  std::string letters;  // code page 437
  std::string solution;
  std::string ruleCodes;  // 3 characters a blank
};

class CourseFolder {
 public:
  CourseFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ =
        std::filesystem::temp_directory_path() / ("grafolin-course-" + std::string(info->test_suite_name()) +
                                                  "-" + info->name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~CourseFolder() { std::filesystem::remove_all(dir_); }

  std::string Path() const { return dir_.string(); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Twelve records; missing ones repeat the last exercise given.
  void WriteCatalogue(std::vector<Exercise> exercises) const {
    std::string bytes;
    for (std::size_t r = 0; r < 12; ++r) {
      const Exercise& e = exercises[std::min(r, exercises.size() - 1)];
      std::string record(553, '\0');
      Put(record, 0, 40, e.letters);
      Put(record, 41, 255, e.solution);
      Put(record, 297, 255, e.ruleCodes);
      bytes += record;
    }
    Write("GF_EXA.DAT", bytes);
  }

  // One section per exercise, each closed by the "■" line (unless `closeLast` is false).
  void WriteTexts(const std::vector<std::vector<std::string>>& sections, bool closeLast = true) const {
    std::string bytes;
    for (std::size_t s = 0; s < sections.size(); ++s) {
      for (const std::string& paragraph : sections[s]) bytes += paragraph + "\r\n";
      if (closeLast || s + 1 < sections.size()) bytes += "\xFE\r\n";
    }
    Write("GF_EJER.TXT", bytes);
  }

  // A plain page background: blue paper with the box frame of the page.
  void WriteBackground() const {
    std::string bytes(4000, '\0');
    for (int i = 0; i < 2000; ++i) {
      bytes[static_cast<std::size_t>(i * 2)] = ' ';
      bytes[static_cast<std::size_t>(i * 2 + 1)] = 0x1F;
    }
    auto cell = [&](int c, int r, char ch) {
      bytes[static_cast<std::size_t>((r - 1) * 160 + (c - 1) * 2)] = ch;
    };
    for (int c = 4; c <= 77; ++c) cell(c, 5, '\xC4'), cell(c, 22, '\xC4');
    for (int r = 5; r <= 22; ++r) cell(4, r, '\xB3'), cell(77, r, '\xB3');
    Write("GF_PRES.SCR", bytes);
  }

  // Rule records by record number (from 1); the file holds `count` records.
  void WriteRules(const std::map<int, std::pair<std::string, std::string>>& rules, int count) const {
    std::string bytes(static_cast<std::size_t>(count) * 512, '\0');
    for (const auto& [number, texts] : rules) {
      std::string record(512, '\0');
      Put(record, 0, 255, texts.first);
      Put(record, 256, 255, texts.second);
      bytes.replace(static_cast<std::size_t>(number - 1) * 512, 512, record);
    }
    Write("REGLAS.DAT", bytes);
  }

  // Practices by record number: the answer key, then the text lines.
  void WritePractices(const std::map<int, std::vector<std::string>>& practices, int count) const {
    std::string bytes;
    for (int n = 1; n <= count; ++n) {
      if (n > 1) bytes += "\r\n";
      if (auto it = practices.find(n); it != practices.end()) {
        for (const std::string& l : it->second) bytes += l + "\r\n";
      }
    }
    Write("GF_PRAC.TXT", bytes);
  }

  // The graphics drivers and fonts of the bundled course, and small pictures;
  // false when the bundled course folder is not known.
  bool CopyGraphics() const {
    const char* dir = std::getenv("GRAFOLIN_COURSE_DIR");
    if (dir == nullptr || !std::filesystem::is_directory(dir)) return false;
    bool drivers = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".BGI" || ext == ".CHR" || ext == ".FNT") {
        std::filesystem::copy_file(entry.path(), dir_ / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
        drivers = drivers || ext == ".BGI";
      }
    }
    for (const char* name : {"N#1.Fts", "Diploma.Fts", "Saludo.Fts", "Libro.Fts"}) {
      Write(name, "0110\r\n1221\r\n0110\r\n");
    }
    return drivers;
  }

  // The help files that the course may open.
  void WriteHelp() const {
    for (const char* name : {"Ejerc1.Hlp", "Ejerc3.Hlp", "Ejerc5.Hlp", "Ejerc7.Hlp", "Ejerc9.Hlp",
                             "Ejerc11.Hlp", "Ejerc12.Hlp", "GF_PRAC.HLP"}) {
      Write(name, std::string("Ayuda ") + name + "\r\n");
    }
  }

 private:
  static void Put(std::string& record, std::size_t offset, std::size_t capacity, const std::string& text) {
    const std::size_t n = std::min(capacity, text.size());
    record[offset] = static_cast<char>(n);
    record.replace(offset + 1, n, text.substr(0, n));
  }

  std::filesystem::path dir_;
};

}  // namespace coursetest

namespace coursetest {

// A machine in a fresh course folder and a course on it; pages are written
// the way the course writes them.
class CourseTest : public ::testing::Test {
 protected:
  CourseTest() {
    tutor::ResetProgram();
    graphics = folder.CopyGraphics();
  }

  // Each key its own event, delivered only when the program waits for a key.
  void Type(std::string_view cp437) {
    for (char c : cp437) machine.Keys(std::string(1, c), kAtBlock);
  }
  void TypeUtf8(std::string_view utf8) { Type(Cp(utf8)); }
  void Press(std::uint8_t scanCode) { machine.Extended(scanCode, kAtBlock); }
  void Enter() { Type("\r"); }
  void Esc() { Type("\x1b"); }
  void Right() { Press(pc::scan::Right); }
  void Left() { Press(pc::scan::Left); }

  // Puts a page of `rows` (code page 437, highlight marks for the blanks of
  // the colour exercises) into the exercise area and prepares the course's
  // answer entry for exercise `index` with these letters and solution.
  void ShowPage(std::uint8_t index, const Exercise& e, const std::vector<std::string>& rows) {
    course.exerciseIndex = index;
    course.record.letters = std::string_view(e.letters);
    course.record.solution = std::string_view(e.solution);
    course.record.ruleCodes = std::string_view(e.ruleCodes);
    std::string accepted;
    for (char c : e.letters) {
      if (c != '|' && c != ' ') accepted += c;
    }
    course.letters = std::string_view(accepted + " ");
    course.position.Reset();
    tutor::PaperScheme(1);
    tutor::ClearExerciseArea();
    course.PrepareAnswerEntry();
    int row = tutor::kAreaTop;
    for (const std::string& text : rows) tutor::WriteAt(tutor::kTextColumn, row++, tutor::Text(text));
    course.pageRows = row;
  }

  // The course's attempt has begun `count` pages.
  void BeginPages(int count) {
    course.pages.Reset();
    for (int i = 0; i < count; ++i) course.pages.Begin();
  }

  // Runs `step` until it returns or the key script runs out; true when it returned.
  template <typename Step>
  bool RunUntilKeysEnd(Step step) {
    try {
      step();
      return true;
    } catch (const pc::testing::ScriptEnded&) {
      return false;
    }
  }

  // What sounded since the last call, one word each: "1" to "6" for the
  // tunes, "k" for the click of a key, "w" for the two sweeps over a word,
  // "?" otherwise.
  std::string NewSounds() {
    struct Note {
      unsigned hz, ms;
    };
    // The notes each tune sounds; those of 18 Hz or less are silent.
    static const std::vector<std::pair<const char*, std::vector<Note>>> kKnown = {
        {"1", {{130, 20}, {180, 30}, {400, 20}}},
        {"2", {{200, 10}, {800, 30}, {1000, 10}, {700, 20}, {1180, 50}, {2400, 40}}},
        {"3", {{20, 5}, {80, 40}, {70, 10}}},
        {"4", {{19, 120}, {90, 11}, {7200, 120}, {1000, 3}}},
        {"5", {{19, 220}, {90, 411}}},
        {"6", {{50, 10}, {200, 10}, {100, 10}}},
        {"k", {{170, 10}}},
    };
    const std::vector<pc::testing::ToneRecord>& tones = machine.Tones();
    std::string out;
    for (std::size_t& i = soundsHeard; i < tones.size();) {
      std::string word = "?";
      std::size_t length = 1;
      for (const auto& [name, notes] : kKnown) {
        bool match = i + notes.size() <= tones.size();
        for (std::size_t n = 0; match && n < notes.size(); ++n) {
          match = tones[i + n].hz == notes[n].hz && tones[i + n].lengthMs == notes[n].ms;
        }
        if (match) {
          word = name;
          length = notes.size();
          break;
        }
      }
      if (word == "?" && i + 1 < tones.size() && tones[i].hz == 60 && tones[i + 1].hz == 500) {
        word = "w";
        length = 2;
      }
      out += (out.empty() ? "" : " ") + word;
      i += length;
    }
    return out;
  }

  // The characters of a stretch of a row, as code page 437 bytes.
  std::string Cells(int column, int row, int count) const {
    std::string out;
    for (int c = column; c < column + count; ++c) out += static_cast<char>(machine.Char(c, row));
    return out;
  }
  // The text of a row of the exercise area (columns 6 to 76), code page 437,
  // without trailing blanks.
  std::string AreaText(int row) const {
    std::string text = Cells(tutor::kTextColumn, row, tutor::kAreaRight - tutor::kTextColumn + 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  // The row as UTF-8, without trailing blanks.
  std::string Row(int row) const {
    std::string text = machine.TextRow(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  CourseFolder folder;
  std::size_t soundsHeard = 0;
  bool graphics = false;  // the graphic screens can be shown
  pc::testing::TestMachine machine{"vga", folder.Path()};
  tutor::Course course;
};

}  // namespace coursetest
