// The record's line format and learner-name keys as the server reads them.
#include "server/record_bridge.h"

#include <charconv>
#include <cstdint>

namespace server {

namespace {

bool ReadLong(std::string_view text, long low, long high, long& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

bool ReadInt(std::string_view text, int low, int high, int& out) {
  long value = 0;
  if (!ReadLong(text, low, high, value)) return false;
  out = static_cast<int>(value);
  return true;
}

bool ReadWhen(std::string_view text) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return false;
  }
  int v = 0;
  return ReadInt(text.substr(0, 4), 0, 9999, v) && ReadInt(text.substr(5, 2), 1, 12, v) &&
         ReadInt(text.substr(8, 2), 1, 31, v) && ReadInt(text.substr(11, 2), 0, 23, v) &&
         ReadInt(text.substr(14, 2), 0, 59, v) && ReadInt(text.substr(17, 2), 0, 59, v);
}

bool RuleCode(std::string_view code) {
  if (code == "?") return true;
  if (code.empty()) return false;
  for (const char c : code) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

std::vector<char32_t> Decode(std::string_view utf8, bool& ok) {
  std::vector<char32_t> out;
  ok = true;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<std::uint8_t>(utf8[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= utf8.size()) {
      ok = false;
      return out;
    }
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<std::uint8_t>(utf8[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        ok = false;
        return out;
      }
      c = (c << 6) | (next & 0x3F);
    }
    const char32_t lowest[] = {0, 0x80, 0x800, 0x10000};
    if (c < lowest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      ok = false;
      return out;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::string Encode(const std::vector<char32_t>& text) {
  std::string out;
  for (const char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The Latin-1 letter a vowel, n, c or y makes with a combining grave, acute,
// circumflex, tilde or diaeresis, or 0.
char32_t Composed(char32_t base, char32_t mark) {
  using namespace std::literals;
  static constexpr std::u32string_view kBases = U"AEIOUaeiouNnCcYy";
  struct Row {
    char32_t mark;
    std::u32string_view letters;  // one a base, 0 where none
  };
  static constexpr Row kRows[] = {
      {0x300, U"ÀÈÌÒÙàèìòù\0\0\0\0\0\0"sv}, {0x301, U"ÁÉÍÓÚáéíóú\0\0\0\0Ýý"sv}, {0x302, U"ÂÊÎÔÛâêîôû\0\0\0\0\0\0"sv},
      {0x303, U"Ã\0\0Õ\0ã\0\0õ\0Ññ\0\0\0\0"sv},  {0x308, U"ÄËÏÖÜäëïöü\0\0\0\0\0ÿ"sv},   {0x327, U"\0\0\0\0\0\0\0\0\0\0\0\0Çç\0\0"sv},
  };
  const std::size_t at = kBases.find(base);
  if (at == std::u32string_view::npos) return 0;
  for (const Row& row : kRows) {
    if (row.mark == mark) return row.letters[at];
  }
  return 0;
}

}  // namespace

bool ParseGradeLine(std::string_view line, GradeLine& out) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  GradeLine g;
  if (fields.size() != 7 || !ReadWhen(fields[0]) || !ReadInt(fields[1], 1, 99, g.exercise) ||
      !ReadInt(fields[2], 0, 100, g.grade) || !ReadInt(fields[3], 0, 100000, g.errors) ||
      !ReadInt(fields[4], 0, 100000, g.blanks) || !ReadLong(fields[5], 0, 100000000, g.seconds)) {
    return false;
  }
  g.when = std::string(fields[0]);
  for (std::string_view rules = fields[6]; !rules.empty();) {
    const std::size_t space = rules.find(' ');
    const std::string_view code = rules.substr(0, space);
    if (!RuleCode(code)) return false;
    g.rules.emplace_back(code);
    if (space == std::string_view::npos) break;
    rules = rules.substr(space + 1);
    if (rules.empty()) return false;
  }
  if (static_cast<int>(g.rules.size()) != g.errors) return false;
  out = std::move(g);
  return true;
}

bool CheckReviewLine(std::string_view line) {
  if (line.size() < 20 || line.size() > 200 || !ReadWhen(line.substr(0, 19)) || line[19] != ',') return false;
  for (const char c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::string NameFault(std::string_view name) {
  bool ok = false;
  const std::vector<char32_t> text = Decode(name, ok);
  if (!ok) return "not UTF-8";
  const std::string normal = NormalName(name);
  if (normal.empty()) return "empty";
  if (Decode(normal, ok).size() > 40) return "longer than 40 characters";
  for (const char32_t c : text) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029) return "holds a control character";
  }
  return {};
}

std::string NormalName(std::string_view name) {
  bool ok = false;
  std::vector<char32_t> text = Decode(name, ok);
  std::vector<char32_t> out;
  for (const char32_t c : text) {
    if (!out.empty()) {
      if (const char32_t composed = Composed(out.back(), c)) {
        out.back() = composed;
        continue;
      }
    }
    out.push_back(c);
  }
  while (!out.empty() && out.back() == U' ') out.pop_back();
  std::size_t first = 0;
  while (first < out.size() && out[first] == U' ') ++first;
  out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(first));
  return Encode(out);
}

std::string NameKey(std::string_view name) {
  bool ok = false;
  std::vector<char32_t> text = Decode(NormalName(name), ok);
  for (char32_t& c : text) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
  }
  return Encode(text);
}

}  // namespace server
