// The web front end: the machine shown on the page's canvas (the window's
// 8x16 font, palette and blink), keys from the page's keyboard events, the
// speaker through WebAudio, and every wait a real pause of the program
// (asyncify), so the page is idle while the learner thinks. The page's side
// is pc/web/library.js and pc/web/page*.js.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "pc/frontends.h"
#include "pc/graphics/font8x16.h"
#include "pc/headless/script.h"
#include "pc/web/web_screen.h"
#include "pc/window/window_render.h"

// The page's side (library.js). Waits, storing the learner's files and
// preparing the folders pause the program until they end.
extern "C" {
double grafolin_web_now();
void grafolin_web_sleep(double ms);
void grafolin_web_wait(int timeoutMs);
int grafolin_web_next_input();
int grafolin_web_take_script(char* buffer, int size);
void grafolin_web_frame(int layer, const std::uint8_t* rgba, int width, int height, int x, int y, int w,
                        int h);
void grafolin_web_blink(int on);
void grafolin_web_cursor(int x, int y, int w, int h, int rgb);
void grafolin_web_text(const char* utf8);
void grafolin_web_graphic_text(const char* moving, const char* still);
void grafolin_web_speaker(int hz, double stampMicros);
void grafolin_web_shutdown();
int grafolin_web_store();
int grafolin_web_folders(const char* learner, int report);
int grafolin_web_course();
}

namespace pc {
namespace {

using window::Rect;

// An input of the page: a typed character (its Unicode code point) or a PC
// key (kPcKey + code * 256 + scan code); -1 when none is waiting.
constexpr int kPcKey = 0x1000000;
// What the page's store of the learner's files answers (library.js).
constexpr int kStored = 0;
constexpr int kStorageFull = 1;
// The page refused the folders asked for (a course it does not hold) and
// said why.
constexpr int kFoldersRefused = 64;
// As the machine's join of back-to-back delays (pc/machine.cpp).
constexpr std::uint64_t kDelayJoinMicros = 5000;

class WebFrontEnd final : public FrontEnd {
 public:
  explicit WebFrontEnd(const Options& options) : options_(options), start_(grafolin_web_now()) {}

  const char* Name() const override { return "web"; }

  void Present(const Machine& machine) override {
    const double began = grafolin_web_now();
    if (machine.graphicsShown) {
      PresentGraphics(machine.framebuffer);
    } else {
      PresentText(machine);
    }
    drawingMs_ += grafolin_web_now() - began;
  }

  void Pump(Machine& machine, int timeoutMs) override {
    TakeScript();
    const std::size_t before = machine.keys.size();
    Deliver(machine);
    if (machine.keys.size() > before || timeoutMs == 0) return;
    // A key script typed through the page goes on at each wait for a key,
    // each event once it is due: the page's clock cannot jump ahead as the
    // headless one does, so it waits instead (keys typed meanwhile come first).
    if (script_.Pending() > 0 && timeoutMs < 0) {
      const std::uint64_t due = *script_.NextDue();
      if (due > NowMicros()) grafolin_web_wait(static_cast<int>((due - NowMicros() + 999) / 1000));
      Deliver(machine);
      if (machine.keys.size() == before && NowMicros() >= due) script_.DeliverNext(machine, NowMicros());
      const std::uint64_t now = NowMicros();
      clock_.WaitEnded(now, now);
      return;
    }
    grafolin_web_wait(timeoutMs);
    // After a wait for input the program's clock is the real one again.
    const std::uint64_t now = NowMicros();
    clock_.WaitEnded(now, now);
    Deliver(machine);
  }

  std::uint64_t NowMicros() override {
    const double ms = grafolin_web_now() - start_;
    return ms > 0 ? static_cast<std::uint64_t>(ms * 1000.0) : 0;
  }

  // The browser's timers are late rather than early; a timer that fires
  // early is waited for again.
  void SleepUntil(std::uint64_t micros) override {
    // A wait that the machine chains to the last one (a back-to-back Delay)
    // counts from that one's end, drawing in between included.
    const std::uint64_t start = NowMicros();
    const bool chained = waitEnd_ != 0 && start >= waitEnd_ && start - waitEnd_ < kDelayJoinMicros;
    const double drawing = chained ? waitEndDrawingMs_ : drawingMs_;
    for (;;) {
      const std::uint64_t now = NowMicros();
      if (now >= micros) {
        clock_.WaitEnded(micros, now);
        waitEnd_ = micros;
        waitEndDrawingMs_ = drawing;
        waitEndStamp_ = micros - std::min(micros, static_cast<std::uint64_t>(drawing * 1000.0));
        return;
      }
      grafolin_web_sleep(static_cast<double>(micros - now) / 1000.0);
    }
  }

  TimeOfDay LocalTime() override { return HostLocalTime(); }

  void SpeakerOn(unsigned hz) override { Speaker(static_cast<int>(hz)); }
  void SpeakerOff() override { Speaker(0); }

  // A save or a grade is in the browser's storage before the tutor goes on,
  // as it is on disk natively: a closed tab or a reload right after it
  // loses nothing. A store that failed (a full quota, storage the browser
  // refuses) is a failed write, which the tutor reports.
  SaveFault FilesWritten() override {
    switch (grafolin_web_store()) {
      case kStored: return SaveFault::kNone;
      case kStorageFull: return SaveFault::kDiskFull;
      default: return SaveFault::kWriteError;
    }
  }

  // The goodbye stays on the canvas; the page adds its link to start again.
  void Shutdown(const Machine& machine, bool keepScreen) override {
    if (shutDown_) return;
    shutDown_ = true;
    if (keepScreen) Present(machine);
    Speaker(0);
    grafolin_web_shutdown();
  }

 private:
  // The speaker's clock leaves out the time spent drawing and sounding,
  // which a PC never took: a tone started before a Delay lasts the Delay,
  // not the Delay and the drawing of the screen before it.
  void Speaker(int hz) {
    const double began = grafolin_web_now();
    const auto spent = static_cast<std::uint64_t>(drawingMs_ * 1000.0);
    const std::uint64_t now = NowMicros();
    // The machine continues a Delay that starts this soon after the last wait
    // ended from that end (machine.cpp), so the change belongs there.
    const bool joined = waitEnd_ != 0 && now >= waitEnd_ && now - waitEnd_ < kDelayJoinMicros;
    const std::uint64_t stamp =
        joined ? clock_.StampAt(waitEndStamp_) : clock_.Stamp(now > spent ? now - spent : 0);
    grafolin_web_speaker(hz, static_cast<double>(stamp));
    drawingMs_ += grafolin_web_now() - began;
  }

  void Deliver(Machine& machine) {
    for (int input = grafolin_web_next_input(); input >= 0; input = grafolin_web_next_input()) {
      if (input >= kPcKey) {
        const int code = (input - kPcKey) >> 8;
        machine.PushKey(static_cast<std::uint8_t>(code));
        if (code == 0) machine.PushKey(static_cast<std::uint8_t>(input & 0xFF));
        continue;
      }
      // Typed text: a character the code page lacks types nothing.
      const int byte = Cp437Of(static_cast<char32_t>(input));
      if (byte > 0) machine.PushKey(static_cast<std::uint8_t>(byte));
    }
  }

  void TakeScript() {
    const int size = grafolin_web_take_script(nullptr, 0);
    if (size <= 0) return;
    std::string text(static_cast<std::size_t>(size) + 1, '\0');  // room for the page's NUL
    grafolin_web_take_script(text.data(), size + 1);
    text.resize(static_cast<std::size_t>(size));
    std::string error;
    if (!script_.AddText(text, &error)) {
      EM_ASM({ console.error("grafolin: key script: " + UTF8ToString($0)); }, error.c_str());
    }
  }

  void PresentText(const Machine& machine) {
    const window::TextView view = window::TextViewOf(machine);
    if (shownText_ && view == lastView_) return;
    const auto& font = VgaFont8x16();
    const int w = window::kTextWidth, h = window::kTextHeight;
    // The cells without the cursor: the page blinks the cursor as a small
    // element of its own, so a blink repaints a few pixels, not the screen.
    window::TextView cells = view;
    cells.cursorStart = 0x20;
    // Drawn in colour numbers, then put in their colours.
    const Rect whole{0, 0, w, h};
    colours_.resize(static_cast<std::size_t>(w) * h);
    shown_.resize(colours_.size());
    window::DrawTextScreen(cells, font, true, colours_);
    window::ScaleInto(colours_, w, h, whole, whole, shown_.data(), w);
    Show(0, shown_, w, h, !shownText_);
    const bool blinks = window::TextBlinks(cells, font);
    if (blinks) {
      // The other half of the blink period, shown over the canvas by the page.
      hidden_.resize(shown_.size());
      window::DrawTextScreen(cells, font, false, colours_);
      window::ScaleInto(colours_, w, h, whole, whole, hidden_.data(), w);
      Show(1, hidden_, w, h, true);
    }
    grafolin_web_blink(blinks ? 1 : 0);
    ShowCursor(view);
    if (!shownText_ || view.cells != lastView_.cells) {
      grafolin_web_text(web::ScreenText(view.cells).c_str());
    }
    lastView_ = view;
    shownText_ = true;
  }

  // The cursor's lines in the colour of its cell, as the window draws it.
  void ShowCursor(const window::TextView& view) {
    const window::CursorLines lines = window::CursorLinesOf(view.cursorStart, view.cursorEnd);
    const bool onScreen = view.cursorColumn >= 1 && view.cursorColumn <= kColumns && view.cursorRow >= 1 &&
                          view.cursorRow <= kRows;
    if (!lines.Visible() || !onScreen) {
      grafolin_web_cursor(0, 0, 0, -1, 0);
      return;
    }
    const std::size_t at =
        static_cast<std::size_t>((view.cursorRow - 1) * kColumns + view.cursorColumn - 1) * 2;
    const std::uint32_t colour = kVgaPalette[view.cells[at + 1] & 0x0F];
    grafolin_web_cursor((view.cursorColumn - 1) * window::kCellWidth,
                        (view.cursorRow - 1) * window::kCellHeight + lines.first, window::kCellWidth,
                        lines.last - lines.first + 1, static_cast<int>(colour));
  }

  void PresentGraphics(const Framebuffer& framebuffer) {
    if (!shownText_ && shownGraphics_ && framebuffer.width == lastFrame_.width &&
        framebuffer.height == lastFrame_.height && framebuffer.maxColor == lastFrame_.maxColor &&
        framebuffer.pixels == lastFrame_.pixels) {
      return;
    }
    const int w = std::max(framebuffer.width, 1);
    const int h = std::max(framebuffer.height, 1);
    graphics_.assign(static_cast<std::size_t>(w) * h, 0);
    window::ScaleFramebufferInto(framebuffer, {0, 0, w, h}, {0, 0, w, h}, graphics_.data(), w);
    const bool whole = !shownGraphics_ || shownText_ || w != lastFrame_.width || h != lastFrame_.height;
    Show(0, graphics_, w, h, whole);
    const bool entered = !shownGraphics_ || shownText_;
    if (entered) {
      grafolin_web_blink(0);
      grafolin_web_cursor(0, 0, 0, -1, 0);
    }
    // The page is told the screen's text only when it changed.
    web::GraphicText text = web::GraphicScreenText(framebuffer);
    if (entered || text != lastGraphicText_) {
      grafolin_web_graphic_text(text.moving.c_str(), text.still.c_str());
      lastGraphicText_ = std::move(text);
    }
    lastFrame_ = framebuffer;
    shownGraphics_ = true;
    shownText_ = false;
  }

  // Puts a frame on a layer of the page: all of it, or the area that
  // differs from what the layer shows.
  void Show(int layer, const std::vector<std::uint32_t>& frame, int w, int h, bool whole) {
    std::vector<std::uint32_t>& onPage = pageFrames_[layer];
    Rect area{0, 0, w, h};
    if (!whole && onPage.size() == frame.size()) area = window::ChangedArea(onPage, frame, w, h);
    onPage = frame;
    if (area.w == 0) return;
    rgba_.resize(frame.size() * 4);
    web::RgbaOf(frame, rgba_);
    grafolin_web_frame(layer, rgba_.data(), w, h, area.x, area.y, area.w, area.h);
  }

  Options options_;
  double start_;
  double drawingMs_ = 0;            // time spent drawing and sounding since the start
  std::uint64_t waitEnd_ = 0;       // where the last timed wait ended
  std::uint64_t waitEndStamp_ = 0;  // that point on the speaker's clock
  double waitEndDrawingMs_ = 0;     // the drawing time left out of it
  web::SpeakerClock clock_;
  headless::KeyScript script_;
  bool shutDown_ = false;

  bool shownText_ = false;
  bool shownGraphics_ = false;
  window::TextView lastView_;
  Framebuffer lastFrame_;
  web::GraphicText lastGraphicText_;
  std::vector<std::uint8_t> colours_;  // the text screen in colour numbers
  std::vector<std::uint32_t> shown_, hidden_, graphics_;
  std::vector<std::uint32_t> pageFrames_[2];
  std::vector<std::uint8_t> rgba_;
};

}  // namespace

RunFolders PrepareWebFolders(CourseOptions& course) {
  if (grafolin_web_folders(course.report ? "" : course.learner.c_str(), course.report ? 1 : 0) ==
      kFoldersRefused) {
    std::exit(kFoldersRefused);
  }
  // The page chose the course (its address, or the class's on the server):
  // the tutor keeps its reviews as that course's.
  course.course = grafolin_web_course();
  // The working folder is the page's current one.
  return RunFolders{"", "/learners"};
}

std::unique_ptr<FrontEnd> MakeWebFrontEnd(const Options& options) {
  // Emscripten reports a umask of 0777, so a saved file (ReplaceFile gives it
  // the mode the umask leaves) would be made unreadable: the usual one instead.
  ::umask(022);
  return std::make_unique<WebFrontEnd>(options);
}

}  // namespace pc
