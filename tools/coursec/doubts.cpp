// Which letters sound alike where: b and v always; ll and y before a vowel
// (most speakers make them one sound); g and j only before e and i; one r
// and two wherever a trill can stand; a tilde only on the stressed vowel,
// which it never moves. Capitals and signs are not heard at all.
#include "tools/coursec/doubts.h"

#include <vector>

#include "tools/coursec/text_codec.h"

namespace coursec {

namespace {

const std::u32string kVowels = U"aeiouáéíóúü";
const std::u32string kAccented = U"áéíóú";

bool IsVowel(char32_t c) { return kVowels.find(c) != std::u32string::npos; }
bool IsStrong(char32_t c) { return c == 'a' || c == 'e' || c == 'o'; }

char32_t Lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  static const std::u32string upper = U"ÁÉÍÓÚÜÑ", lower = U"áéíóúüñ";
  const std::size_t at = upper.find(c);
  return at == std::u32string::npos ? c : lower[at];
}

bool IsWordLetter(char32_t c) {
  c = Lower(c);
  return (c >= 'a' && c <= 'z') || IsVowel(c) || c == U'ñ';
}

// The vowel that carries the stress of a word without a tilde (small
// letters), or -1 for a word of one syllable. A silent u (que, gui) is no
// vowel, an h between vowels does not part them, a final y after a vowel
// closes its syllable, and two of a, e, o stand in two syllables.
int StressedVowel(const std::u32string& word) {
  std::vector<std::vector<int>> nuclei;
  bool lastWasVowel = false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char32_t c = word[i];
    const char32_t next = i + 1 < word.size() ? word[i + 1] : U'\0';
    const bool silentU =
        c == 'u' && i > 0 && (word[i - 1] == 'q' || word[i - 1] == 'g') && (next == 'e' || next == 'i');
    const bool finalY = c == 'y' && i + 1 == word.size() && lastWasVowel;
    if (c == 'h' && lastWasVowel && IsVowel(next)) continue;
    if (silentU || !(IsVowel(c) || finalY)) {
      lastWasVowel = false;
      continue;
    }
    const int index = static_cast<int>(i);
    if (lastWasVowel && !(IsStrong(c) && IsStrong(word[nuclei.back().back()]))) {
      nuclei.back().push_back(index);
    } else {
      nuclei.push_back({index});
    }
    lastWasVowel = true;
  }
  if (nuclei.size() <= 1) return -1;
  const char32_t end = word.back();
  const bool plainEnd = (IsVowel(end) && end != 'y') || end == 'n' || end == 's';
  const std::vector<int>& stressed = nuclei[nuclei.size() - (plainEnd ? 2 : 1)];
  for (int v : stressed) {
    if (IsStrong(word[v])) return v;
  }
  return stressed.back();
}

bool Offers(const std::string& letters, const std::string& item) {
  std::string rest = letters;
  for (std::size_t bar; (bar = rest.find('|')) != std::string::npos; rest.erase(0, bar + 1)) {
    if (rest.substr(0, bar) == item) return true;
  }
  return rest == item;
}

std::string Utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) out += EncodeUtf8(c);
  return out;
}

}  // namespace

std::string UndecidedReason(Kind kind, const std::string& letters, const Paragraph& paragraph,
                            const Blank& blank) {
  if (kind != Kind::kLetters && kind != Kind::kAccents) return "";
  if (blank.answer == "_") return "";
  const std::u32string text = DecodeUtf8(paragraph.solved, nullptr);
  const std::size_t start = DecodeUtf8(paragraph.solved.substr(0, blank.at), nullptr).size();
  const std::size_t length = DecodeUtf8(blank.answer, nullptr).size();
  std::size_t from = start, to = start + length;
  while (from > 0 && IsWordLetter(text[from - 1])) --from;
  while (to < text.size() && IsWordLetter(text[to])) ++to;
  std::u32string word;
  for (std::size_t i = from; i < to; ++i) word += Lower(text[i]);
  const std::size_t at = start - from;
  const char32_t answer = word[at];
  const char32_t before = at > 0 ? word[at - 1] : U'\0';
  const char32_t after = at + length < word.size() ? word[at + length] : U'\0';
  const std::string the = "the blank of \"" + Utf8(word) + "\" decides nothing: ";

  if (kind == Kind::kLetters) {
    if ((answer == 'g' || answer == 'j') && Offers(letters, "g") && Offers(letters, "j")) {
      if (after == 'e' || after == 'i' || after == U'é' || after == U'í') return "";
      return the + "g and j sound alike only before e and i";
    }
    if ((answer == 'y' || answer == 'l') && Offers(letters, "ll") && Offers(letters, "y")) {
      if (IsVowel(after)) return "";
      return the + "y sounds like ll only before a vowel";
    }
    if (answer == 'r' && length == 1 && Offers(letters, "rr") &&
        std::u32string(U"cdfgkpt").find(before) != std::u32string::npos) {
      return the + "after \"" + EncodeUtf8(before) + "\" the r is soft and \"rr\" cannot stand";
    }
    return "";
  }
  // A u between g and e or i asks for the diaeresis, which is never a
  // matter of stress.
  if (answer == U'ü' || (answer == 'u' && before == 'g')) return "";
  if (kAccented.find(answer) != std::u32string::npos) return "";
  // "porque" is unstressed in speech, and only the tilde tells it from the
  // noun "porqué".
  if (word == U"porque") return "";
  // An adverb in -mente keeps the stress of its adjective.
  std::u32string stressWord = word;
  const std::u32string mente = U"mente";
  if (word.size() > mente.size() + 1 && word.compare(word.size() - mente.size(), mente.size(), mente) == 0 &&
      at < word.size() - mente.size()) {
    stressWord = word.substr(0, word.size() - mente.size());
  }
  if (stressWord.find_first_of(kAccented) != std::u32string::npos) {
    return the + "its \"" + EncodeUtf8(answer) + "\" is not the stressed vowel, which has its tilde";
  }
  const int stressed = StressedVowel(stressWord);
  if (stressed < 0 || static_cast<std::size_t>(stressed) == at) return "";
  return the + "its \"" + EncodeUtf8(answer) +
         "\" is not stressed, so a tilde there would change how the word is said";
}

void CheckDoubts(const Exercise& exercise, Diagnostics& diagnostics) {
  const Kind kind = KindOfExercise(exercise.index);
  const std::string letters = Utf8Of(exercise.letters);
  for (const Paragraph& p : exercise.paragraphs) {
    for (const Blank& b : p.blanks) {
      const std::string why = UndecidedReason(kind, letters, p, b);
      if (!why.empty()) diagnostics.Error(exercise.file, b.line, why);
    }
  }
}

void CheckPracticeDoubts(const Card& card, const Exercise& exercise, Diagnostics& diagnostics) {
  if (exercise.index > 10 || KindOfExercise(exercise.index) != card.kind) return;
  const std::string letters = Utf8Of(exercise.letters);
  for (const Paragraph& p : card.practice) {
    for (const Blank& b : p.blanks) {
      const std::string why = UndecidedReason(card.kind, letters, p, b);
      if (!why.empty()) diagnostics.Error(card.file, b.line, why);
    }
  }
}

}  // namespace coursec
