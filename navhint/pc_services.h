// The PC services the resident banner uses: DOS vectors and residency, the
// video BIOS cursor, and the memory it reads and writes (interrupt vector
// table, BIOS data area, text display memory). Implemented by a simulated PC
// for tests and by the terminal host on Linux.
#pragma once

#include <cstdint>
#include <functional>

namespace navhint {

// A real-mode far address, segment in the high word and offset in the low.
using FarAddress = std::uint32_t;

constexpr FarAddress MakeFar(std::uint16_t segment, std::uint16_t offset) {
  return (FarAddress{segment} << 16) | offset;
}
constexpr std::uint16_t SegmentOf(FarAddress a) { return static_cast<std::uint16_t>(a >> 16); }
constexpr std::uint16_t OffsetOf(FarAddress a) { return static_cast<std::uint16_t>(a & 0xFFFF); }

// Segments and BIOS data area offsets the banner relies on.
inline constexpr std::uint16_t kBiosDataSegment = 0x0040;
inline constexpr std::uint16_t kColourTextSegment = 0xB800;
inline constexpr std::uint16_t kMonoTextSegment = 0xB000;
namespace bda {
inline constexpr std::uint16_t kKeyHead = 0x1A;       // word: offset of the next entry to take
inline constexpr std::uint16_t kKeyTail = 0x1C;       // word: offset of the entry to fill next
inline constexpr std::uint16_t kKeyRingStart = 0x1E;  // 16 entries of (char code, scan code)
inline constexpr std::uint16_t kKeyRingEnd = 0x3E;    // one past the last entry
inline constexpr std::uint16_t kVideoMode = 0x49;     // byte
inline constexpr std::uint16_t kColumns = 0x4A;       // word
inline constexpr std::uint16_t kCursor = 0x50;        // page 0: column byte, then row byte
inline constexpr std::uint16_t kTicks = 0x6C;         // dword: timer ticks since midnight
inline constexpr std::uint16_t kRowsMinusOne = 0x84;  // byte (EGA and later; 0 before)
}  // namespace bda

// Cursor position as the video BIOS reports it: 0-based column and row.
struct CursorPosition {
  std::uint8_t column = 0;
  std::uint8_t row = 0;
  bool operator==(const CursorPosition&) const = default;
};

class PcServices {
 public:
  virtual ~PcServices() = default;

  // DOS interrupt 21h: function 35h (get vector) and 25h (set vector).
  virtual FarAddress GetVector(std::uint8_t number) = 0;
  virtual void SetVector(std::uint8_t number, FarAddress handler) = 0;
  // DOS interrupt 21h function 31h: end the program, keeping `paragraphs`
  // 16-byte paragraphs of its memory block resident.
  virtual void KeepResident(std::uint8_t exitCode, std::uint16_t paragraphs) = 0;
  // The size in paragraphs of the memory block DOS gave the program at load.
  virtual std::uint16_t LoadedBlockParagraphs() = 0;

  // The far address at which a routine of the program lives, so that it can
  // be put into a vector. A routine runs as an interrupt handler: it ends
  // with a return from interrupt, which pops the flags pushed by its caller.
  virtual FarAddress PlaceRoutine(std::function<void()> routine) = 0;
  // Pushes the flags and makes a far call to `routine`, as an interrupt
  // would; the routine's return from interrupt comes back here.
  virtual void CallInterruptRoutine(FarAddress routine) = 0;

  // The CPU's interrupt flag (CLI, STI).
  virtual void DisableInterrupts() = 0;
  virtual void EnableInterrupts() = 0;

  // Video BIOS, interrupt 10h: 0Fh (current mode), 00h (set mode),
  // 03h (read the cursor of page 0), 02h (set the cursor of page 0).
  virtual std::uint8_t ReadVideoMode() = 0;
  virtual void SetVideoMode(std::uint8_t mode) = 0;
  virtual CursorPosition ReadCursor() = 0;
  virtual void SetCursor(CursorPosition position) = 0;

  // Memory: the vector table, the BIOS data area, text display memory.
  virtual std::uint8_t ReadByte(std::uint16_t segment, std::uint16_t offset) = 0;
  virtual void WriteByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) = 0;

  std::uint16_t ReadWord(std::uint16_t segment, std::uint16_t offset) {
    return static_cast<std::uint16_t>(ReadByte(segment, offset) |
                                      (ReadByte(segment, static_cast<std::uint16_t>(offset + 1)) << 8));
  }
  void WriteWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
    WriteByte(segment, offset, static_cast<std::uint8_t>(value & 0xFF));
    WriteByte(segment, static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
  }
};

}  // namespace navhint
