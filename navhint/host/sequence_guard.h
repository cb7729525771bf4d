// Output on its way into libvterm 0.1.4, with the sequences that fault it
// made harmless: a CSI sequence keeps its first 16 arguments (a 17th
// overruns the library's array), a repeat (CSI Ps b) of a character other
// than ASCII is written out as the characters it stands for, at most to the
// end of the row (the library's own repeat of a wide character near the
// right margin writes past the row), and only a request for a setting the
// library knows (DECRQSS, DCS $ q Pt ST) reaches it; any other is answered
// here (the library's own answer passes an int where its format wants a
// string). The guard follows sequences and control strings across calls,
// as the library's parser reads them in UTF-8 mode.
//
// The library acts on a DCS with the parts of it that controls cut off
// and the part that came in the write that ends it: a request it answers
// goes to it whole in one write, and any other DCS is cancelled (CAN) in
// place of its terminator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace navhint {

class SequenceGuard {
 public:
  // Where the guarded output goes.
  class Model {
   public:
    virtual void Write(const char* bytes, std::size_t length) = 0;
    // The cells the cursor has up to the end of its row, once what was
    // written so far is written.
    virtual int Room() = 0;
    // An answer to the programs, in order with the model's own.
    virtual void Reply(std::string_view bytes) = 0;

   protected:
    ~Model() = default;
  };

  // Passes `bytes` on to `model`, in pieces.
  void Filter(const char* bytes, std::size_t length, Model& model);

  // The sequence being read ends here, as a CAN written to the library
  // ends it; what a DCS held back is dropped.
  void Cancel();

  // True when the library reads the next byte as text (outside any
  // sequence or control string).
  [[nodiscard]] bool InGround() const { return state_ == State::Ground; }

  static constexpr int kMaxCsiArguments = 16;

 private:
  enum class State { Ground, Escape, Csi, DcsCommand, String, StringEscape };
  void NoteGraphic(const char* from, const char* to);
  void Repeat(int times, Model& model);
  void NoteDcsByte(unsigned char c);
  void StopHolding(Model& model);
  [[nodiscard]] bool KnownStatusRequest() const;

  State state_ = State::Ground;
  enum class CsiPart { Leader, Arguments, Intermediates };
  CsiPart csiPart_ = CsiPart::Leader;
  int separators_ = 0;
  int count_ = 0;               // the first argument, while it is all digits
  bool plainArguments_ = true;  // no private marker, no intermediate byte
  // The DCS being read: its command (up to its final byte) and, for a
  // status request, its text, both kept only as long as they could be one
  // the library answers; and its bytes from the "P" on, held back while
  // it could be one.
  bool dcs_ = false;
  std::string dcsCommand_;
  std::string dcsText_;
  bool statusRequest_ = false;
  bool oddStatusRequest_ = false;  // longer than any known, or holding controls
  bool holding_ = false;
  std::string held_;
  // The character printed last, as libvterm would repeat it: 0 before any
  // (the model's own priming blank), kUnknown when it cannot be told.
  static constexpr char32_t kUnknown = 0xFFFFFFFF;
  char32_t lastGraphic_ = 0;
  std::string expansion_;
};

}  // namespace navhint
