// The resident banner's handlers. Each first calls the handler it replaced
// (the tick is counted and the key stored before the banner looks at them),
// then does its own work.
#include "navhint/banner.h"

namespace navhint {
namespace {

// "Use ↑ ↓ → ← para navegar y <Esc> para empezar │" in code page 437.
constexpr char kRow1[] =
    "Use \x18\x20\x19\x20\x1A\x20\x1B"
    " para navegar y <Esc> para empezar \xB3";
// 46 horizontal lines and the corner.
constexpr char kRow2[] =
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9";
static_assert(sizeof(kRow1) - 1 == kBannerColumns);
static_assert(sizeof(kRow2) - 1 == kBannerColumns);

constexpr std::uint8_t kEsc = 27;

}  // namespace

std::string_view BannerRow1() { return {kRow1, sizeof(kRow1) - 1}; }
std::string_view BannerRow2() { return {kRow2, sizeof(kRow2) - 1}; }

void ResidentBanner::Start() {
  console_.Start();
  console_.textAttr = 0x07;
  oldTimerVector = pc_.GetVector(kTimerVector);
  oldKeyboardVector = pc_.GetVector(kKeyboardVector);
  pc_.SetVector(kTimerVector, pc_.PlaceRoutine([this] { TimerHandler(); }));
  pc_.SetVector(kKeyboardVector, pc_.PlaceRoutine([this] { KeyboardHandler(); }));
  bannerActive = true;
  pc_.KeepResident(0, pc_.LoadedBlockParagraphs());
}

void ResidentBanner::TimerHandler() {
  const int column = console_.WhereX();
  const int row = console_.WhereY();
  CallOldVector(oldTimerVector);
  if (bannerActive) {
    console_.textAttr = kBannerAttr;
    console_.GotoXY(1, 1);
    console_.Write(BannerRow1());
    console_.GotoXY(1, 2);
    console_.Write(BannerRow2());
    console_.textAttr = 0x07;
  }
  // Also once the banner is silent: the foreground's cursor is put back.
  console_.GotoXY(column, row);
  pc_.DisableInterrupts();
}

void ResidentBanner::KeyboardHandler() {
  CallOldVector(oldKeyboardVector);
  if (LastStoredKey() == kEsc) bannerActive = false;
  pc_.EnableInterrupts();
}

std::uint8_t ResidentBanner::LastStoredKey() {
  std::uint8_t tail = static_cast<std::uint8_t>(pc_.ReadWord(kBiosDataSegment, bda::kKeyTail) & 0xFF);
  // The tail has wrapped to the start of the ring: the last entry is at its end.
  if (tail == bda::kKeyRingStart) tail = bda::kKeyRingEnd;
  return pc_.ReadByte(kBiosDataSegment, static_cast<std::uint16_t>(tail - 2));
}

void ResidentBanner::CallOldVector(FarAddress vector) { pc_.CallInterruptRoutine(vector); }

}  // namespace navhint
