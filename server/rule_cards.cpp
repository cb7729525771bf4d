// REGLAS.DAT: records of 512 bytes, the statement a length-prefixed text at
// the start of each, in code page 437; the record library's ladder finds a
// rule's record and makes its statement one line.
#include "server/rule_cards.h"

#include <fstream>

#include "pc/pc.h"
#include "record/rule_record.h"

namespace server {

namespace {

constexpr std::size_t kRecordSize = 512;
constexpr std::size_t kStartLength = 140;

// The statement's start: at most kStartLength characters, cut at a blank.
std::string StartOf(std::string plain) {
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
    const int record = record::RecordOfRuleCode(code);
    if (record < 1) continue;
    std::string bytes(kRecordSize, '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(record - 1) * static_cast<std::streamoff>(kRecordSize));
    if (!in.read(bytes.data(), static_cast<std::streamsize>(kRecordSize))) continue;
    const std::size_t length = static_cast<unsigned char>(bytes[0]);
    starts[code] = StartOf(record::PlainStatement(std::string_view(bytes).substr(1, length)));
  }
  return starts;
}

}  // namespace server
