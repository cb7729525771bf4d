// The start of a rule's card, read from REGLAS.DAT of the installed course,
// as one plain line of UTF-8 for the teacher's pages.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace server {

// The start of each of `codes`' rule statements that the file holds.
[[nodiscard]] std::map<std::string, std::string> RuleStarts(const std::filesystem::path& rulesFile,
                                                            const std::map<std::string, int>& codes);

}  // namespace server
