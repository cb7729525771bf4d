// NFC and case folding over the generated tables; Hangul syllables are
// composed and decomposed by their arithmetic, as the standard defines them.
#include "record/unicode.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace record {

namespace {

// Converts between UTF-8 and code points, and brings text to NFD, NFC or its case-folded form. Nfd
// replaces each character by its decomposition and orders the marks; Nfc starts from that result
// and joins pairs again through Composed. The lookups are binary searches over the included
// tables, so each table must stay sorted by its key. No state is kept between calls.
struct CombiningRun {
  char32_t first, last;
  std::uint8_t combiningClass;
};
// Results of different lengths share one pool, and a 16-bit `at` can reach only its first 65536
// places. Decompositions and case foldings both use this form.
struct Mapping {
  char32_t from;
  std::uint16_t at, length;  // into kMappingPool
};
// Sorted by `first`, then `second`, as the search in Composed compares them.
struct Composition {
  char32_t first, second, composed;
};

#include "record/unicode_tables.inc"

// kTrailBase is one below the first trailing consonant, so that offset 0 can mean a syllable
// without one.
constexpr char32_t kHangulBase = 0xAC00, kLeadBase = 0x1100, kVowelBase = 0x1161, kTrailBase = 0x11A7;
constexpr char32_t kLeads = 19, kVowels = 21, kTrails = 28, kSyllables = kLeads * kVowels * kTrails;

int CombiningClass(char32_t c) {
  // Finds the first run that starts after `c`; only the run before it can hold `c`. A character in
  // a gap between runs gets class 0, as a starter does.
  const auto it = std::upper_bound(std::begin(kCombiningRuns), std::end(kCombiningRuns), c,
                                   [](char32_t v, const CombiningRun& run) { return v < run.first; });
  if (it == std::begin(kCombiningRuns)) return 0;
  const CombiningRun& run = *(it - 1);
  return c <= run.last ? run.combiningClass : 0;
}

std::span<const char32_t> MappingOf(std::span<const Mapping> table, char32_t c) {
  const auto it = std::lower_bound(table.begin(), table.end(), c,
                                   [](const Mapping& m, char32_t v) { return m.from < v; });
  // An empty span means the character has no mapping and stands for itself.
  if (it == table.end() || it->from != c) return {};
  return std::span<const char32_t>(kMappingPool + it->at, it->length);
}

// The primary composite of the pair, or 0.
char32_t Composed(char32_t first, char32_t second) {
  // Lead and vowel give a syllable without a trailing consonant: U+1112 and U+1161 give 18 * 21 *
  // 28 = 10584 past the base, U+D558.
  if (first >= kLeadBase && first < kLeadBase + kLeads && second >= kVowelBase &&
      second < kVowelBase + kVowels) {
    return kHangulBase + ((first - kLeadBase) * kVowels + (second - kVowelBase)) * kTrails;
  }
  // Only a syllable without a trailing consonant, its offset a multiple of 28, can take one:
  // U+D558 and U+11AB give U+D55C.
  if (first >= kHangulBase && first < kHangulBase + kSyllables && (first - kHangulBase) % kTrails == 0 &&
      second > kTrailBase && second < kTrailBase + kTrails) {
    return first + (second - kTrailBase);
  }
  const auto it =
      std::lower_bound(std::begin(kCompositions), std::end(kCompositions), std::pair{first, second},
                       [](const Composition& c, const std::pair<char32_t, char32_t>& v) {
                         return c.first != v.first ? c.first < v.first : c.second < v.second;
                       });
  return it != std::end(kCompositions) && it->first == first && it->second == second ? it->composed : 0;
}

}  // namespace

bool DecodeUtf8(std::string_view text, std::u32string& out) {
  // After a failure `out` holds the characters decoded before the bad byte, so it is of use only
  // when the result is true.
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t c = 0, lowest = 0;
    if (lead < 0x80) {
      length = 1, c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07, lowest = 0x10000;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    // Refuses a value written in more bytes than it needs (E0 80 80 would give 0), surrogates, and
    // values past the last code point, which a lead of F4 can still reach.
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out += c;
    i += length;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 becomes C3 A9: the upper bits go in the lead byte, the low six in the next.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c <= 0x10FFFF) {
    // A value above 0x10FFFF matches no branch and appends nothing.
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) AppendUtf8(out, c);
  return out;
}

std::u32string Nfd(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (const char32_t c : text) {
    if (c >= kHangulBase && c < kHangulBase + kSyllables) {
      // The reverse of Composed: U+D55C has index 10588, which gives lead 18, vowel 0 and trail 4.
      const char32_t index = c - kHangulBase;
      out += static_cast<char32_t>(kLeadBase + index / (kVowels * kTrails));
      out += static_cast<char32_t>(kVowelBase + index % (kVowels * kTrails) / kTrails);
      if (index % kTrails != 0) out += static_cast<char32_t>(kTrailBase + index % kTrails);
    } else if (const auto mapped = MappingOf(kDecompositions, c); !mapped.empty()) {
      // The mapping is applied once and its result not looked up again, so a table entry must hold
      // the full decomposition.
      out.append(mapped.begin(), mapped.end());
    } else {
      out += c;
    }
  }
  // Canonical order: each run of marks sorted by class, stably.
  for (std::size_t i = 0; i < out.size();) {
    if (CombiningClass(out[i]) == 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < out.size() && CombiningClass(out[end]) != 0) ++end;
    // Marks of the same class must keep their order, since it carries meaning; U+0301 (class 230)
    // before U+0323 (class 220) is swapped. Starters are never moved.
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(i),
                     out.begin() + static_cast<std::ptrdiff_t>(end),
                     [](char32_t a, char32_t b) { return CombiningClass(a) < CombiningClass(b); });
    i = end;
  }
  return out;
}

std::u32string Nfc(std::u32string_view text) {
  std::u32string out = Nfd(text);
  if (out.empty()) return out;
  std::size_t starter = 0;  // where the last starter stands in `out`
  bool haveStarter = CombiningClass(out[0]) == 0;
  // 256 is above any class the table can hold, so text that opens with a mark starts out as
  // blocked.
  int lastClass = haveStarter ? 0 : 256;
  std::size_t put = 1;
  for (std::size_t i = 1; i < out.size(); ++i) {
    const char32_t c = out[i];
    const int cls = CombiningClass(c);
    // A mark blocked from the starter by one of equal or higher class, or a
    // starter after anything but the starter itself, does not compose.
    const bool blocked = lastClass != 0 && lastClass >= cls;
    // Directly after a starter lastClass is 0, and the second test asks that the pair be adjacent.
    if (haveStarter && !blocked && (lastClass != 0 || put == starter + 1)) {
      if (const char32_t composed = Composed(out[starter], c); composed != 0) {
        out[starter] = composed;
        // The joined character is dropped and lastClass stays, so the next mark is judged by the
        // last one kept: e, U+0323, U+0302 become U+1EB9, then U+1EC7.
        continue;
      }
    }
    if (cls == 0) {
      // The place is `put`, not `i`: the text is packed in place, and `put` never passes `i`, so
      // no unread character is overwritten.
      starter = put;
      haveStarter = true;
    }
    lastClass = cls;
    out[put++] = c;
  }
  out.resize(put);
  return out;
}

std::u32string CaseFold(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (const char32_t c : text) {
    if (const auto mapped = MappingOf(kCaseFoldings, c); !mapped.empty()) {
      // One character may fold to several, so the result can be longer than the text; it is not
      // normalised again here.
      out.append(mapped.begin(), mapped.end());
    } else {
      out += c;
    }
  }
  return out;
}

std::string_view UnicodeVersion() { return kUnicodeVersion; }

}  // namespace record
