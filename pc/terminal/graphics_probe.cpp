// Asking a terminal whether it shows pictures (see graphics_probe.h).
#include "pc/terminal/graphics_probe.h"

#include <string_view>
#include <vector>

namespace pc::terminal {
namespace {

constexpr std::string_view kKittyId = "i=31";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Numbers separated by ';' from `text` (stops at the first other byte).
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers{0};
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = numbers.back() * 10 + (c - '0');
      if (numbers.back() > 1'000'000) numbers.back() = 1'000'000;
    } else {
      break;
    }
  }
  return numbers;
}

}  // namespace

std::string GraphicsQueries() {
  // A one-pixel image that the kitty protocol only checks (a=q), the cell
  // size (XTWINOPS 16), then the device attributes.
  return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[c";
}

bool WorthAsking(const std::string& term, bool inTmux) {
  if (inTmux || term.empty() || term == "dumb") return false;
  for (std::string_view no : {"screen", "tmux", "linux"}) {
    if (StartsWith(term, no)) return false;
  }
  return true;
}

bool TakeGraphicsReplies(std::string& input, TerminalAbilities& abilities, bool& waiting) {
  waiting = false;
  bool done = false;
  std::string rest;
  std::size_t i = 0;
  while (i < input.size()) {
    if (input[i] != '\x1b') {
      rest += input[i++];
      continue;
    }
    const std::string_view tail = std::string_view(input).substr(i);
    if (StartsWith(tail, "\x1b_G")) {
      // A kitty reply: ESC _ G keys ; message ESC backslash.
      const std::size_t end = tail.find("\x1b\\");
      if (end == std::string_view::npos) {
        waiting = true;
        rest.append(tail);
        break;
      }
      const std::string_view body = tail.substr(3, end - 3);
      if (body.find(kKittyId) != std::string_view::npos && body.find(";OK") != std::string_view::npos) {
        abilities.kitty = true;
      }
      i += end + 2;
      continue;
    }
    if (StartsWith(tail, "\x1b[")) {
      // CSI: parameters, then a final byte in @ to ~.
      std::size_t end = 2;
      while (end < tail.size() && (tail[end] < 0x40 || tail[end] > 0x7E)) ++end;
      if (end == tail.size()) {
        // Only the replies' own beginnings are held back: a key sequence
        // that is still arriving goes to the key decoder as it is.
        if (tail.size() == 2 || tail[2] == '?' || StartsWith(tail, "\x1b[6;")) waiting = true;
        rest.append(tail);
        break;
      }
      const std::string_view params = tail.substr(2, end - 2);
      const char final = tail[end];
      if (final == 'c' && StartsWith(params, "?")) {
        abilities.answered = true;
        for (int n : Numbers(params.substr(1))) abilities.sixel = abilities.sixel || n == 4;
        done = true;
        i += end + 1;
        continue;
      }
      if (final == 't' && StartsWith(params, "6;")) {
        const std::vector<int> n = Numbers(params.substr(2));
        if (n.size() >= 2 && n[0] > 0 && n[1] > 0) {
          abilities.cellHeight = n[0];
          abilities.cellWidth = n[1];
        }
        i += end + 1;
        continue;
      }
      rest.append(tail.substr(0, end + 1));
      i += end + 1;
      continue;
    }
    if (tail.size() == 1) waiting = true;  // a lone Esc: a reply may follow
    rest += input[i++];
  }
  input = std::move(rest);
  return done;
}

}  // namespace pc::terminal
