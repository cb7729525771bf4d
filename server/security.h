// Passwords, tokens and codes, through libsodium: argon2id password hashes,
// random 256-bit session tokens kept only as their hash, class join codes
// without look-alike characters, and the login rate limits.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace server {

// Makes libsodium ready; false when it cannot be (no random source).
[[nodiscard]] bool StartCrypto();

inline constexpr std::size_t kShortestPassword = 8;

// The argon2id hash of a password in libsodium's string form; empty on
// failure (out of memory).
[[nodiscard]] std::string HashPassword(std::string_view password);
[[nodiscard]] bool PasswordMatches(const std::string& hash, std::string_view password);

// 32 random bytes as 64 hexadecimal digits.
[[nodiscard]] std::string RandomToken();
// What the database keeps of a token: its BLAKE2b hash in hexadecimal.
[[nodiscard]] std::string TokenHash(std::string_view token);
// Equal in time that does not depend on where they differ.
[[nodiscard]] bool SameSecret(std::string_view a, std::string_view b);

// Six letters and digits drawn from an alphabet without 0/O, 1/l/I and the
// like, so that a child can read it off the board.
inline constexpr std::string_view kJoinCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
[[nodiscard]] std::string JoinCode();
// A code as typed: spaces dropped, small letters made capital.
[[nodiscard]] std::string TypedJoinCode(std::string_view typed);

// Failed attempts per key (an address, an account) in a sliding window;
// a key over the limit is refused until the window has passed.
class RateLimit {
 public:
  RateLimit(int attempts, std::chrono::seconds window) : attempts_(attempts), window_(window) {}
  [[nodiscard]] bool Allowed(const std::string& key);
  void Failed(const std::string& key);
  void Succeeded(const std::string& key);

 private:
  struct Count {
    int failures = 0;
    std::chrono::steady_clock::time_point since;
  };
  int attempts_;
  std::chrono::seconds window_;
  std::mutex mutex_;
  std::map<std::string, Count> counts_;
};

}  // namespace server
