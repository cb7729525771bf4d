// Base64 through libsodium.
#include "server/base64.h"

#include <sodium.h>

namespace server {

// ENCODED_LEN counts the closing NUL that sodium_bin2base64 writes, so the buffer has room for it
// and the last byte is cut off afterwards: 3 bytes need 5 and leave 4 characters, no bytes leave
// an empty string.
std::string ToBase64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

std::optional<std::string> FromBase64Checked(std::string_view text, std::size_t limit) {
  if (text.size() > (limit + 2) / 3 * 4) return std::nullopt;
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Because `end` is passed, libsodium stops at a bad character without failing, so `end` must be
  // compared with the end of the text.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || length > limit) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

std::string FromBase64(std::string_view text) { return FromBase64Checked(text, 1 << 20).value_or(""); }

}  // namespace server
