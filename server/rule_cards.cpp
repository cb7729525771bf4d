// REGLAS.DAT: records of 512 bytes, the statement a length-prefixed text at
// the start of each, in code page 437; the tutor's ladder finds a rule's record.
#include "server/rule_cards.h"

#include <fstream>

#include "pc/pc.h"
#include "tutor/rules/ladder.h"

namespace server {

namespace {

constexpr std::size_t kRecordSize = 512;
constexpr std::size_t kStartLength = 140;

// The record of a recorded code ("12", "18c"), from 1, or 0.
int RecordNumberOf(const std::string& code) {
  std::size_t digits = 0;
  int number = 0;
  while (digits < code.size() && digits < 3 && code[digits] >= '0' && code[digits] <= '9') {
    number = number * 10 + (code[digits++] - '0');
  }
  int offset = 0;
  if (digits + 1 == code.size() && code[digits] >= 'a' && code[digits] <= 'e') {
    offset = code[digits] - 'a';
  } else if (digits != code.size()) {
    return 0;
  }
  return number >= 1 && number <= 255 ? tutor::RuleToRecord(number) + offset : 0;
}

// Highlight marks dropped, forced breaks and runs of blanks made one blank.
std::string PlainStart(const std::string& statement) {
  std::string plain;
  for (const char c : statement) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0xFD) continue;
    const char put = (byte == 0xFA || byte < 0x20) ? ' ' : c;
    if (put == ' ' && (plain.empty() || plain.back() == ' ')) continue;
    plain += put;
  }
  while (!plain.empty() && plain.back() == ' ') plain.pop_back();
  if (plain.size() > kStartLength) {
    plain.resize(kStartLength);
    if (const std::size_t space = plain.rfind(' '); space > kStartLength / 2) plain.resize(space);
    plain += "...";
  }
  return pc::Utf8FromCp437(plain);
}

}  // namespace

std::map<std::string, std::string> RuleStarts(const std::filesystem::path& rulesFile,
                                              const std::map<std::string, int>& codes) {
  std::map<std::string, std::string> starts;
  std::ifstream in(rulesFile, std::ios::binary);
  if (!in) return starts;
  for (const auto& [code, count] : codes) {
    const int record = RecordNumberOf(code);
    if (record < 1) continue;
    std::string bytes(kRecordSize, '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(record - 1) * static_cast<std::streamoff>(kRecordSize));
    if (!in.read(bytes.data(), static_cast<std::streamsize>(kRecordSize))) continue;
    const std::size_t length = static_cast<unsigned char>(bytes[0]);
    starts[code] = PlainStart(bytes.substr(1, std::min<std::size_t>(length, 255)));
  }
  return starts;
}

}  // namespace server
