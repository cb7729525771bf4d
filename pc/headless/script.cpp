// The key script parser and its delivery engine (the language is described
// in script.h).
#include "pc/headless/script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>

namespace pc::headless {
namespace {

// Both views point at string literals, so a table entry owns nothing. The length of `bytes` is
// part of the value, since an extended key holds a zero byte.
struct NamedKey {
  std::string_view name;
  std::string_view bytes;
};

using namespace std::string_view_literals;

// The sv suffix keeps the leading zero of the extended keys: built from a plain char pointer, the
// view would end at that zero and be empty. The array size must match the entries, because a spare
// one would have an empty name, which "key" without a name would match.
constexpr std::array<NamedKey, 26> kNamedKeys = {{
    {"Enter", "\r"},      {"Esc", "\x1b"},      {"Tab", "\t"},         {"Space", " "},
    {"Backspace", "\b"},  {"F1", "\0\x3b"sv},   {"F2", "\0\x3c"sv},    {"F3", "\0\x3d"sv},
    {"F4", "\0\x3e"sv},   {"F5", "\0\x3f"sv},   {"F6", "\0\x40"sv},    {"F7", "\0\x41"sv},
    {"F8", "\0\x42"sv},   {"F9", "\0\x43"sv},   {"F10", "\0\x44"sv},   {"Up", "\0\x48"sv},
    {"Down", "\0\x50"sv}, {"Left", "\0\x4b"sv}, {"Right", "\0\x4d"sv}, {"PgUp", "\0\x49"sv},
    {"PgDn", "\0\x51"sv}, {"Home", "\0\x47"sv}, {"End", "\0\x4f"sv},   {"Ins", "\0\x52"sv},
    {"Del", "\0\x53"sv},  {"Escape", "\x1b"},
}};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The casts matter because std::tolower is undefined for negative char values.
bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Typed text: UTF-8 pieces become code page 437, escapes their bytes.
bool DecodeKeys(std::string_view text, std::string& out, std::string& why) {
  // Gathered in runs because a multi-byte character must be converted whole, while bytes from
  // escapes bypass the conversion.
  std::string pending;  // UTF-8 not yet converted
  auto flush = [&]() -> bool {
    bool ok = true;
    out += Cp437FromUtf8(pending, &ok);
    pending.clear();
    if (!ok) why = "text has a character that code page 437 lacks";
    return ok;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      pending += text[i];
      continue;
    }
    // Text before the escape goes out first, so the bytes keep the order in which they were
    // written.
    if (!flush()) return false;
    if (++i >= text.size()) {
      why = "\\ at the end of the line";
      return false;
    }
    switch (text[i]) {
      case 'r': out += '\r'; break;
      case 'e': out += '\x1b'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case 'x': {
        // A digit beyond the end counts as -1, the same as a bad one. For \x1b, hi is 1 and lo is
        // 11, giving 27.
        int hi = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
          why = "\\x needs two hex digits";
          return false;
        }
        out += static_cast<char>(hi * 16 + lo);
        // Stops on the second digit; the loop's own increment then moves past it.
        i += 2;
        break;
      }
      default: why = std::string("unknown escape \\") + text[i]; return false;
    }
  }
  return flush();
}

}  // namespace

bool ParseScript(std::string_view text, std::deque<ScriptEvent>& events, std::string* error) {
  std::deque<ScriptEvent> parsed;
  // Carried to the next event and then reset: "wait 100", "wait 50", "key Enter" gives that key an
  // afterMs of 150. A wait with no event after it has no effect.
  unsigned waitMs = 0;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  while (!text.empty()) {
    // Counted before blank lines and remarks are skipped, so errors give the line's real position
    // in the text.
    ++lineNumber;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    line.remove_prefix(first);
    std::size_t gap = line.find_first_of(" \t");
    std::string_view word = line.substr(0, gap);
    // Only one separator is dropped; further blanks belong to the text that "keys" types.
    std::string_view rest = gap == std::string_view::npos ? std::string_view() : line.substr(gap + 1);
    if (word == "keys") {
      ScriptEvent event{"", waitMs};
      std::string why;
      if (!DecodeKeys(rest, event.keys, why)) return fail(why);
      if (event.keys.empty()) return fail("keys without text");
      parsed.push_back(std::move(event));
      waitMs = 0;
    } else if (word == "key") {
      while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
      auto named = std::find_if(kNamedKeys.begin(), kNamedKeys.end(),
                                [&](const NamedKey& k) { return SameWord(k.name, rest); });
      if (named == kNamedKeys.end()) return fail("unknown key name \"" + std::string(rest) + "\"");
      parsed.push_back(ScriptEvent{std::string(named->bytes), waitMs});
      waitMs = 0;
    } else if (word == "dump" && Trim(rest).empty()) {
      parsed.push_back(ScriptEvent{"", waitMs, true});
      waitMs = 0;
    } else if (word == "wait") {
      while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
      unsigned ms = 0;
      auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), ms);
      // The end pointer must reach the end of the text, so "10ms" is refused, as is a number too
      // big for unsigned.
      if (rest.empty() || ec != std::errc() || ptr != rest.data() + rest.size()) {
        return fail("wait needs a number of milliseconds");
      }
      // Waits in a row add up; a sum that would wrap round is refused.
      if (ms > std::numeric_limits<unsigned>::max() - waitMs) return fail("waits add up to too long a time");
      waitMs += ms;
    } else {
      return fail("unknown event \"" + std::string(word) + "\"");
    }
  }
  // Reached only when every line parsed, which keeps `events` unchanged after a fault.
  events.insert(events.end(), parsed.begin(), parsed.end());
  return true;
}

bool KeyScript::AddText(std::string_view scriptText, std::string* error) {
  return ParseScript(scriptText, events_, error);
}

std::optional<std::uint64_t> KeyScript::NextDue() const {
  if (events_.empty()) return std::nullopt;
  // Widened before multiplying: 5000000 ms is 5000000000 microseconds, too much for 32 bits.
  return lastDelivery_ + static_cast<std::uint64_t>(events_.front().afterMs) * 1000;
}

// Does not check whether the event is due; the caller decides that, using NextDue.
bool KeyScript::DeliverNext(Machine& machine, std::uint64_t now) {
  if (events_.empty()) return false;
  for (char c : events_.front().keys) machine.PushKey(static_cast<std::uint8_t>(c));
  // Read before pop_front destroys the event.
  const bool dump = events_.front().dump;
  events_.pop_front();
  // The actual time, not the due time: after a delivery at 130 ms, an event with afterMs 50 is due
  // at 180 ms, however late the earlier one was.
  lastDelivery_ = now;
  return dump;
}

}  // namespace pc::headless
