// The PC the banner runs on under Linux: a simulated PC whose text display
// memory is an overlay over a libvterm model of what the programs in the
// pseudo-terminal drew. A cell the banner writes wins over the model's cell
// until the programs write that cell again. The BIOS cursor follows the
// programs' cursor; what is shown is the BIOS cursor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "navhint/host/mode_mirror.h"
#include "navhint/host/sequence_guard.h"
#include "navhint/host/terminal_writer.h"
#include "navhint/sim_pc.h"

struct VTerm;
struct VTermScreen;

namespace navhint {

class HostScreen : public SimPc {
 public:
  // `truecolor`: overlay colours as RGB (else the 16 standard colours).
  HostScreen(int columns, int rows, bool truecolor);
  ~HostScreen() override;
  HostScreen(const HostScreen&) = delete;
  HostScreen& operator=(const HostScreen&) = delete;

  // Output of the programs, into the model.
  void Feed(const char* bytes, std::size_t length);
  // The same through `scanner`, which follows the terminal modes. Plain
  // text lines (no escape sequences or controls but CR, LF and tab) that
  // scroll off whole before the output ends are left out: the model ends
  // exactly as it would have, much faster when a program floods the screen.
  void FeedOutput(const char* bytes, std::size_t length, ModeMirror& scanner);
  // Replies of the model to the programs' queries (cursor position, device
  // attributes), to be written back to them.
  std::string TakeReplies();
  // Sizes are clamped to what the model can hold safely: at least two
  // columns (libvterm faults on a wide character in one) and at most
  // kMaxColumns x kMaxRows.
  void Resize(int columns, int rows);
  static constexpr int kMinColumns = 2;
  static constexpr int kMaxColumns = 1024;
  static constexpr int kMaxRows = 512;
  static int ClampColumns(int columns);
  static int ClampRows(int rows);
  // The programs wrote over a cell of the banner's, or the screen was
  // resized, since the last call: a tick of an active banner would draw
  // something again. Ticks at other times change nothing that is shown.
  bool TakeBannerCovered() {
    const bool covered = bannerCovered_;
    bannerCovered_ = false;
    return covered;
  }
  // A key typed: a keyboard interrupt stores it (and runs the handlers on
  // vector 09h); then the programs, which read their keys from the
  // pseudo-terminal, take it out of the ring, so the ring never fills.
  void TypeKey(BiosKey key);

  // Brings the terminal to the screen: changed rows, then the cursor.
  // `out` gets nothing when nothing changed since the last call.
  void Render(TerminalWriter& writer, std::string& out);
  // Every row is drawn again at the next Render (the terminal was cleared).
  void RedrawAll();
  bool NeedsRender() const { return anyDirty_ || CursorToShow() != lastCursor_; }
  bool bellRung = false;
  std::size_t bytesLeftOut = 0;  // plain text FeedOutput found scrolling off

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // The cell shown at (column, row): the overlay's where it is set.
  TermCell CellAt(int column, int row) const;
  bool OverlayAt(int column, int row) const;

  void WriteByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) override;

 private:
  struct Callbacks;  // libvterm's, in the source file
  friend struct Callbacks;

  void WriteModel(const char* bytes, std::size_t length);
  void Damage(int startRow, int endRow, int startColumn, int endColumn);
  void SyncBiosGeometry();
  TermCursor CursorToShow() const;
  TermCell ModelCell(int column, int row) const;
  std::uint8_t Peek(std::uint32_t linear) const { return memory_[linear & 0xFFFFF]; }

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int columns_ = 0;
  int rows_ = 0;
  bool truecolor_ = false;
  std::vector<std::uint8_t> overlay_;     // per cell: the banner's write wins
  std::vector<std::uint8_t> rowOverlay_;  // per row: some cell has the overlay
  std::vector<std::uint8_t> dirty_;       // per row
  bool anyDirty_ = true;
  bool bannerCovered_ = true;
  bool heldC2_ = false;  // output ended with a 0xC2 byte: it waits for the next
  SequenceGuard guard_;
  int modelColumn_ = 0;
  int modelRow_ = 0;
  bool cursorVisible_ = true;
  TermCursor lastCursor_{-1, -1, false};
  std::string replies_;
  std::vector<TermCell> rowCells_;
};

}  // namespace navhint
