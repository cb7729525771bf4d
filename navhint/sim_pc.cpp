// The simulated PC. Routines live at far addresses in a segment of their own;
// a vector is four bytes of the table at 0000:0000 like on the real machine,
// so a handler that chains through a saved vector reaches whatever routine
// was there before it.
#include "navhint/sim_pc.h"

#include <utility>

namespace navhint {
namespace {

// Plays the hardware and BIOS of a PC on one 1 MB byte array, so that interrupt code can run
// against it. Tick, PressKey and ReleaseKey go through RaiseInterrupt, which reads the handler's
// address from the vector table in memory and runs the matching entry of routines_. The BIOS
// handlers the constructor installs then update the BIOS data area, from which TakeKey takes its
// keys. Video mode, cursor and key ring live only in that memory, so a WriteByte there changes the
// machine's state at once.
constexpr std::uint16_t kRoutineSegment = 0xF100;
constexpr std::uint8_t kReleaseBit = 0x80;

bool IsShiftKey(std::uint8_t scan) {
  // Ctrl, left and right Shift, Alt, Caps Lock, Num Lock, Scroll Lock.
  return scan == 0x1D || scan == 0x2A || scan == 0x36 || scan == 0x38 || scan == 0x3A || scan == 0x45 ||
         scan == 0x46;
}

// An entry is two bytes, character then scan code. The end offset is already outside the ring, so
// reaching it wraps to the start.
std::uint16_t NextRingOffset(std::uint16_t offset) {
  offset = static_cast<std::uint16_t>(offset + 2);
  return offset >= bda::kKeyRingEnd ? bda::kKeyRingStart : offset;
}

}  // namespace

SimPc::SimPc() : memory_(0x100000, 0) {
  // Equal head and tail mean an empty ring.
  WriteWord(kBiosDataSegment, bda::kKeyHead, bda::kKeyRingStart);
  WriteWord(kBiosDataSegment, bda::kKeyTail, bda::kKeyRingStart);
  SetVideoMode(3);
  // Being the first two routines placed, the BIOS handlers get the addresses F100:0010 and
  // F100:0020.
  biosTimerRoutine = PlaceNamedRoutine("bios-timer", [this] { BiosTimer(); });
  biosKeyboardRoutine = PlaceNamedRoutine("bios-keyboard", [this] { BiosKeyboard(); });
  SetVector(0x08, biosTimerRoutine);
  SetVector(0x09, biosKeyboardRoutine);
}

std::uint8_t* SimPc::Linear(std::uint16_t segment, std::uint16_t offset) {
  // The mask keeps 20 address bits, so addresses past 1 MB wrap: FFFF:0010 gives 0x100000, which
  // becomes 0.
  const std::uint32_t linear = ((std::uint32_t{segment} << 4) + offset) & 0xFFFFF;
  return &memory_[linear];
}

std::uint8_t SimPc::ReadByte(std::uint16_t segment, std::uint16_t offset) { return *Linear(segment, offset); }

void SimPc::WriteByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  *Linear(segment, offset) = value;
}

FarAddress SimPc::GetVector(std::uint8_t number) {
  // The offset word comes first and the segment word two bytes later; vector 09h has them at 0x24
  // and 0x26.
  const auto at = static_cast<std::uint16_t>(number * 4);
  return MakeFar(ReadWord(0, static_cast<std::uint16_t>(at + 2)), ReadWord(0, at));
}

void SimPc::SetVector(std::uint8_t number, FarAddress handler) {
  const auto at = static_cast<std::uint16_t>(number * 4);
  WriteWord(0, at, OffsetOf(handler));
  WriteWord(0, static_cast<std::uint16_t>(at + 2), SegmentOf(handler));
}

void SimPc::KeepResident(std::uint8_t exitCode, std::uint16_t paragraphs) {
  residency = {true, exitCode, paragraphs};
}

FarAddress SimPc::PlaceRoutine(std::function<void()> routine) {
  routines_.push_back(std::move(routine));
  // The size is taken after the push, so the first routine gets offset 0x10 and offset 0 never
  // names one. CallInterruptRoutine undoes this with offset / 16 - 1.
  return MakeFar(kRoutineSegment, static_cast<std::uint16_t>(routines_.size() * 16));
}

FarAddress SimPc::PlaceNamedRoutine(std::string name, std::function<void()> routine) {
  return PlaceRoutine([this, name = std::move(name), routine = std::move(routine)] {
    // The name is recorded before the routine runs, so a handler that chains to an older one
    // appears ahead of it in the list.
    calls.push_back(name);
    routine();
  });
}

void SimPc::CallInterruptRoutine(FarAddress routine) {
  // PUSHF, CALL FAR; the routine's IRET pops the flags again.
  const bool savedFlag = interruptFlag;
  // An address that PlaceRoutine did not hand out, such as 0000:0000 from an unset vector, runs
  // nothing.
  if (SegmentOf(routine) == kRoutineSegment && OffsetOf(routine) % 16 == 0) {
    const std::size_t index = OffsetOf(routine) / 16;
    if (index >= 1 && index <= routines_.size()) routines_[index - 1]();
  }
  interruptFlag = savedFlag;
}

void SimPc::RaiseInterrupt(std::uint8_t number) {
  const bool savedFlag = interruptFlag;
  interruptFlag = false;
  CallInterruptRoutine(GetVector(number));
  // CallInterruptRoutine restores the flag it was entered with, which is the cleared one here, so
  // the caller's value has to be put back separately.
  interruptFlag = savedFlag;
}

std::uint8_t SimPc::ReadVideoMode() { return ReadByte(kBiosDataSegment, bda::kVideoMode); }

void SimPc::SetVideoMode(std::uint8_t mode) {
  WriteByte(kBiosDataSegment, bda::kVideoMode, mode);
  const bool text = mode <= 3 || mode == 7;
  const std::uint16_t columns = (mode <= 1) ? 40 : 80;
  WriteWord(kBiosDataSegment, bda::kColumns, columns);
  WriteByte(kBiosDataSegment, bda::kRowsMinusOne, 24);
  // Written directly rather than through SetCursor, so a mode change does not count in
  // cursorSettings.
  WriteWord(kBiosDataSegment, bda::kCursor, 0);
  // Setting a mode clears the screen: blanks in light grey in text modes.
  const std::uint16_t segment = mode == 7 ? kMonoTextSegment : kColourTextSegment;
  // Clears 32 KB, far more than the 4000 bytes of one 80x25 text page.
  for (std::uint16_t at = 0; at < 0x8000; at += 2) {
    WriteByte(segment, at, text ? 0x20 : 0);
    WriteByte(segment, static_cast<std::uint16_t>(at + 1), text ? 0x07 : 0);
  }
}

CursorPosition SimPc::ReadCursor() {
  ++cursorReads;
  return {ReadByte(kBiosDataSegment, bda::kCursor), ReadByte(kBiosDataSegment, bda::kCursor + 1)};
}

void SimPc::SetCursor(CursorPosition position) {
  ++cursorSettings;
  WriteByte(kBiosDataSegment, bda::kCursor, position.column);
  WriteByte(kBiosDataSegment, bda::kCursor + 1, position.row);
}

void SimPc::Tick() { RaiseInterrupt(0x08); }

void SimPc::PressKey(BiosKey key) {
  // Both fields must be set before the interrupt: BiosKeyboard decides by port60_ whether to store
  // a key, and stores pendingKey_.
  port60_ = key.scanCode;
  pendingKey_ = key;
  RaiseInterrupt(0x09);
}

void SimPc::ReleaseKey(std::uint8_t scanCode) {
  port60_ = static_cast<std::uint8_t>(scanCode | kReleaseBit);
  pendingKey_ = {};
  RaiseInterrupt(0x09);
}

bool SimPc::TakeKey(BiosKey& key) {
  const std::uint16_t head = ReadWord(kBiosDataSegment, bda::kKeyHead);
  // On an empty ring `key` is left as it was.
  if (head == ReadWord(kBiosDataSegment, bda::kKeyTail)) return false;
  key = {ReadByte(kBiosDataSegment, head), ReadByte(kBiosDataSegment, static_cast<std::uint16_t>(head + 1))};
  WriteWord(kBiosDataSegment, bda::kKeyHead, NextRingOffset(head));
  return true;
}

void SimPc::BiosTimer() {
  ++biosTicks;
  const std::uint16_t low = ReadWord(kBiosDataSegment, bda::kTicks);
  WriteWord(kBiosDataSegment, bda::kTicks, static_cast<std::uint16_t>(low + 1));
  // Carry into the high word: the low word has just gone from 0xFFFF to 0.
  if (low == 0xFFFF) {
    const std::uint16_t high = ReadWord(kBiosDataSegment, bda::kTicks + 2);
    WriteWord(kBiosDataSegment, bda::kTicks + 2, static_cast<std::uint16_t>(high + 1));
  }
}

void SimPc::BiosKeyboard() {
  if ((port60_ & kReleaseBit) != 0 || IsShiftKey(port60_)) return;
  const std::uint16_t tail = ReadWord(kBiosDataSegment, bda::kKeyTail);
  const std::uint16_t next = NextRingOffset(tail);
  // One entry stays unused, because filling it would make tail equal head, which means empty. A
  // ring of 16 entries thus holds 15 keys.
  if (next == ReadWord(kBiosDataSegment, bda::kKeyHead)) {
    ++keysRefused;  // the ring is full: the BIOS beeps and drops the key
    return;
  }
  WriteByte(kBiosDataSegment, tail, pendingKey_.charCode);
  WriteByte(kBiosDataSegment, static_cast<std::uint16_t>(tail + 1), pendingKey_.scanCode);
  // The tail moves only once both bytes are in place, so TakeKey never finds a half-written entry.
  WriteWord(kBiosDataSegment, bda::kKeyTail, next);
}

std::uint8_t SimPc::CharAt(int column, int row) {
  const int columns = ReadWord(kBiosDataSegment, bda::kColumns);
  const std::uint16_t segment = ReadVideoMode() == 7 ? kMonoTextSegment : kColourTextSegment;
  // A cell is two bytes, character then attribute. With 80 columns, column 5 of row 2 is at (160 +
  // 5) * 2 = 330 and its attribute at 331.
  return ReadByte(segment, static_cast<std::uint16_t>((row * columns + column) * 2));
}

std::uint8_t SimPc::AttrAt(int column, int row) {
  const int columns = ReadWord(kBiosDataSegment, bda::kColumns);
  const std::uint16_t segment = ReadVideoMode() == 7 ? kMonoTextSegment : kColourTextSegment;
  return ReadByte(segment, static_cast<std::uint16_t>((row * columns + column) * 2 + 1));
}

void SimPc::PutCell(int column, int row, std::uint8_t ch, std::uint8_t attr) {
  const int columns = ReadWord(kBiosDataSegment, bda::kColumns);
  const std::uint16_t segment = ReadVideoMode() == 7 ? kMonoTextSegment : kColourTextSegment;
  const auto at = static_cast<std::uint16_t>((row * columns + column) * 2);
  WriteByte(segment, at, ch);
  WriteByte(segment, static_cast<std::uint16_t>(at + 1), attr);
}

}  // namespace navhint
