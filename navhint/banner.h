// The resident navigation banner: start-up, the timer and keyboard handlers
// that keep the two-row hint in the top left corner of the text screen until
// a key with character code 27 is stored, and the keyboard ring look-up.
#pragma once

#include <cstdint>
#include <string_view>

#include "navhint/console.h"
#include "navhint/pc_services.h"

namespace navhint {

inline constexpr std::uint8_t kTimerVector = 0x08;
inline constexpr std::uint8_t kKeyboardVector = 0x09;
inline constexpr std::uint8_t kBannerAttr = 0x0F;
inline constexpr int kBannerColumns = 47;

// The two rows of the hint, code page 437 bytes, 47 each.
std::string_view BannerRow1();
std::string_view BannerRow2();

class ResidentBanner {
 public:
  explicit ResidentBanner(PcServices& pc) : pc_(pc), console_(pc) {}
  ResidentBanner(const ResidentBanner&) = delete;
  ResidentBanner& operator=(const ResidentBanner&) = delete;

  // Installs the handlers and stays resident with exit code 0. The object
  // must outlive the vectors that point at its handlers.
  void Start();

  void TimerHandler();
  void KeyboardHandler();
  // The character code of the ring entry the BIOS stored last.
  std::uint8_t LastStoredKey();
  void CallOldVector(FarAddress vector);

  bool bannerActive = false;
  FarAddress oldTimerVector = 0;
  FarAddress oldKeyboardVector = 0;

 private:
  PcServices& pc_;
  Console console_;
};

}  // namespace navhint
