// TestMachine: a fresh machine on the headless front end for in-process tests,
// fed by the same script engine as a headless run.
#include <stdexcept>

#include "pc/headless/headless.h"
#include "pc/testing.h"

namespace pc::testing {

// Joins a machine to a headless front end and passes a test's requests on to it. The key methods
// all append to one script queue, and nothing reaches the program until it waits or polls and the
// front end pumps. Afterwards the screen is read from the machine's shown text, while tones, time
// and key waits come from the front end.
struct TestMachine::Impl {
  headless::HeadlessFrontEnd* frontEnd = nullptr;  // owned by the machine
};

TestMachine::TestMachine(std::string adapter, std::string workDir) : impl_(std::make_unique<Impl>()) {
  Options options;
  options.program = "test";
  options.adapter = adapter;
  // With kThrow, a key wait on an exhausted script throws ScriptEnded rather than ending the test
  // process.
  auto frontEnd =
      std::make_unique<headless::HeadlessFrontEnd>(options, headless::HeadlessFrontEnd::ScriptEnd::kThrow);
  // The pointer must be taken before the move below, which leaves the local unique_ptr empty.
  impl_->frontEnd = frontEnd.get();
  machine_.SetFrontEnd(std::move(frontEnd));
  machine_.adapter = std::move(adapter);
  machine_.workDir = std::move(workDir);
  machine_.MakeCurrent();
}

TestMachine::~TestMachine() = default;

void TestMachine::Keys(std::string_view cp437Bytes, unsigned afterMs) {
  impl_->frontEnd->Script().Add(headless::ScriptEvent{std::string(cp437Bytes), afterMs});
}

// The conversion is checked before queuing, so text that cannot be converted throws and adds no
// event.
void TestMachine::Text(std::string_view utf8, unsigned afterMs) {
  bool ok = true;
  std::string bytes = Cp437FromUtf8(utf8, &ok);
  if (!ok) throw std::invalid_argument("TestMachine::Text: not code page 437: " + std::string(utf8));
  Keys(bytes, afterMs);
}

// An extended key is a zero byte and then the scan code, queued as one event so that the pair
// arrives together.
void TestMachine::Extended(std::uint8_t scanCode, unsigned afterMs) {
  std::string bytes(1, '\0');
  bytes += static_cast<char>(scanCode);
  Keys(bytes, afterMs);
}

void TestMachine::Script(std::string_view scriptText) {
  std::string error;
  if (!impl_->frontEnd->Script().AddText(scriptText, &error)) {
    throw std::invalid_argument("TestMachine::Script: " + error);
  }
}

std::size_t TestMachine::PendingEvents() const { return impl_->frontEnd->Script().Pending(); }

void TestMachine::SetTimeOfDay(TimeOfDay t) { impl_->frontEnd->SetTimeOfDay(t); }

const std::vector<ToneRecord>& TestMachine::Tones() const { return impl_->frontEnd->Tones(); }

std::uint64_t TestMachine::NowMs() const { return impl_->frontEnd->NowMicros() / 1000; }

std::string TestMachine::TextRow(int row) const {
  if (row < 1 || row > kRows) return {};
  const auto& mem = machine_.ShownText();
  std::string bytes;
  // Each cell is two bytes, character then attribute, so the doubled index picks the characters.
  for (int c = 0; c < kColumns; ++c) bytes += static_cast<char>(mem[((row - 1) * kColumns + c) * 2]);
  return Utf8FromCp437(bytes);
}

std::uint8_t TestMachine::Char(int column, int row) const {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return 0;
  // Columns and rows count from 1. With 80 columns, column 3 of row 2 is cell 82, its character at
  // byte 164 and its attribute at 165.
  return machine_.ShownText()[((row - 1) * kColumns + (column - 1)) * 2];
}

std::uint8_t TestMachine::Attr(int column, int row) const {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return 0;
  return machine_.ShownText()[((row - 1) * kColumns + (column - 1)) * 2 + 1];
}

int TestMachine::KeyWaits() const { return impl_->frontEnd->KeyWaits(); }

void TestMachine::ThrowOnExit(bool on) { machine_.throwOnExit = on; }

void TestMachine::OnKeyWait(std::function<void(const Machine&)> hook) {
  impl_->frontEnd->SetKeyWaitHook(std::move(hook));
}

void TestMachine::FeedKeys(std::function<void(TestMachine&)> feeder) {
  // An empty function is passed on as null, because a lambda wrapped round it would look set and
  // throw when called.
  if (!feeder) {
    impl_->frontEnd->SetFeeder(nullptr);
    return;
  }
  // The lambda keeps this object's address, so the object must stay in place while the feeder is
  // set.
  impl_->frontEnd->SetFeeder([this, feeder = std::move(feeder)] { feeder(*this); });
}

// A keyMs of 0 turns off the whole watchdog, the grace limit included. Each call also restarts
// both clocks from the current virtual time.
void TestMachine::LimitKeyTime(unsigned keyMs, unsigned graceMs) {
  impl_->frontEnd->SetWatchdog(static_cast<std::uint64_t>(keyMs) * 1000,
                               static_cast<std::uint64_t>(graceMs) * 1000);
}

}  // namespace pc::testing
