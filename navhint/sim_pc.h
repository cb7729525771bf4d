// A simulated PC for the banner: 1 MB of memory holding the interrupt vector
// table, the BIOS data area and text display memory, routines at far
// addresses that chain through the vectors, and BIOS handlers for the timer
// (08h) and the keyboard (09h) with its 16-entry ring.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "navhint/pc_services.h"

namespace navhint {

// One entry of the BIOS keyboard ring: character code and scan code.
struct BiosKey {
  std::uint8_t charCode = 0;
  std::uint8_t scanCode = 0;
  bool operator==(const BiosKey&) const = default;
};

class SimPc : public PcServices {
 public:
  // Text mode 3, 80x25, blank screen, empty keyboard ring, cursor at the top
  // left, BIOS handlers in vectors 08h and 09h.
  SimPc();

  // PcServices.
  FarAddress GetVector(std::uint8_t number) override;
  void SetVector(std::uint8_t number, FarAddress handler) override;
  void KeepResident(std::uint8_t exitCode, std::uint16_t paragraphs) override;
  std::uint16_t LoadedBlockParagraphs() override { return loadedParagraphs; }
  FarAddress PlaceRoutine(std::function<void()> routine) override;
  void CallInterruptRoutine(FarAddress routine) override;
  void DisableInterrupts() override { interruptFlag = false; }
  void EnableInterrupts() override { interruptFlag = true; }
  std::uint8_t ReadVideoMode() override;
  void SetVideoMode(std::uint8_t mode) override;
  CursorPosition ReadCursor() override;
  void SetCursor(CursorPosition position) override;
  std::uint8_t ReadByte(std::uint16_t segment, std::uint16_t offset) override;
  void WriteByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) override;

  // Hardware: a timer interrupt, a key press (the BIOS stores it unless it is
  // a shift key or the ring is full) and a key release (stores nothing). Each
  // pushes the flags, clears the interrupt flag and runs vector 08h or 09h.
  void Tick();
  void PressKey(BiosKey key);
  void ReleaseKey(std::uint8_t scanCode);
  // The foreground program's key read (interrupt 16h function 00h without
  // waiting): takes the entry at the head, if any.
  bool TakeKey(BiosKey& key);

  // Display memory cell (0-based column and row) of the current mode's segment.
  std::uint8_t CharAt(int column, int row);
  std::uint8_t AttrAt(int column, int row);
  void PutCell(int column, int row, std::uint8_t ch, std::uint8_t attr);

  // What happened, for tests.
  struct Residency {
    bool done = false;
    std::uint8_t exitCode = 0;
    std::uint16_t paragraphs = 0;
  };
  Residency residency;
  std::uint16_t loadedParagraphs = 0x00E0;
  bool interruptFlag = true;
  int cursorReads = 0;
  int cursorSettings = 0;
  int biosTicks = 0;               // ticks counted by the BIOS timer handler
  int keysRefused = 0;             // presses refused because the ring was full
  std::vector<std::string> calls;  // names of named routines, in call order

  // A routine with a name that it records in `calls` when it runs.
  FarAddress PlaceNamedRoutine(std::string name, std::function<void()> routine);
  FarAddress biosTimerRoutine = 0;
  FarAddress biosKeyboardRoutine = 0;

 protected:
  std::uint8_t* Linear(std::uint16_t segment, std::uint16_t offset);
  void RaiseInterrupt(std::uint8_t number);
  void BiosTimer();
  void BiosKeyboard();

  std::vector<std::uint8_t> memory_;
  std::vector<std::function<void()>> routines_;
  std::uint8_t port60_ = 0;  // the scan code the keyboard controller holds
  BiosKey pendingKey_;       // what the BIOS translates that scan code to
};

}  // namespace navhint
