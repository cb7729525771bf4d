// Which letters sound alike where: b and v always; ll and y before a vowel
// (most speakers make them one sound), y and i where the y is a vowel; g
// and j before e and i and at the end of a word; one r and two where a
// trill is heard but not told apart from a soft r by the ear (the start of
// a word, after a consonant, the end of a syllable, a compound); a tilde
// only on the stressed vowel, which it never moves. Capitals and signs are
// not heard at all.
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
  if (kind != Kind::kLetters && kind != Kind::kAccents && kind != Kind::kHNone) return "";
  if (blank.answer == "_" && kind != Kind::kHNone) return "";
  const std::u32string text = DecodeUtf8(paragraph.solved, nullptr);
  const std::size_t start = DecodeUtf8(paragraph.solved.substr(0, blank.at), nullptr).size();
  const std::size_t length = blank.answer == "_" ? 0 : DecodeUtf8(blank.answer, nullptr).size();
  std::size_t from = start, to = start + length;
  while (from > 0 && IsWordLetter(text[from - 1])) --from;
  while (to < text.size() && IsWordLetter(text[to])) ++to;
  std::u32string word;
  for (std::size_t i = from; i < to; ++i) word += Lower(text[i]);
  const std::size_t at = start - from;
  const char32_t answer = at < word.size() ? word[at] : U'\0';
  const char32_t before = at > 0 ? word[at - 1] : U'\0';
  const char32_t after = at + length < word.size() ? word[at + length] : U'\0';
  const std::string the = "the blank of \"" + Utf8(word) + "\" decides nothing: ";

  if (kind == Kind::kHNone) {
    // An h is never heard, so it is a doubt wherever one could stand: before
    // a vowel (hueso, deshacer, ahora), or after one at the end of an
    // interjection (ah, oh). After a c it would make ch, which is heard.
    const std::string what = length == 0 ? "no h here" : "this h";
    if (before == 'c') return the + "after \"c\" an h makes \"ch\", which is heard";
    if (IsVowel(after)) return "";
    if (after == U'\0' && IsVowel(before)) return "";
    return the + "an h stands only before a vowel or after one at the end of a word, so " + what +
           " is no doubt";
  }

  if (kind == Kind::kLetters) {
    const bool front = after == 'e' || after == 'i' || after == U'é' || after == U'í';
    if (answer == 'c' && Offers(letters, "c") && (Offers(letters, "z") || Offers(letters, "s")) && !front) {
      return the + "a c before a, o, u, a consonant or the end of a word sounds k for every speaker";
    }
    if ((answer == 'x' || answer == 's') && Offers(letters, "x") && Offers(letters, "s") && IsVowel(before) &&
        IsVowel(after)) {
      return the + "between vowels an x is heard as ks, so the ear tells it from s";
    }
    if ((answer == 'm' || answer == 'n') && Offers(letters, "m") && Offers(letters, "n") &&
        std::u32string(U"pbvmnf").find(after) == std::u32string::npos && after != U'\0') {
      return the + "before \"" + EncodeUtf8(after) +
             "\" the ear tells m from n; they are alike only before p, b, v, m, n, f and at the end of a "
             "word";
    }
    if ((answer == 'g' || answer == 'j') && Offers(letters, "g") && Offers(letters, "j")) {
      if (after == 'e' || after == 'i' || after == U'é' || after == U'í') return "";
      // A final j is hardly said (reloj), so g and j are alike there too.
      if (after == U'\0') return "";
      return the + "g and j sound alike only before e and i and at the end of a word";
    }
    if ((answer == 'y' || answer == 'l') && Offers(letters, "ll") && Offers(letters, "y")) {
      if (IsVowel(after)) return "";
      // A y that is a vowel (hoy, the conjunction) sounds as an i would.
      if (answer == 'y' && Offers(letters, "i")) return "";
      return the + "y sounds like ll only before a vowel";
    }
    if (answer == 'i' && Offers(letters, "y")) {
      if (!IsVowel(after) && (before == U'\0' || IsVowel(before))) return "";
      return the + "a y could stand for this i only after a vowel at the end of a word, or alone";
    }
    if (answer == 'r' && Offers(letters, "rr")) {
      if (length == 1 && std::u32string(U"cdfgkpt").find(before) != std::u32string::npos) {
        return the + "after \"" + EncodeUtf8(before) + "\" the r is soft and \"rr\" cannot stand";
      }
      // Between vowels a soft r and a trill are heard apart (pero, perro);
      // only a compound or a prefix (rules 41 to 44: pararrayos,
      // autorretrato, arreglar, irreal) hides the r of the word it joins.
      const bool compound = blank.rule && blank.rule->number >= 41 && blank.rule->number <= 44;
      if (IsVowel(before) && IsVowel(after) && !compound) {
        return the + "between vowels a single r and \"rr\" sound different, so the ear settles it";
      }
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
  const Kind kind = exercise.kind;
  const std::string letters = Utf8Of(exercise.letters);
  for (const Paragraph& p : exercise.paragraphs) {
    for (const Blank& b : p.blanks) {
      const std::string why = UndecidedReason(kind, letters, p, b);
      if (!why.empty()) diagnostics.Error(exercise.file, b.line, why);
    }
  }
}

void CheckPracticeDoubts(const Card& card, const Exercise& exercise, Diagnostics& diagnostics) {
  if (exercise.kind == Kind::kPunctuation || exercise.kind != card.kind) return;
  const std::string letters = Utf8Of(exercise.letters);
  for (const Paragraph& p : card.practice) {
    for (Blank b : p.blanks) {
      // A practice's blanks are all of its card's rule.
      if (!b.rule) b.rule = card.code;
      const std::string why = UndecidedReason(card.kind, letters, p, b);
      if (!why.empty()) diagnostics.Error(card.file, b.line, why);
    }
  }
}

}  // namespace coursec
