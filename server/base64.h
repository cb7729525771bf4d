// Base64 (standard alphabet, padded) through libsodium.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

[[nodiscard]] std::string ToBase64(std::string_view bytes);
// Empty when `text` is not base64 of at most `limit` bytes.
[[nodiscard]] std::optional<std::string> FromBase64Checked(std::string_view text, std::size_t limit);
[[nodiscard]] std::string FromBase64(std::string_view text);

}  // namespace server
