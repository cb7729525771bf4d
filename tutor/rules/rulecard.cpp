// The rule card of a blank: its code, the ladder to its record of REGLAS.DAT,
// and the card drawn over the exercise area, which may offer a practice.
#include "tutor/rules/rulecard.h"

#include <algorithm>
#include <array>

#include "pc/pc.h"
#include "record/rule_record.h"
#include "tutor/rules/layout.h"
#include "tutor/rules/page.h"
#include "tutor/rules/practice.h"
#include "tutor/screen/help.h"
#include "tutor/screen/screen.h"
#include "tutor/screen/writer.h"
#include "tutor/text/text.h"

namespace tutor {

namespace {

constexpr std::uint8_t kSeparator = 0xFE;  // "■": "10" in a code, words to watch in a record

// The text's first byte is its length. An offset past the end gives an empty text, and a length
// that overruns the bytes is cut to what remains. The view borrows from `bytes`, so it must not
// outlive them.
std::string_view PrefixedText(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset >= bytes.size()) return {};
  const std::size_t length = std::min<std::size_t>(bytes[offset], bytes.size() - offset - 1);
  return std::string_view(reinterpret_cast<const char*>(bytes.data() + offset + 1), length);
}

}  // namespace

int RuleCode::RecordNumber() const {
  // The letter is added after the ladder, which already left room for it: rule 19 becomes 22, so
  // 19b is record 23.
  return ruleNumber > 0 ? record::RuleToRecord(ruleNumber) + letterOffset : 0;
}

RuleCode ReadRuleCode(const Text& ruleCodes, int blankNumber) {
  RuleCode code;
  if (blankNumber < 1) return code;
  const std::size_t start = static_cast<std::size_t>(blankNumber - 1) * 3;
  const std::string_view all = ruleCodes.View();
  Text text = TrimSpaces(start < all.size() ? Text(all.substr(start, 3)) : Text());
  // One separator stands for two digits, so a three-character field can hold a four-character
  // code: "■5b" becomes "105b", which gives rule 105 and offset 1.
  if (text[0] == kSeparator) text = ReplaceAt(text, 1, 1, "10");
  // Kept before the letter is cut off, so the card's title still shows it.
  code.shown = text;
  const std::size_t last = text.Length();
  const std::string_view letters = "abcde";
  if (last > 0) {
    if (const std::size_t letter = letters.find(static_cast<char>(text.At(last)));
        letter != std::string_view::npos) {
      code.letterOffset = static_cast<int>(letter);
      text.Truncate(last - 1);
    }
  }
  // The mask keeps the number within 0 to 255, so it is never negative.
  code.ruleNumber = TextToInt(text) & 0xFF;
  if (code.ruleNumber == 0) code.letterOffset = 0;
  return code;
}

RuleRecord ParseRuleRecord(std::span<const std::uint8_t> bytes) {
  RuleRecord rule;
  rule.statement = PrefixedText(bytes, 0);
  // Each text has 256 bytes, a length and up to 255 characters, so even the longest statement ends
  // before the examples begin.
  rule.examples = PrefixedText(bytes, 256);
  return rule;
}

void ShowRuleCard(const RuleExercise& exercise, int blankNumber, bool offerPractice,
                  CardPractices* practices) {
  CardPractices gathered;
  if (practices == nullptr) practices = &gathered;
  // Each pass redraws the whole card, because a practice writes over the same exercise area.
  for (;;) {
    const RuleCode code = ReadRuleCode(exercise.ruleCodes, blankNumber);
    const int recordNumber = code.RecordNumber();
    ClearExerciseArea();

    RuleRecord rule;
    bool found = false;
    if (recordNumber > 0) {
      pc::RecordFile rules;
      std::array<std::uint8_t, kRuleRecordSize> bytes{};
      // Records count from 1 but are read from 0. A failed open or read leaves `found` false,
      // which shows the message card and offers no practice.
      if (rules.Open("REGLAS.DAT", kRuleRecordSize) == pc::kOk &&
          rules.Read(static_cast<std::size_t>(recordNumber - 1), bytes) == pc::kOk) {
        rule = ParseRuleRecord(bytes);
        found = true;
      }
      rules.Close();
    }

    WriteCentred(Text("Regla # ") + (code.ruleNumber > 0 ? code.shown : Text("?")), 6);
    int row = 8;
    if (!found) {
      // A code that names no rule, or a rule the file does not hold.
      WriteAt(kTextColumn, row, Text("Esta regla no se encuentra en el archivo de reglas."));
    } else {
      // BreakLine consumes the line it is given, so the loop works on a copy; what does not fit by
      // the last text row is dropped.
      Text statement = rule.statement;
      while (!statement.Empty() && row <= kLastTextRow) {
        WriteAt(kTextColumn, row++, BreakLine(statement, kTextWidth));
      }
      Text examples = rule.examples;
      Text words;
      if (const std::size_t at = examples.View().find(static_cast<char>(kSeparator));
          at != std::string_view::npos) {
        // The words must be taken before the cut below removes them from `examples`.
        words = examples.View().substr(at + 1);
        examples.Truncate(at);
      }
      ++row;
      WriteAt(kTextColumn, row++, "Ejemplos: ");
      while (!examples.Empty() && row <= kLastTextRow) WriteAt(9, row++, BreakLine(examples, 68));
      ++row;
      if (!TrimSpaces(words).Empty()) {
        WriteAt(kTextColumn, row++, "Cuidado con las palabras: ");
        while (!words.Empty() && row <= kLastTextRow) WriteAt(9, row++, BreakLine(words, 68));
      }
    }

    const bool practice = offerPractice && found;
    ClearPromptRow();
    WriteAt(1, kPromptRow,
            Text("Presione cualquier tecla para ") +
                (practice ? Cp("realizar una práctica de esta regla") : Text("continuar")));
    // Keys pressed before the card was complete must not dismiss it.
    FlushKeyboard();
    const Key key = ReadFullKey();
    if (!key.extended && key.code == 27) {
      practices->leftWithEsc = true;
      return;
    }
    if (key.extended && key.code == pc::scan::F1) {
      ShowHelpFile(Text(kPracticeHelpFile), 5, 5, 62, 12);
    }
    if (!practice) return;
    PracticeResult result = PracticeResult::kGivenUp;
    const bool ends = PracticeRule(exercise, recordNumber, &result);
    // A practice given up with Esc is not counted, and the card comes back.
    if (result != PracticeResult::kGivenUp) {
      const bool right = result == PracticeResult::kRight;
      // The count before the increment tells the first answered practice from later ones: wrong,
      // then right leaves `answered` 2, `firstRight` false and `laterRight` true.
      if (practices->answered++ == 0) {
        practices->firstRight = right;
      } else if (right) {
        practices->laterRight = true;
      }
    }
    if (ends) return;
  }
}

}  // namespace tutor
