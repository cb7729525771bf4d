// Passwords, tokens, join codes and rate limits over libsodium.
#include "server/security.h"

#include <sodium.h>

namespace server {

namespace {

// Argon2id with 12 MiB and three passes (one of the equal-strength settings
// OWASP lists), one hash at a time: a burst of logins costs the server at
// most one hash's memory.
constexpr unsigned long long kPasses = 3;
constexpr std::size_t kMemory = 12 << 20;
// Shared by HashPassword and PasswordMatches, so a check and a new hash also wait for each other.
std::mutex hashing;

std::string Hex(const unsigned char* bytes, std::size_t size) {
  // The extra character is for the zero that sodium_bin2hex writes: 32 bytes need 65, and pop_back
  // leaves 64.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}
}  // namespace

bool StartCrypto() { return sodium_init() >= 0; }

std::string HashPassword(std::string_view password) {
  char hash[crypto_pwhash_STRBYTES];
  std::lock_guard lock(hashing);
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(), kPasses, kMemory,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return {};
  }
  // The string carries its salt and cost settings, so PasswordMatches needs nothing else to check
  // a password.
  return hash;
}

bool PasswordMatches(const std::string& hash, std::string_view password) {
  std::lock_guard lock(hashing);
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string RandomToken() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  return Hex(bytes, sizeof bytes);
}

std::string TokenHash(std::string_view token) {
  unsigned char hash[crypto_generichash_BYTES];
  // Without a key or salt the same token gives the same hash, so a session can be looked up by it.
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                     nullptr, 0);
  return Hex(hash, sizeof hash);
}

bool SameSecret(std::string_view a, std::string_view b) {
  // sodium_memcmp needs equal lengths, and two empty secrets do not count as a match.
  return a.size() == b.size() && !a.empty() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string JoinCode() {
  std::string code;
  for (int i = 0; i < 6; ++i) {
    // randombytes_uniform favours no character; 31 characters in 6 places give 887,503,681 codes.
    code += kJoinCodeAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kJoinCodeAlphabet.size()))];
  }
  return code;
}

std::string TypedJoinCode(std::string_view typed) {
  std::string code;
  for (const char c : typed) {
    // "abc-2d 3" becomes "ABC2D3"; other characters stay, and no error is reported for them.
    if (c == ' ' || c == '-') continue;
    code += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return code;
}

bool RateLimit::Allowed(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto found = counts_.find(key);
  if (found == counts_.end()) return true;
  if (std::chrono::steady_clock::now() - found->second.since > window_) {
    counts_.erase(found);
    return true;
  }
  // With attempts_ at 5, the fifth failure makes this false for the next try.
  return found->second.failures < attempts_;
}

void RateLimit::Failed(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  // Keys whose window has passed are let go, so the table stays small.
  if (counts_.size() > 10000) {
    std::erase_if(counts_, [&](const auto& entry) { return now - entry.second.since > window_; });
  }
  Count& count = counts_[key];
  // The window runs from the first failure; later ones raise the count but do not move its start.
  if (count.failures == 0 || now - count.since > window_) count = Count{0, now};
  ++count.failures;
}

void RateLimit::Succeeded(const std::string& key) {
  std::lock_guard lock(mutex_);
  counts_.erase(key);
}

}  // namespace server
