// The machine layer: the PC that the tutor's design expects (text display
// memory, video modes, cursor, keyboard queue, speaker, clock, files, random
// generator), kept here and shown by whichever front end is active.
// The system's code reaches the OS, the terminal and SDL only through this.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/messages.h"  // the programs' messages in the user's language

namespace pc {

// ---------------------------------------------------------------- start, end

// Parses the front-end options (--display=..., --adapter=..., --script=...,
// --help, --version, ...), opens the chosen front end and makes the machine
// current. Prints help or version and exits 0 when asked; a bad option is
// reported on stderr and ends with status 64. `program` names the program in
// --help and --version.
void Boot(int argc, char** argv, std::string_view program);

// Hands the screen and the terminal back (the last text screen stays visible
// where the front end can leave it) and ends the process with `status`.
[[noreturn]] void Exit(int status);

// The run-time error report: hands the screen back, then prints
// "Runtime error N" on stderr and ends with exit status N.
[[noreturn]] void RunError(int code);

// The start-up check found the file `name` missing: once the screen has been
// handed back at the end, the program says on stderr where it looked and how
// to start it where the course is.
void ReportMissingFile(std::string_view name);

// Exit status of a headless run whose key script ran out while the program
// waited for a key.
inline constexpr int kExitScriptEnded = 250;

// Run-time error numbers as the design's failures report them.
enum IoError : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kInvalidName = 123,  // a name with a directory separator or ".."
  kReadPastEnd = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
  kHeapOverflow = 203,
  kGraphicsNotOpened = 208,  // the graphics screen could not be opened
};

// ---------------------------------------------------------------- text screen

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr std::size_t kScreenBytes = 4000;
inline constexpr std::uint16_t kColourSegment = 0xB800;
inline constexpr std::uint16_t kMonoSegment = 0xB000;

// The 4000 bytes of text display memory at segment B800h or B000h (any other
// segment gives B800h). Cell (c, r), 1-based, starts at (r-1)*160 + (c-1)*2:
// character, then attribute. The front end shows the segment of the current
// mode: B000h in mode 7, B800h otherwise.
std::span<std::uint8_t, kScreenBytes> DisplayMemory(std::uint16_t segment);

// Video BIOS: interrupt 10h function 0Fh and function 00h. Text modes 2, 3 and
// 7 clear the screen to blanks in attribute 0x07, home the cursor, reset the
// current attribute to the one the console had at start (0x07) and leave
// graphics. Other numbers are ignored.
std::uint8_t GetVideoMode();
void SetVideoMode(std::uint8_t mode);

// Cursor position (1-based). A position off the 80x25 screen is ignored.
void GotoXY(int column, int row);
int WhereX();
int WhereY();

// Cursor shape, interrupt 10h function 01h: start line above end line hides it
// (9, 8); 1..8 is a block; 7..8 the underline.
void SetCursorType(std::uint8_t start, std::uint8_t end);
std::uint8_t CursorStart();
std::uint8_t CursorEnd();

// The console's current attribute, used by ConsoleWrite and ClearRect.
void SetTextAttr(std::uint8_t attribute);
std::uint8_t TextAttr();

// Console character output at the cursor in the current attribute. Bytes 7
// (bell), 8 (back one column), 10 (next row, same column) and 13 (column 1) are
// controls; after column 80 the output goes on at column 1 of the next row;
// past the last cell of row 25 the screen scrolls up one row (the new row in
// the current attribute).
void ConsoleWrite(std::string_view bytes);

// Ends the line on standard output: the cursor goes to column 1 of the next
// row, scrolling at row 25.
void ConsoleNewLine();

// Blanks the rectangle (inclusive, clipped to the screen) in the current
// attribute. ClearScreen blanks all and homes the cursor.
void ClearRect(int left, int top, int right, int bottom);
void ClearScreen();

// ---------------------------------------------------------------- keyboard

// True when a key byte is waiting. Lets the front end take in pending input
// first, without blocking.
bool KeyPressed();

// Reads one key byte, blocking (no CPU while waiting). An extended key is a 0
// followed by its PC scan code on the next call.
std::uint8_t ReadKey();

// Blocks until a key byte is waiting; reads nothing.
void WaitKeyPressed();

// ---------------------------------------------------------------- clock

// Exact wait of `ms` milliseconds (virtual time in the headless front end).
void Delay(unsigned ms);

// Waits for the display's next vertical retrace, about 70 a second: the pace
// of the graphic animations.
void WaitRetrace();

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
TimeOfDay GetTime();

// Milliseconds since the machine started (virtual in the headless front end).
std::uint64_t Millis();

// Today's date on the host's clock (headless runs and the report: --date).
struct Date {
  int year = 0, month = 0, day = 0;
};
Date GetDate();

// ---------------------------------------------------------------- speaker

// Interval-timer channel 2 with divisor 1193181 / hz, speaker on. 18 Hz or
// less cannot be reached: the speaker stays off. NoSound switches it off.
void Sound(unsigned hz);
void NoSound();

// ---------------------------------------------------------------- files

// Files live in the working directory and are named in code page 437 bytes.
// Names are matched without regard to letter case; a name holding "/", "\\"
// or "..", or an empty name, is refused with kInvalidName.

// True when the named file can be opened for reading. Only regular files
// (or links to them) count: a folder, FIFO or device is refused without
// waiting (every open here is made without blocking, then checked).
[[nodiscard]] bool FileExists(std::string_view name);

// Reads the whole file. Returns kOk or an IoError.
[[nodiscard]] int ReadWholeFile(std::string_view name, std::vector<std::uint8_t>& bytes);

// Why a replace failed, finer than its IoError, so that a message can name
// the cause.
enum class SaveFault : std::uint8_t {
  kNone,
  kFolderReadOnly,  // the folder does not let a new file be made in it
  kFileReadOnly,    // the file is marked read-only (no write permission)
  kNotAFile,        // a folder, FIFO or device has the name
  kDiskFull,        // no room left for the file
  kDiskReadOnly,    // the file system is mounted read-only
  kWriteError,      // any other failure of the disk
};

// Replaces the file atomically with `bytes` (a new file written, flushed and
// renamed over the old name), so a crash leaves the old or the new content,
// never a broken file. A file marked read-only, and a name taken by anything
// but a file (or a link to one), are refused. Returns kOk or an IoError (the
// file is then untouched) and, when `fault` is given, why it failed.
[[nodiscard]] int ReplaceFile(std::string_view name, std::span<const std::uint8_t> bytes,
                              SaveFault* fault = nullptr);

// A text file read line by line: a line ends at CR LF, CR or LF; byte 26 ends
// the file; a line longer than 255 bytes is cut to 255 and the rest skipped.
class TextReader {
 public:
  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  [[nodiscard]] int Open(std::string_view name);  // kOk or an IoError
  bool IsOpen() const { return open_; }
  bool Eof() const;        // true when no byte is left (or at byte 26)
  std::string ReadLine();  // "" at the end of the file
  void Close();

 private:
  std::vector<std::uint8_t> data_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool open_ = false;
};

// A file of fixed-size records, read with seek.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  [[nodiscard]] int Open(std::string_view name, std::size_t recordSize);  // kOk or an IoError
  bool IsOpen() const { return open_; }
  std::size_t RecordCount() const;  // whole records in the file
  // Reads record `index` (from 0) into `out` (recordSize bytes). A record past
  // the end gives kReadPastEnd and leaves `out` zeroed.
  [[nodiscard]] int Read(std::size_t index, std::span<std::uint8_t> out);
  void Close();

 private:
  std::vector<std::uint8_t> data_;
  std::size_t recordSize_ = 0;
  bool open_ = false;
};

// Appends `line` and an end of line to the named file (made when missing),
// flushed to disk before it returns, in one write, so that a crash leaves
// every earlier line whole. When the file's last line was cut short (a crash
// of an earlier writer), that line is ended first, so the new one stays whole
// on its own line. Returns kOk or an IoError.
[[nodiscard]] int AppendLine(std::string_view name, std::string_view line);

// ---------------------------------------------------------------- learners

// What the command line asked of the course beyond its front end: a named
// learner, where to start, the answers in the review, the report.
inline constexpr int kCourseCount = 2;
struct CourseOptions {
  int course = 1;                        // --course: 1 or 2; each has its folder and the learner's files
  std::string learner;                   // --learner: a checked name (UTF-8); empty: the single learner
  int exercise = 0;                      // --exercise: 1 to 12; 0: from the first
  bool showAnswers = false;              // --show-answers
  bool review = false;                   // --review: the rules due first, before the welcome
  bool report = false;                   // --report
  std::string reportFormat = "text";     // --format: "text" or "csv"
  bool reportRules = false;              // --rules: the CSV report's table of rules
  std::vector<std::string> reportPaths;  // --report's arguments: folders and record files
};
const CourseOptions& GetCourseOptions();

// The learners that have a folder of their own, in sorted order (UTF-8).
std::vector<std::string> LearnerNames();

// Reads a file of a learner's folder (kOk or an IoError; a bad learner or
// file name gives kInvalidName).
[[nodiscard]] int ReadLearnerFile(std::string_view learner, std::string_view name,
                                  std::vector<std::uint8_t>& bytes);

// A learner's folder as the report reads it.
struct LearnerFolder {
  std::string name;  // the folder's name: the learner as first written (UTF-8, unchecked)
  std::string path;  // where it is
  std::string file;  // a file named on the command line, the only one read ("": the folder's)
};

// The folders the report reads. Without paths, the named learners' folders
// (as LearnerNames). Otherwise each path in turn: a learner's folder (one
// that holds a Grades.csv or a Reviews.csv, or one in a course's subfolder), a record file (its folder's
// name is the learner's; a file named Reviews.csv is the review log, any
// other the record of grades), or a folder of learners' folders (a copy of the
// learners' folder, say from another computer). A path that is none of them
// is said in `warnings`, one line each.
std::vector<LearnerFolder> ReportFolders(const std::vector<std::string>& paths, std::string& warnings);

// Reads the file `name` of the folder piece by piece, in order (so a file
// of any size is read in bounded memory); `name` may be in a subfolder
// ("course2/Grades.csv"). kOk, kFileNotFound when the folder
// has none (or another file was named), or an IoError.
[[nodiscard]] int ReadFolderFile(const LearnerFolder& folder, std::string_view name,
                                 const std::function<void(std::string_view)>& piece);

// Standard output and standard error, for the programs that print (the
// report): UTF-8 text, written as it is; on a terminal, standard output
// longer than the screen goes through a pager ($PAGER, else "less -R" where
// it is installed) until the program ends.
void WriteOutput(std::string_view text);
void WriteWarning(std::string_view text);

// ---------------------------------------------------------------- random

// The program's random generator: the same fixed start state in every run.
// Random(n) gives 0 .. n-1 (0 when n is 0).
std::uint16_t Random(std::uint16_t n);

// ---------------------------------------------------------------- code page

// Code page 437 <-> UTF-8. The one table lives in cp437.cpp; 0x01-0x1F and
// 0x7F map to their glyphs (☺ ☻ ♥ ... ⌂), 0x00 to a blank.
std::string Utf8FromCp437(std::string_view bytes);
std::u32string UnicodeFromCp437(std::string_view bytes);
char32_t UnicodeOf(std::uint8_t byte);
// UTF-8 to code page 437; a character the code page lacks becomes '?'
// (and `ok`, when given, is set false).
std::string Cp437FromUtf8(std::string_view utf8, bool* ok = nullptr);
// The code page 437 byte of one Unicode character, or -1 when it has none.
int Cp437Of(char32_t ch);
// Appends one Unicode character in UTF-8 (nothing past U+10FFFF).
void AppendUtf8(std::string& out, char32_t ch);

// Scan codes of the extended keys.
namespace scan {
inline constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67,
                              F10 = 68, Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79,
                              Down = 80, PgDn = 81, Ins = 82, Del = 83;
}  // namespace scan

}  // namespace pc
