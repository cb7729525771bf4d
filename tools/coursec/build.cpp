// The course-wide checks and the writing of the compiled files.
#include "tools/coursec/build.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

#include "tools/coursec/doubts.h"
#include "tools/coursec/pages.h"
#include "tools/coursec/text_codec.h"
#include "tutor/text/text.h"

namespace coursec {

namespace fs = std::filesystem;

namespace {

// CheckExercise has to refuse the 86th blank because AppendRecordText cuts a longer text without a
// word. The answers take one byte a blank, so they fit their own 255 bytes well before the rule
// codes do.
constexpr int kMaxBlanks = 85;  // 3 bytes of rule code a blank in 255 bytes

// Indexes count from 0 and messages from 1, so index 0 reads "exercise 1".
std::string ExerciseName(int index) { return "exercise " + std::to_string(index + 1); }

// Bytes are code page 437: 0x80 to 0x9A and 0xA0 to 0xA5 hold the accented and other non-English
// letters, while the currency signs between the two ranges are left out.
bool IsLetterByte(std::uint8_t b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= 0x80 && b <= 0x9A) ||
         (b >= 0xA0 && b <= 0xA5);
}

// The letters without accents. CheckFullStops works with the gap between this test and
// IsLetterByte: a byte that passes only the wider one is a letter the tutor would pass over.
bool IsPlainLetter(std::uint8_t b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }

// Blanks shown as a highlighted letter or sign, found by their colour; the
// others are a "_".
bool ByColour(Kind kind) {
  return kind == Kind::kAccents || kind == Kind::kCapitals || kind == Kind::kPunctuation ||
         kind == Kind::kPunctuation2;
}

int WidestCells(const Blank& b) { return b.WidestCells(); }

// "exercise 11", "exercises 9 and 10": the exercises of a kind.
std::string ExercisesOfKind(const Course& course, Kind kind) {
  std::vector<int> numbers;
  for (const Exercise& e : course.exercises) {
    if (e.kind == kind) numbers.push_back(e.index + 1);
  }
  if (numbers.empty()) return "no exercise";
  // Unanswerable looks for the prefix "exercises" to choose between "take" and "takes", so a
  // change of wording here must be made there too. Three numbers come out as "exercises 3, 5 and
  // 7".
  std::string out = numbers.size() == 1 ? "exercise " : "exercises ";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out += i + 1 == numbers.size() ? " and " : ", ";
    out += std::to_string(numbers[i]);
  }
  return out;
}

// The double r is a single code in the answers, so it needs its own spelling; a space stands for
// the answer that nothing is missing.
std::string Shown(char code) {
  if (code == cp::kDoubleR) return "\"rr\"";
  if (code == ' ') return "no letter";
  return "\"" + Utf8Of(std::string(1, code)) + "\"";
}

// Blank positions found on laid-out rows, in the order the tutor meets them.
struct BlankCell {
  std::size_t row;   // index into the rows
  std::size_t cell;  // index into the row's cells
};

// Rows are read top to bottom and cells left to right, so the k-th cell found belongs to the k-th
// blank of the source. That pairing holds only when both counts agree, which callers test before
// they use it.
std::vector<BlankCell> FindBlanks(const std::vector<ShownRow>& rows, bool byColour) {
  std::vector<BlankCell> found;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
      // The tutor scans columns 5 to 76 only.
      if (rows[r].column + static_cast<int>(c) > 76) break;
      const ShownCell& cell = rows[r].cells[c];
      // Each highlighted cell counts as a blank of its own, so a highlighted word of three letters
      // yields three. Without colour, highlighting is ignored and a literal "_" in the text counts
      // as well.
      if (byColour ? cell.highlighted : cell.ch == '_') found.push_back({r, c});
    }
  }
  return found;
}

// Rows that run past column 76, and rows whose double-letter answers would
// push them past it.
void CheckRowWidths(const std::vector<ShownRow>& rows, const std::vector<BlankCell>& blanks,
                    const std::vector<const Blank*>& sourceBlanks, int width, const std::string& file,
                    const std::vector<int>& sourceLines, Diagnostics& d) {
  // Three tallies a row: blanks that grow by exactly one cell, the total growth of all blanks, and
  // whether a blank with forms or an ellipsis is on the row, which selects the message about
  // longest forms.
  std::vector<int> doubles(rows.size(), 0), widths(rows.size(), 0);
  std::vector<bool> forms(rows.size(), false);
  // With differing counts no blank can be tied to a row, so the tallies stay zero and only the
  // unanswered width is checked; the callers report the mismatch themselves.
  if (blanks.size() == sourceBlanks.size()) {
    for (std::size_t k = 0; k < blanks.size(); ++k) {
      // A blank already occupies one cell, so only the cells beyond it widen the row.
      const int extra = WidestCells(*sourceBlanks[k]) - 1;
      if (!sourceBlanks[k]->forms.empty() || sourceBlanks[k]->code == cp::kEllipsis)
        forms[blanks[k].row] = true;
      if (extra == 1 && sourceBlanks[k]->forms.empty()) ++doubles[blanks[k].row];
      widths[blanks[k].row] += extra;
    }
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // A row remembers which of the laid-out lines it came from; sourceLines runs parallel to those
    // lines and turns that index into a line of the source file.
    const int line = sourceLines[rows[r].source];
    const int cells = static_cast<int>(rows[r].cells.size());
    // The tests form one chain, so a row gets at most one width error, the plainest cause first.
    // With a width of 71, a row of 70 cells and one double letter just fits at 71; with two it
    // reaches 72 and is refused.
    if (cells > width) {
      d.Error(file, line,
              "a row is " + std::to_string(cells) +
                  " columns wide once each \"=\" is shown as \" ◄─► \"; it has " + std::to_string(width) +
                  ": break the text earlier with \"·\"");
    } else if (forms[r] && cells + widths[r] > width) {
      d.Error(file, line,
              "a row of " + std::to_string(cells) + " columns no longer fits in " + std::to_string(width) +
                  " columns once its blanks hold their longest forms (" + std::to_string(cells + widths[r]) +
                  "): break the text earlier with \"·\"");
    } else if (cells + doubles[r] > width) {
      d.Error(file, line,
              "a row of " + std::to_string(cells) + " columns with " + std::to_string(doubles[r]) +
                  " double-letter blanks (\"ll\", \"rr\") no longer fits in " + std::to_string(width) +
                  " columns once answered");
    }
    // Marks switch highlighting on and off, so an odd count means that a highlighted stretch
    // starts or ends on another row.
    if (rows[r].marks % 2 != 0) {
      d.Error(file, line, "highlighting breaks across two rows: keep the highlighted words on one row");
    }
  }
}

// Signs that open and close in turn with one code: ¿? and ¡! (which never
// nest in each other), and in a second course « » and ( ) each on its own.
std::string ClosingOf(char code) { return code == '?' ? "?" : code == '!' ? "!" : code == '"' ? "»" : ")"; }
// The counterpart of ClosingOf: one code serves both signs of a pair, and only Blank::opens tells
// which one the author wrote. Codes other than the three named fall through to the parenthesis.
std::string OpeningOf(char code) { return code == '?' ? "¿" : code == '!' ? "¡" : code == '"' ? "«" : "("; }

// All signs in codes share one open or closed state, which runs on across paragraphs.
// CheckExercise passes "?!" together, so those two may not nest, and the quotation mark and
// parenthesis in calls of their own, so a question may stand inside parentheses.
void CheckPairs(const Exercise& e, std::string_view codes, Diagnostics& d) {
  bool open = false;
  const Blank* opener = nullptr;
  for (const Paragraph& p : e.paragraphs) {
    for (const Blank& b : p.blanks) {
      if (codes.find(b.code) == std::string_view::npos) continue;
      const std::string plain = ClosingOf(b.code);
      const std::string opening = OpeningOf(b.code);
      if (!open && !b.opens) {
        d.Error(e.file, b.line,
                "this \"" + plain + "\" would be shown as \"" + opening + "\": " +
                    (b.code == '?' || b.code == '!' ? "question and exclamation marks"
                     : b.code == '"'                ? "quotation marks"
                                                    : "parentheses") +
                    " open and close in turn");
      } else if (open && b.opens) {
        d.Error(e.file, b.line,
                "this \"" + opening + "\" would be shown as \"" + plain + "\": the \"" + opener->answer +
                    "\" of line " + std::to_string(opener->line) + " is not closed yet");
      } else if (open && b.code != opener->code) {
        // Reached only when the sign closes something of another kind, as in "¿" followed by "!".
        // It can happen only in a call whose codes hold more than one sign.
        d.Error(e.file, b.line,
                "\"" + b.answer + "\" closes the \"" + opener->answer + "\" of line " +
                    std::to_string(opener->line));
      }
      // The state flips at each sign, even after an error, because what is shown depends on the
      // turn and not on the source. For "¿ ¿ ?" the second sign is reported, then the third, since
      // by then the turn has come round to opening.
      open = !open;
      opener = &b;
    }
  }
  // A last sign that was itself a misplaced closing one has already been reported, so only a true
  // opening sign is called unclosed.
  if (open && opener != nullptr && opener->opens) {
    d.Error(e.file, opener->line, "the \"" + opener->answer + "\" is never closed");
  }
}

// After a full stop the tutor capitalises the next letter a-z of the page.
void CheckFullStops(const Exercise& e, const SectionLayout& layout, const std::vector<BlankCell>& blanks,
                    const std::vector<const Blank*>& sourceBlanks, Diagnostics& d) {
  // Without a one-to-one pairing the position of a full stop is unknown; CheckExercise has
  // reported the difference by then.
  if (blanks.size() != sourceBlanks.size()) return;
  for (std::size_t k = 0; k < blanks.size(); ++k) {
    if (sourceBlanks[k]->code != '.') continue;
    const int page = layout.rows[blanks[k].row].page;
    bool found = false;
    // The search for the next letter starts in the cell after the full stop and goes on from cell
    // 0 of the following rows, over page ends too. Spaces, digits and signs are skipped, and the
    // first letter found decides the case and ends both loops.
    for (std::size_t r = blanks[k].row; r < layout.rows.size() && !found; ++r) {
      const ShownRow& row = layout.rows[r];
      for (std::size_t c = r == blanks[k].row ? blanks[k].cell + 1 : 0; c < row.cells.size(); ++c) {
        const std::uint8_t ch = row.cells[c].ch;
        if (!IsLetterByte(ch)) continue;
        found = true;
        // On a later page only a to z is an error, as nothing will capitalise it there; a capital
        // is already right.
        if (row.page != page) {
          if (ch >= 'a' && ch <= 'z') {
            d.Error(e.file, sourceBlanks[k]->line,
                    "the sentence after this full stop begins on the next page, where the tutor "
                    "does not capitalise it: write its first letter as a capital");
          }
        } else if (!IsPlainLetter(ch)) {
          // For ". él" the tutor would pass over the "é" and capitalise the "l". A capital with an
          // accent is refused as well, because it is passed over in the same way.
          d.Error(e.file, sourceBlanks[k]->line,
                  "the letter after this full stop is \"" + Utf8Of(std::string(1, static_cast<char>(ch))) +
                      "\": the tutor capitalises only a to z and would capitalise a later letter");
        }
        break;
      }
    }
  }
}

void CheckExercise(const Exercise& e, const Course& course, Diagnostics& d) {
  // These point into the exercise's own paragraphs, so the exercise must not change while they are
  // in use. Their order, paragraph by paragraph, is the order in which FindBlanks should meet them
  // on the rows.
  std::vector<const Blank*> blanks;
  std::vector<std::string> lines;
  std::vector<int> lineNumbers;
  for (const Paragraph& p : e.paragraphs) {
    for (const Blank& b : p.blanks) blanks.push_back(&b);
    lines.push_back(p.bytes);
    lineNumbers.push_back(p.line);
    if (p.bytes.size() > 255) {
      d.Error(e.file, p.line,
              "the paragraph takes " + std::to_string(p.bytes.size()) +
                  " bytes once compiled; a line of the exercise texts holds 255");
    }
  }
  if (blanks.empty()) {
    d.Error(e.file, e.lettersLine, "the exercise has no blanks");
  } else if (static_cast<int>(blanks.size()) > kMaxBlanks) {
    // Index 85 is the 86th blank, the first one too many, so the error points at the place where
    // the text has to be cut.
    d.Error(e.file, blanks[kMaxBlanks]->line,
            "the exercise has " + std::to_string(blanks.size()) +
                " blanks; the catalogue holds rule codes for 85 at most");
  }

  // Records already reported, so that a rule without a card gives one error for the exercise and
  // not one for each blank that cites it.
  std::set<int> uncarded;
  for (const Blank* b : blanks) {
    const std::string why = Unanswerable(course, e.index, b->code, b->cell, false);
    if (!why.empty()) d.Error(e.file, b->line, why);
    // A blank may go without a rule; it then needs no card, and CompileCourse writes three spaces
    // for it.
    if (!b->rule) continue;
    const int record = RecordOf(*b->rule);
    if (uncarded.count(record)) continue;
    const bool carded = std::any_of(course.cards.begin(), course.cards.end(),
                                    [&](const Card& c) { return c.Record() == record; });
    if (!carded) {
      uncarded.insert(record);
      d.Error(e.file, b->line,
              "rule " + SourceText(*b->rule) + " (record " + std::to_string(record) +
                  ") has no card in the rules");
    }
  }

  const SectionLayout layout = LayOutSection(lines);
  const std::vector<BlankCell> found = FindBlanks(layout.rows, ByColour(e.kind));
  // A stray "_" in the text, or a highlight over more than one letter, makes the screen show more
  // blanks than there are answers, and every later answer would belong to the wrong blank.
  if (found.size() != blanks.size()) {
    d.Error(e.file, e.paragraphs.empty() ? e.lettersLine : e.paragraphs.back().line,
            "the tutor would find " + std::to_string(found.size()) +
                " blanks on the pages, but the text has " + std::to_string(blanks.size()));
  }
  CheckRowWidths(layout.rows, found, blanks, 71, e.file, lineNumbers, d);
  if (layout.pages > 3) {
    // The layout can count a fourth page that holds no text row, so this stays null when only the
    // closing line spills over, and the other message is used.
    const ShownRow* first = nullptr;
    for (const ShownRow& r : layout.rows) {
      if (r.page == 4) {
        first = &r;
        break;
      }
    }
    if (first != nullptr) {
      d.Error(e.file, lineNumbers[first->source],
              "the text needs " + std::to_string(layout.pages) +
                  " pages of 15 rows; an exercise has at most 3 (page 4 begins here)");
    } else {
      d.Error(e.file, e.paragraphs.back().line,
              "the text fills page 3 to its last row, so the closing line opens a page 4; an "
              "exercise has at most 3 pages of 15 rows");
    }
  }
  if (e.kind == Kind::kPunctuation || e.kind == Kind::kPunctuation2) {
    CheckPairs(e, "?!", d);
    CheckPairs(e, "\"", d);
    CheckPairs(e, "(", d);
    CheckFullStops(e, layout, found, blanks, d);
  }
}

// The users are the indexes of the exercises whose blanks cite this card's record. The set is
// empty for a card that no exercise cites, which still has its texts and any practice checked.
void CheckCard(const Card& card, const std::set<int>& users, const Course& course, Diagnostics& d) {
  if (card.statement.size() > 255) {
    d.Error(card.file, card.statementLine,
            "the statement takes " + std::to_string(card.statement.size()) + " bytes; a card text holds 255");
  }
  // The watch words share the second text with the examples, behind one separator byte that is
  // written only when there are any. Examples of 200 bytes with watch words of 54 make 255 and
  // just fit.
  const std::size_t second = card.examples.size() + (card.watch.empty() ? 0 : 1 + card.watch.size());
  if (second > 255) {
    d.Error(card.file, card.examplesLine ? card.examplesLine : card.line,
            "the examples and the watch words take " + std::to_string(second) +
                " bytes together; a card text holds 255");
  }
  int lastRow = 0;
  bool unshown = false;
  const std::vector<ShownRow> rows =
      LayOutCard(card.statement, card.examples, card.watch, &lastRow, &unshown);
  if (unshown) {
    d.Error(card.file, card.line,
            "the card does not fit rows 8 to 20 (statement, \"Ejemplos: \", examples, warned words)");
  }
  // The order must match the source numbers of LayOutCard's rows: statement, examples, watch
  // words. A part with no line of its own is reported at the card's line.
  const std::vector<int> sources = {card.statementLine ? card.statementLine : card.line,
                                    card.examplesLine ? card.examplesLine : card.line,
                                    card.watchLine ? card.watchLine : card.line};
  for (const ShownRow& r : rows) {
    // A row that starts in column 6 has 71 cells up to column 76; rows that start elsewhere are
    // held to 68.
    const int width = r.column == 6 ? 71 : 68;
    if (static_cast<int>(r.cells.size()) > width) {
      d.Error(card.file, sources[r.source],
              "a row is " + std::to_string(r.cells.size()) +
                  " columns wide once each \"=\" is shown as \" ◄─► \"; it has " + std::to_string(width) +
                  ": break the text earlier with \"·\"");
    }
    if (r.marks % 2 != 0) {
      d.Error(card.file, sources[r.source],
              "highlighting breaks across two rows: keep the highlighted words on one row");
    }
  }

  // The first course's punctuation exercise offers no practice.
  const auto practised = [&](int user) { return course.exercises[user].kind != Kind::kPunctuation; };
  const bool offered = std::any_of(users.begin(), users.end(), practised);
  if (card.practice.empty()) {
    if (offered) {
      d.Error(card.file, card.line,
              "rule " + SourceText(card.code) + " is used in " + ExerciseName(*users.begin()) +
                  ", which offers a practice: the card needs one");
    }
    // Everything below needs at least one practice paragraph, beginning with the call of front().
    return;
  }
  std::vector<std::string> lines;
  std::vector<int> lineNumbers;
  std::vector<const Blank*> blanks;
  for (const Paragraph& p : card.practice) {
    lines.push_back(p.bytes);
    lineNumbers.push_back(p.line);
    for (const Blank& b : p.blanks) blanks.push_back(&b);
    if (p.bytes.size() > 255) {
      d.Error(card.file, p.line,
              "the practice line takes " + std::to_string(p.bytes.size()) + " bytes; a line holds 255");
    }
  }
  const int firstLine = card.practice.front().line;
  if (blanks.empty()) d.Error(card.file, firstLine, "the practice has no blanks");
  // The answers form one line of the practice file at one byte a blank, so their number is bound
  // by the length of a line.
  if (blanks.size() > 255) d.Error(card.file, firstLine, "the practice has more than 255 blanks");
  int nextRow = 0;
  const std::vector<ShownRow> practiceRows = LayOutPractice(lines, &unshown, &nextRow);
  if (unshown) d.Error(card.file, firstLine, "the practice does not fit rows 8 to 20");

  // The blanks are found the way of the exercise that opens the card.
  std::set<bool> modes;
  for (int user : users) {
    if (practised(user)) modes.insert(ByColour(course.exercises[user].kind));
  }
  // A card that no practising exercise cites is still checked, in the way its own kind calls for.
  if (modes.empty()) modes.insert(ByColour(card.kind));
  // A rule cited by exercises of both sorts is tested once by colour and once by "_", and the
  // practice must show the right number of blanks each time.
  for (bool byColour : modes) {
    const std::vector<BlankCell> found = FindBlanks(practiceRows, byColour);
    if (found.size() != blanks.size()) {
      d.Error(card.file, firstLine,
              "the practice shows " + std::to_string(found.size()) +
                  " blanks on the screen, but its answer key has " + std::to_string(blanks.size()));
    }
    CheckRowWidths(practiceRows, found, blanks, 71, card.file, lineNumbers, d);
  }
  for (int user : users) {
    if (!practised(user)) continue;
    const Kind kind = course.exercises[user].kind;
    // Checking the answers against an exercise of another kind would only bury this error under
    // others that follow from it.
    if (kind != card.kind) {
      d.Error(card.file, firstLine,
              "rule " + SourceText(card.code) + " is used in " + ExerciseName(user) + " (" + KindName(kind) +
                  "), but its practice is of " + KindName(card.kind));
      continue;
    }
    // The set is new for each exercise, so a reason is given once for each exercise, at the first
    // blank it applies to.
    std::set<std::string> reported;
    for (const Blank* b : blanks) {
      const std::string why = Unanswerable(course, user, b->code, b->cell, true);
      if (!why.empty() && reported.insert(why).second) d.Error(card.file, b->line, why);
    }
  }
}

void CheckScreen(const Screen& screen, Diagnostics& d) {
  if (!screen.present) return;
  // Answer entry scans columns 5-76 of rows 6-22 for "_" and the mark colours.
  for (int row = 6; row <= 22; ++row) {
    for (int col = 5; col <= 76; ++col) {
      // A row is 80 cells of two bytes, the character and then its colour. Column 5 of row 6 is at
      // 5 * 160 + 4 * 2 = 808, with its colour at 809. The scan ends at byte 3511, so the image
      // must hold at least 3512 bytes.
      const int at = (row - 1) * 160 + (col - 1) * 2;
      if (screen.image[at] == '_' || screen.image[at + 1] == 0x74) {
        d.Error(screen.file, 0,
                "the cell at column " + std::to_string(col) + ", row " + std::to_string(row) +
                    " would be taken for a blank (\"_\" or red on light grey)");
        // One cell is enough to refuse the background; a drawn line of such cells would otherwise
        // give dozens of errors.
        return;
      }
    }
  }
}

// Writes a length byte at the given place and the text behind it, over the zeros already there;
// the record does not grow. It must reach at least to at + 1 + size, and size may not pass 255, or
// the length would not fit its byte. Longer text is cut.
void AppendRecordText(std::string& record, std::size_t at, std::size_t size, const std::string& text) {
  const std::size_t n = std::min(text.size(), size);
  record[at] = static_cast<char>(n);
  std::copy_n(text.begin(), n, record.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

// The last line gets its line end too, and no lines give an empty text.
std::string Crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace

// Returns the reason why an answer cannot be given, or an empty text when it can. Kinds with fixed
// rules are settled first, then the codes tied to one kind, and only what remains is compared with
// the exercise's letters.
std::string Unanswerable(const Course& course, int index, char code, char cell, bool practice) {
  const Exercise& e = course.exercises[static_cast<std::size_t>(index)];
  const Kind kind = e.kind;
  const std::string& letters = e.letters;
  // The "|" only separates the letters and is no key, so it is dropped before the comparison.
  std::string items;
  for (char c : letters) {
    if (c != '|') items += c;
  }
  // Both sides are compared in capitals, so an answer of "b" is accepted whether the letters list
  // "b" or "B".
  const std::string keys = tutor::UpperSpanish(tutor::Text(items)).Str();
  const auto accepts = [&](char key) {
    return keys.find(static_cast<char>(tutor::PlainUpper(static_cast<std::uint8_t>(key)))) !=
           std::string::npos;
  };
  const std::string shownLetters = "\"" + Utf8Of(letters) + "\"";
  const std::string where = practice ? "the practice of " + ExerciseName(index) : ExerciseName(index);
  // Form choices and the second course's signs are answered from what the
  // blank itself offers.
  if (kind == Kind::kForms || kind == Kind::kPunctuation2) return "";
  if (kind == Kind::kHNone) {
    return code == 'h' || code == 'H' || code == ' ' ? ""
                                                     : "an h exercise takes only \"h\" and the space bar";
  }
  if (code == '+' && kind != Kind::kCapitals) {
    return "a capital sign \"+\" is answered only in " + ExercisesOfKind(course, Kind::kCapitals);
  }
  if ((code == '\'' || code == '^') && kind != Kind::kAccents) {
    return "an accent answer is given only in " + ExercisesOfKind(course, Kind::kAccents);
  }
  // This must come before the comparison with the letters, where a space would not normally be
  // found.
  if (code == ' ') {
    // The tutor's practice takes Enter and the space bar as "none of these"
    // in the accent and capital exercises, as the exercises themselves do.
    if (practice && kind == Kind::kLetters) {
      return "the practice accepts only the keys " + shownLetters +
             " (no space bar, no Enter): every blank needs one of them";
    }
    return "";
  }
  if (kind == Kind::kAccents) {
    const std::string which = ExercisesOfKind(course, Kind::kAccents);
    if (code != '\'' && code != '^') {
      return which + (which.rfind("exercises", 0) == 0 ? " take" : " takes") + " only \"'\", \"^\" and Enter";
    }
    const std::string vowel = tutor::UpperSpanish(tutor::Text(std::string(1, cell))).Str();
    if (code == '^' && vowel != "U") return "\"^\" gives \"ü\" only on a \"u\"";
    // The text is split because a hexadecimal escape takes in every hexadecimal digit that
    // follows: "\x90E" would be read as one escape. Byte 0x90 is "É", so a vowel shown as "é" is
    // accepted beside the plain ones.
    if (std::string("A\x90"
                    "EIOU")
            .find(vowel) == std::string::npos) {
      return "an accent blank must show a vowel";
    }
  } else if (kind == Kind::kCapitals) {
    const std::string which = ExercisesOfKind(course, Kind::kCapitals);
    if (code != '+')
      return which + (which.rfind("exercises", 0) == 0 ? " take" : " takes") + " only \"+\" and Enter";
  }
  // The double r is typed with the r key, so it is accepted wherever the letters hold an r. Accent
  // and capital codes that passed their own tests come through here too and must also be among the
  // letters.
  const char key = code == cp::kDoubleR ? 'r' : code;
  if (!accepts(key)) {
    return Shown(code) + " cannot be typed in " + where + ": its letters are " + shownLetters;
  }
  return "";
}

void CheckCourse(const Course& course, Diagnostics& d) {
  // The exercises have to be gone through first: a card can be judged only when all the exercises
  // that cite its record are known.
  std::map<int, std::set<int>> users;  // record -> exercises using it
  for (const Exercise& e : course.exercises) {
    if (!e.present) continue;
    CheckExercise(e, course, d);
    CheckDoubts(e, d);
    for (const Paragraph& p : e.paragraphs) {
      for (const Blank& b : p.blanks) {
        if (b.rule) users[RecordOf(*b.rule)].insert(e.index);
      }
    }
  }
  for (const Card& card : course.cards) {
    const auto it = users.find(card.Record());
    CheckCard(card, it == users.end() ? std::set<int>{} : it->second, course, d);
    // The practice is compared with one exercise only, the citing one with the lowest index, which
    // a sorted set puts first.
    if (it != users.end()) CheckPracticeDoubts(card, course.exercises[*it->second.begin()], d);
  }
  CheckScreen(course.screen, d);
  // The groups belong to the whole course, so the error names no file or line of its own.
  if (FormGroups(course).size() > kMaxFormGroups) {
    d.Error(".", 0,
            "the course offers " + std::to_string(FormGroups(course).size()) +
                " different groups of forms; " + "an answer code holds " + std::to_string(kMaxFormGroups));
  }
}

// Lists each different set of forms once, in order of first appearance, exercises before
// practices. A group's place here becomes part of the answer codes and its row in GF_FORM.TXT, so
// the order has to stay the same for both. The same forms in another order make another group,
// since a blank stores its answer as a position among its forms.
std::vector<std::vector<std::string>> FormGroups(const Course& course) {
  std::vector<std::vector<std::string>> groups;
  const auto add = [&](const Paragraph& p) {
    for (const Blank& b : p.blanks) {
      if (!b.forms.empty() && std::find(groups.begin(), groups.end(), b.forms) == groups.end()) {
        groups.push_back(b.forms);
      }
    }
  };
  for (const Exercise& e : course.exercises) {
    for (const Paragraph& p : e.paragraphs) add(p);
  }
  for (const Card& c : course.cards) {
    for (const Paragraph& p : c.practice) add(p);
  }
  return groups;
}

// Each group reserves four codes: form 1 of the third group is kFirstFormCode + 4 * 2 + 1, nine
// above the first. A form of 4 or more would run into the next group. The blank's forms must be
// among the groups, or the result lies past the last one.
char FormCode(const std::vector<std::vector<std::string>>& groups, const Blank& blank) {
  const auto g = std::find(groups.begin(), groups.end(), blank.forms) - groups.begin();
  return static_cast<char>(kFirstFormCode + 4 * g + blank.form);
}

// Builds all files in memory, keyed by name, and leaves the disk to WriteFiles. It checks no
// limits itself: a text too long for its field would be cut, so CheckCourse has to have accepted
// the course first.
FileMap CompileCourse(const Course& course) {
  FileMap files;
  const std::vector<std::vector<std::string>> groups = FormGroups(course);
  const auto codeOf = [&](const Blank& b) { return b.forms.empty() ? b.code : FormCode(groups, b); };
  std::string catalogue;
  std::vector<std::string> texts;
  for (const Exercise& e : course.exercises) {
    // Three fields, each with its length byte: 1 + 40 for the letters, 1 + 255 for the answers and
    // 1 + 255 for the rule codes make 553, which puts them at 0, 41 and 297.
    std::string record(553, '\0');
    std::string solution, codes;
    for (const Paragraph& p : e.paragraphs) {
      for (const Blank& b : p.blanks) {
        solution += codeOf(b);
        // A blank without a rule still fills its three bytes, so the code of blank k, counted from
        // 0, stays at 3 * k.
        codes += b.rule ? CatalogueText(*b.rule) : std::string(3, ' ');
      }
      texts.push_back(p.bytes);
    }
    // Each exercise is closed by this mark, even one with no paragraphs, so sections and catalogue
    // records keep the same numbering.
    texts.emplace_back(1, cp::kEndOfSection);
    AppendRecordText(record, 0, 40, e.letters);
    AppendRecordText(record, 41, 255, solution);
    AppendRecordText(record, 297, 255, codes);
    catalogue += record;
  }
  files["GF_EXA.DAT"] = catalogue;
  files["GF_EJER.TXT"] = Crlf(texts);

  int records = 0;
  // The highest record number sets the size, not the number of cards; numbers without a card
  // remain as records of zeros.
  for (const Card& c : course.cards) records = std::max(records, c.Record());
  std::string rules(static_cast<std::size_t>(records) * 512, '\0');
  std::vector<std::string> sections(static_cast<std::size_t>(records));
  for (const Card& c : course.cards) {
    // Records count from 1, so record 3 begins at byte 1024. A record of 0 would wrap round in the
    // unsigned arithmetic.
    const std::size_t at = static_cast<std::size_t>(c.Record() - 1) * 512;
    std::string second = c.examples;
    if (!c.watch.empty()) second += cp::kEndOfSection + c.watch;
    std::string record(512, '\0');
    AppendRecordText(record, 0, 255, c.statement);
    AppendRecordText(record, 256, 255, second);
    rules.replace(at, 512, record);
    if (!c.practice.empty()) {
      std::string key;
      for (const Paragraph& p : c.practice) {
        for (const Blank& b : p.blanks) key += codeOf(b);
      }
      // The answers come first, on a line of their own, followed by the lines of the text.
      std::vector<std::string> lines = {key};
      for (const Paragraph& p : c.practice) lines.push_back(p.bytes);
      sections[static_cast<std::size_t>(c.Record() - 1)] = Crlf(lines);
    }
  }
  files["REGLAS.DAT"] = rules;
  std::string practice;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    // The empty line separates records, not practices: with practices for records 1 and 3 only,
    // two separators still stand between them, so record 3 remains the third section.
    if (i > 0) practice += "\r\n";
    practice += sections[i];
  }
  files["GF_PRAC.TXT"] = practice;

  if (course.hasKinds) {
    std::vector<std::string> kinds;
    for (const Exercise& e : course.exercises) {
      // Numbers take two digits: index 8 gives "09" and index 9 gives "10".
      std::string line =
          std::string(e.index < 9 ? "0" : "") + std::to_string(e.index + 1) + " " + KindName(e.kind);
      if (e.kind == Kind::kLetters) line += " " + e.letters;
      kinds.push_back(line);
    }
    files["GF_TIPOS.TXT"] = Crlf(kinds);
  }
  if (course.hasStages) {
    std::vector<std::string> lines;
    // Both lists are read without a bounds check, so each must have twelve entries whenever
    // hasStages is set.
    for (std::size_t i = 0; i < 12; ++i) lines.push_back(course.uses[i] + "|" + course.stages[i]);
    files["GF_ETAPA.TXT"] = Crlf(lines);
  }
  if (!groups.empty()) {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& g : groups) {
      std::string line;
      for (const std::string& f : g) line += (line.empty() ? "" : "|") + Cp437Of(f);
      lines.push_back(line);
    }
    files["GF_FORM.TXT"] = Crlf(lines);
  }
  if (course.screen.present) {
    files["GF_PRES.SCR"] = std::string(course.screen.image.begin(), course.screen.image.end());
  }
  // The names come from the course here; one that equals an earlier name replaces that file in the
  // map.
  for (const HelpPage& h : course.help) files[h.outName] = Crlf(h.lines);
  for (const Picture& p : course.pictures) files[p.outName] = Crlf(p.rows);
  return files;
}

std::string SolvedTexts(const Course& course) {
  std::string out;
  for (const Exercise& e : course.exercises) {
    for (const Paragraph& p : e.paragraphs) out += p.solved + "\n";
  }
  for (const Card& c : course.cards) {
    out += c.solvedText + "\n";
    for (const Paragraph& p : c.practice) out += p.solved + "\n";
  }
  return out;
}

// Writes all files into a staging folder first and moves them only when each is complete, so a
// failed write leaves the earlier output as it was. A failed move does not undo the moves before
// it. On failure error is written through, so it must not be null.
bool WriteFiles(const FileMap& files, const fs::path& out, std::string* error) {
  std::error_code ec;
  fs::create_directories(out, ec);
  // The staging folder lies inside the output folder so that moving a file is normally a rename
  // within one file system; the process number keeps two runs at the same time apart.
  const fs::path staging = out / (".coursec-" + std::to_string(::getpid()));
  fs::remove_all(staging, ec);
  // A failure to create the output folder above is not tested there; it shows up here, because the
  // staging folder cannot be created either.
  if (!fs::create_directory(staging, ec)) {
    *error = "cannot create " + staging.string() + ": " + ec.message();
    return false;
  }
  for (const auto& [name, bytes] : files) {
    // A name may contain folders, which have to exist before the file can be opened.
    fs::create_directories((staging / name).parent_path(), ec);
    std::ofstream file(staging / name, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a full disk may show only now; the stream is
    // therefore tested after it.
    file.close();
    if (!file) {
      *error = "cannot write " + (staging / name).string();
      fs::remove_all(staging, ec);
      return false;
    }
  }
  for (const auto& [name, bytes] : files) {
    fs::create_directories((out / name).parent_path(), ec);
    fs::rename(staging / name, out / name, ec);
    if (ec) {
      *error = "cannot move " + name + " into " + out.string() + ": " + ec.message();
      fs::remove_all(staging, ec);
      return false;
    }
  }
  fs::remove_all(staging, ec);
  return true;
}

}  // namespace coursec
