// The SDL2 window front end: the text screen drawn with the 8x16 font as a
// VGA shows it, the graphics framebuffer at a whole scale, keys from text
// input and key events, the speaker as sound from the first tone on. It
// sleeps in SDL's event wait (on X11, on the connection itself) and redraws
// only what changed.
#include <poll.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>
#include <thread>

#include "pc/dynamic_library.h"
#include "pc/frontends.h"
#include "pc/graphics/font8x16.h"
#include "pc/graphics/pixel_snapshot.h"
#include "pc/messages.h"
#include "pc/sdl/sdl_library.h"
#include "pc/sound/speaker.h"
#include "pc/sound/stderr_capture.h"
#include "pc/window/window_keys.h"
#include "pc/window/window_render.h"

namespace pc {

namespace {

using window::FitContent;
using window::Rect;
using window::TextView;

// The window's base size: room for the 640x400 text screen and for the
// adapter's graphics screen.
void BaseSize(const std::string& adapter, int& w, int& h) {
  int gw = 640, gh = 480;
  if (adapter == "ega") gh = 350;
  if (adapter == "cga") gh = 200;
  if (adapter == "herc") gw = 720, gh = 348;
  w = std::max(window::kTextWidth, gw);
  h = std::max(window::kTextHeight, gh);
}

// SDL's drivers that draw into memory, never on a screen.
bool IsInvisibleDriver(const char* driver) {
  return ::strcasecmp(driver, "offscreen") == 0 || ::strcasecmp(driver, "dummy") == 0;
}

// True when SDL_VIDEODRIVER (a name or a list separated by commas) names `driver`.
bool DriverNamed(const char* driver) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked == nullptr) return false;
  const std::string list = asked;
  for (std::size_t at = 0; at <= list.size();) {
    std::size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    if (::strcasecmp(list.substr(at, end - at).c_str(), driver) == 0) return true;
    at = end + 1;
  }
  return false;
}

// What is missing when no window system answered.
std::string UnreachableDisplays() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string named;
  if (x != nullptr && *x != '\0') named = std::string("\"") + x + "\" (DISPLAY)";
  if (wayland != nullptr && *wayland != '\0') {
    named += (named.empty() ? "\"" : " and \"") + std::string(wayland) + "\" (WAYLAND_DISPLAY)";
  }
  if (named.empty()) return Tr("there is no display (DISPLAY and WAYLAND_DISPLAY are unset)");
  return Tr("no display answers: %s cannot be reached", {named});
}

class WindowFrontEnd final : public FrontEnd {
 public:
  explicit WindowFrontEnd(const Options& options)
      : options_(options), start_(std::chrono::steady_clock::now()) {}
  ~WindowFrontEnd() override { Close(); }

  [[nodiscard]] bool Open() {
    sdl_ = sdl::Load();
    if (sdl_ == nullptr) {
      std::fputs(Tr("%s: cannot open a window: %s\n", {options_.program, sdl::LoadError()}).c_str(), stderr);
      return false;
    }
    // SIGINT and SIGTERM keep their usual meaning instead of becoming a
    // window-close event that only a key wait would see.
    sdl_->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window surface goes straight to the window system, so a blink
    // sends only the cells that changed.
    sdl_->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL's probes of the window systems it cannot reach print to standard
    // error ("XDG_RUNTIME_DIR is invalid"); what they said goes with a failure.
    StderrCapture quiet;
    const bool videoStarted = sdl_->InitSubSystem(SDL_INIT_VIDEO) == 0;
    std::string probes = quiet.Text();
    if (!videoStarted) {
      Refuse(sdl_->GetError(), probes);
      return false;
    }
    videoOpen_ = true;
    // Where no display answers SDL falls back to a driver that draws into
    // memory: a window there is never seen, so it is taken only when asked
    // for by name.
    const char* driver = sdl_->GetCurrentVideoDriver();
    if (driver != nullptr && IsInvisibleDriver(driver) && !DriverNamed(driver)) {
      noDisplay_ = true;
      Refuse(UnreachableDisplays(), probes);
      Close();
      return false;
    }
    int baseW, baseH;
    BaseSize(options_.adapter, baseW, baseH);
    SDL_Rect usable{0, 0, baseW, baseH};
    const bool knowsRoom = sdl_->GetDisplayUsableBounds(0, &usable) == 0;
    int scale = knowsRoom ? window::LargestScale(baseW, baseH, usable.w, usable.h) : 1;
    window_ = sdl_->CreateWindow("Grafolin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, baseW * scale,
                                 baseH * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr || sdl_->GetWindowSurface(window_) == nullptr) {
      Refuse(sdl_->GetError(), "");
      Close();
      return false;
    }
    // The window manager's frame (known once the window is shown) must fit
    // too, or the bottom rows would fall off the screen.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (knowsRoom && scale > 1 && sdl_->GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
      const int framed = window::LargestScale(baseW, baseH, usable.w - left - right, usable.h - top - bottom);
      if (framed < scale) {
        scale = framed;
        sdl_->SetWindowSize(window_, baseW * scale, baseH * scale);
        sdl_->SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      }
    }
    sdl_->SetWindowMinimumSize(window_, 320, 200);
    // Only keys and window events wake the program up.
    for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                        SDL_FINGERMOTION, SDL_FINGERDOWN, SDL_FINGERUP, SDL_KEYUP}) {
      sdl_->EventState(type, SDL_IGNORE);
    }
    sdl_->StartTextInput();
    OpenX11Wait();
    return true;
  }

  const char* Name() const override { return "window"; }
  // After a failed Open: true where no window system answered.
  bool NoDisplay() const { return noDisplay_; }

  // Says why there is no window; with --verbose, what SDL's probes printed.
  void Refuse(const std::string& why, std::string probes) const {
    std::fputs(Tr("%s: cannot open a window: %s\n", {options_.program, why}).c_str(), stderr);
    while (!probes.empty() && probes.back() == '\n') probes.pop_back();
    if (options_.verbose && !probes.empty()) std::fprintf(stderr, "%s\n", probes.c_str());
  }

  void Present(const Machine& machine) override {
    if (window_ == nullptr) return;
    lastMachine_ = &machine;
    if (machine.graphicsShown) {
      PresentGraphics(machine.framebuffer);
    } else {
      PresentText(machine);
    }
  }

  void Pump(Machine& machine, int timeoutMs) override {
    const std::size_t before = machine.keys.size();
    const std::uint64_t deadline =
        timeoutMs < 0 ? UINT64_MAX : NowMicros() + static_cast<std::uint64_t>(timeoutMs) * 1000;
    // A wait that ended without an event (a blink flip) has just read the
    // window system's queue: it is not read again before the next wait.
    bool pending = true;
    for (;;) {
      if (pending) HandlePendingEvents();
      DeliverKeys(machine);
      if (quit_) pc::Exit(0);
      Present(machine);
      if (machine.keys.size() > before || timeoutMs == 0) return;
      const std::uint64_t now = NowMicros();
      if (now >= deadline) return;
      std::uint64_t wake = deadline;
      if (blinking_) wake = std::min(wake, NextBlinkFlip(now));
#if defined(SDL_VIDEO_DRIVER_X11)
      if (xFd_ >= 0) {
        // The surface update just waited for the X server's reply and may
        // have read events with it, which the connection no longer shows.
        if (eventsQueued_(display_, QueuedAfterReading) > 0) {
          HandlePendingEvents();
          continue;
        }
        pollfd connection{xFd_, POLLIN, 0};
        pending = ::poll(&connection, 1, wake == UINT64_MAX ? -1 : MillisUntil(now, wake)) != 0;
        continue;
      }
#endif
      SDL_Event event;
      int got;
      if (wake == UINT64_MAX) {
        got = sdl_->WaitEvent(&event);
      } else {
        got = sdl_->WaitEventTimeout(&event, MillisUntil(now, wake));
      }
      if (got != 0) Handle(event);
      pending = got != 0;
    }
  }

  std::uint64_t NowMicros() override {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_)
            .count());
  }

  // Exact to the microsecond's neighbourhood: the window stays alive in SDL's
  // event wait and the last millisecond is slept on the monotonic clock.
  // Keys typed meanwhile are kept for the next Pump.
  void SleepUntil(std::uint64_t micros) override {
    for (;;) {
      const std::uint64_t now = NowMicros();
      if (now >= micros) return;
      if (window_ == nullptr || micros - now < 2000) break;
      std::uint64_t wake = micros - 1000;
      if (blinking_) wake = std::min(wake, NextBlinkFlip(now));
      SDL_Event event;
      if (sdl_->WaitEventTimeout(&event, MillisUntil(now, wake)) != 0) Handle(event);
      HandlePendingEvents();
      if (quit_) pc::Exit(0);
      if (lastMachine_ != nullptr) Present(*lastMachine_);
    }
    std::this_thread::sleep_until(start_ + std::chrono::microseconds(micros));
  }

  TimeOfDay LocalTime() override { return HostLocalTime(); }

  // The sound device and its libraries are looked for at the first tone, on
  // the speaker's own thread; why it stays silent is said once known.
  void SpeakerOn(unsigned hz) override {
    if (!speaker_) speaker_ = std::make_unique<Speaker>(options_.verbose);
    speaker_->On(hz);
    SaySpeakerNote(speaker_->Note());
  }
  void SpeakerOff() override {
    if (!speaker_) return;
    speaker_->Off();
    SaySpeakerNote(speaker_->Note());
  }

  // A window cannot outlive its process, so the last screen goes with it.
  void Shutdown(const Machine&, bool) override { Close(); }

 private:
  static int MillisUntil(std::uint64_t now, std::uint64_t wake) {
    // Rounded up so that the wait ends after the point, never just before it.
    const std::uint64_t ms = wake > now ? (wake - now + 999) / 1000 : 0;
    return static_cast<int>(std::min<std::uint64_t>(ms, 1'000'000));
  }

  static std::uint64_t NextBlinkFlip(std::uint64_t now) {
    return (now / window::kBlinkHalfPeriodMicros + 1) * window::kBlinkHalfPeriodMicros;
  }

  // On X11 a wait for a key or the next blink flip sleeps on the display's
  // connection: SDL's event wait reads its queues twice over on every wake,
  // which made up a sixth of what a blink flip costs. Events are still read and
  // handled by SDL, once the connection has something.
  void OpenX11Wait() {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdl_->GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    // libX11 is already loaded with SDL's X11 driver: this only finds it.
    if (!x11_.Open({"libX11.so.6"}) || !x11_.Bind(eventsQueued_, "XEventsQueued")) return;
    display_ = info.info.x11.display;
    xFd_ = ConnectionNumber(display_);
    xWindow_ = info.info.x11.window;
    OpenX11Put();
#endif
  }

#if defined(SDL_VIDEO_DRIVER_X11)
  // SDL's update of the window surface waits for the X server's reply
  // (XSync), which woke the program a second time at every blink flip. The
  // few cells a flip or a key changes are sent with XPutImage from the same
  // surface and flushed, with no reply to wait for; a whole frame still goes
  // through SDL (shared memory where the server offers it).
  void OpenX11Put() {
    XWindowAttributes attributes;
    if (!x11_.Bind(createImage_, "XCreateImage") || !x11_.Bind(createGc_, "XCreateGC") ||
        !x11_.Bind(freeGc_, "XFreeGC") || !x11_.Bind(flush_, "XFlush") ||
        !x11_.Bind(getWindowAttributes_, "XGetWindowAttributes") || !x11_.Bind(putImage_, "XPutImage") ||
        getWindowAttributes_(display_, xWindow_, &attributes) == 0) {
      return;
    }
    visual_ = attributes.visual;
    depth_ = attributes.depth;
    gc_ = createGc_(display_, xWindow_, 0, nullptr);
  }

  // True when `rects` of the window surface went to the server this way:
  // those of a small part of it (larger ones are better sent through SDL's
  // shared memory).
  bool PutX11(SDL_Surface* surface, const std::vector<SDL_Rect>& rects) {
    if (gc_ == nullptr || surface->format->BytesPerPixel != 4 ||
        visual_->red_mask != surface->format->Rmask || visual_->green_mask != surface->format->Gmask ||
        visual_->blue_mask != surface->format->Bmask) {
      return false;
    }
    long long area = 0;
    for (const SDL_Rect& rect : rects) area += static_cast<long long>(rect.w) * rect.h;
    if (area * 8 > static_cast<long long>(surface->w) * surface->h) return false;
    XImage* image = createImage_(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                 static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
                                 static_cast<unsigned>(surface->h), 32, surface->pitch);
    if (image == nullptr) return false;
    image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
    for (const SDL_Rect& rect : rects) {
      putImage_(display_, xWindow_, gc_, image, rect.x, rect.y, rect.x, rect.y, static_cast<unsigned>(rect.w),
                static_cast<unsigned>(rect.h));
    }
    flush_(display_);
    image->data = nullptr;  // the surface's pixels stay SDL's
    image->f.destroy_image(image);
    return true;
  }
#endif

  bool PutRects(SDL_Surface* surface, const std::vector<SDL_Rect>& rects) {
#if defined(SDL_VIDEO_DRIVER_X11)
    return PutX11(surface, rects);
#else
    (void)surface;
    (void)rects;
    return false;
#endif
  }

  void SaySpeakerNote(const std::string& note) {
    if (note.empty() || speakerNoteSaid_) return;
    speakerNoteSaid_ = true;
    std::fprintf(stderr, "%s: %s\n", options_.program.c_str(), note.c_str());
  }

  void HandlePendingEvents() {
    SDL_Event event;
    while (sdl_->PollEvent(&event) != 0) Handle(event);
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_WINDOWEVENT: dirty_ = true; break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: dirty_ = true; break;
      case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        const std::uint16_t mod = event.key.keysym.mod;
        if (window::IsFullScreenToggle(key, mod)) {
          if (event.key.repeat == 0) ToggleFullScreen();
        } else if (auto pcKey = window::PcKeyOf(key, mod)) {
          pending_.push_back(pcKey->code);
          if (pcKey->code == 0) pending_.push_back(pcKey->scan);
        }
        break;
      }
      case SDL_TEXTINPUT:
        for (char byte : window::TypedBytes(event.text.text)) {
          pending_.push_back(static_cast<std::uint8_t>(byte));
        }
        break;
      default: break;
    }
  }

  void DeliverKeys(Machine& machine) {
    while (!pending_.empty()) {
      machine.PushKey(pending_.front());
      pending_.pop_front();
    }
  }

  void ToggleFullScreen() {
    const bool full = (sdl_->GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    sdl_->SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    dirty_ = true;
  }

  void PresentText(const Machine& machine) {
    TextView view = window::TextViewOf(machine);
    const auto& font = VgaFont8x16();
    blinking_ = window::TextBlinks(view, font);
    const bool visible = blinking_ ? window::BlinkVisible(NowMicros()) : true;
    const bool full = !shownText_ || NeedsFull(window::kTextWidth, window::kTextHeight);
    if (!full && view == lastView_ && visible == lastVisible_) return;
    // Only the cells that changed are drawn again (a blink, a typed key),
    // straight from the cells; the copy of the last framebuffer shown is let
    // go meanwhile.
    if (shownGraphics_) shownPixels_.Clear();
    std::vector<Rect> areas;
    if (full) {
      areas.push_back({0, 0, window::kTextWidth, window::kTextHeight});
    } else {
      areas = window::ChangedTextAreas(lastView_, lastVisible_, view, visible);
    }
    lastView_ = view;
    lastVisible_ = visible;
    shownText_ = Show(window::kTextWidth, window::kTextHeight, areas,
                      [&](Rect part, Rect fit, std::uint32_t* dst, int pitch) {
                        return window::ScaleTextInto(view, font, visible, part, fit, dst, pitch);
                      });
    shownGraphics_ = false;
  }

  void PresentGraphics(const Framebuffer& framebuffer) {
    blinking_ = false;
    const int w = std::max(framebuffer.width, 1);
    const int h = std::max(framebuffer.height, 1);
    const bool full = !shownGraphics_ || NeedsFull(w, h) || framebuffer.maxColor != shownMaxColor_;
    if (!full && shownPixels_.Matches(framebuffer)) return;
    // Only the rectangle where the framebuffer changed is scaled and sent,
    // straight from the framebuffer.
    Rect area{0, 0, w, h};
    if (!full) shownPixels_.ChangedArea(framebuffer, area.x, area.y, area.w, area.h);
    shownPixels_.Take(framebuffer);
    shownMaxColor_ = framebuffer.maxColor;
    shownGraphics_ = Show(w, h, {&area, 1}, [&](Rect part, Rect fit, std::uint32_t* dst, int pitch) {
      return window::ScaleFramebufferInto(framebuffer, part, fit, dst, pitch);
    });
    shownText_ = false;
  }

  // True when the next frame must cover the whole window: after an exposure
  // or a change of the window's or the frame's size.
  bool NeedsFull(int w, int h) {
    SDL_Surface* surface = sdl_->GetWindowSurface(window_);
    return dirty_ || surface == nullptr || w != frameW_ || h != frameH_ || surface != surface_ ||
           surface->w != surfaceW_ || surface->h != surfaceH_;
  }

  // Puts the given areas of a w x h frame on the window, scaled and
  // letterboxed by `scale(area, fit, pixels, pitch)`; all of the window when
  // NeedsFull. False when there is no surface to draw on (the next frame is
  // then drawn whole).
  template <typename Scale>
  bool Show(int w, int h, std::span<const Rect> areas, Scale scale) {
    SDL_Surface* surface = sdl_->GetWindowSurface(window_);
    if (surface == nullptr) {
      dirty_ = true;
      return false;
    }
    const bool full = NeedsFull(w, h);
    const Rect whole{0, 0, w, h};
    if (full) areas = {&whole, 1};
    // Our pixels are 0x00RRGGBB; a window of another format gets them through
    // a shadow surface that SDL converts from.
    const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                        surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    SDL_Surface* target = surface;
    if (!direct) {
      if (shadow_ == nullptr || shadow_->w != surface->w || shadow_->h != surface->h) {
        if (shadow_ != nullptr) sdl_->FreeSurface(shadow_);
        shadow_ = sdl_->CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
        if (shadow_ == nullptr) {
          dirty_ = true;
          return false;
        }
      }
      target = shadow_;
    }
    const Rect fit = FitContent(w, h, surface->w, surface->h);
    std::vector<SDL_Rect> rects;
    if (SDL_MUSTLOCK(target)) sdl_->LockSurface(target);
    if (full) sdl_->FillRect(target, nullptr, sdl_->MapRGB(target->format, 0, 0, 0));
    for (const Rect& area : areas) {
      if (area.w <= 0 || area.h <= 0) continue;
      const Rect out = scale(area, fit, static_cast<std::uint32_t*>(target->pixels), target->pitch / 4);
      if (out.w > 0 && out.h > 0) rects.push_back({out.x, out.y, out.w, out.h});
    }
    if (SDL_MUSTLOCK(target)) sdl_->UnlockSurface(target);
    if (full) rects.assign(1, SDL_Rect{0, 0, surface->w, surface->h});
    if (!direct) {
      for (SDL_Rect& rect : rects) sdl_->UpperBlit(shadow_, &rect, surface, &rect);
    }
    if (full) {
      sdl_->UpdateWindowSurface(window_);
    } else if (!rects.empty() && !PutRects(surface, rects)) {
      sdl_->UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }
    frameW_ = w;
    frameH_ = h;
    surface_ = surface;
    surfaceW_ = surface->w;
    surfaceH_ = surface->h;
    dirty_ = false;
    return true;
  }

  void Close() {
    // Never waits long on a device that does not let go.
    if (speaker_) SaySpeakerNote(speaker_->Stop());
    speaker_.reset();
    if (shadow_ != nullptr) sdl_->FreeSurface(shadow_);
#if defined(SDL_VIDEO_DRIVER_X11)
    if (gc_ != nullptr) freeGc_(display_, gc_);
    gc_ = nullptr;
    xFd_ = -1;
#endif
    if (window_ != nullptr) sdl_->DestroyWindow(window_);
    shadow_ = nullptr;
    surface_ = nullptr;
    window_ = nullptr;
    lastMachine_ = nullptr;
    if (videoOpen_) sdl_->QuitSubSystem(SDL_INIT_VIDEO);
    videoOpen_ = false;
  }

  Options options_;
  const sdl::Functions* sdl_ = nullptr;
  std::chrono::steady_clock::time_point start_;
  bool videoOpen_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Surface* shadow_ = nullptr;  // for windows not in 32-bit RGB
  std::unique_ptr<Speaker> speaker_;
  bool speakerNoteSaid_ = false;
  PixelSnapshot shownPixels_;  // the framebuffer shown
  int shownMaxColor_ = 15;
  int frameW_ = 0, frameH_ = 0;     // the size of the frame on the window
  SDL_Surface* surface_ = nullptr;  // the window surface it was drawn on
  int surfaceW_ = 0, surfaceH_ = 0;
  std::deque<std::uint8_t> pending_;  // keys that came in outside Pump
  const Machine* lastMachine_ = nullptr;

  // What the window shows now, so an unchanged state is not drawn again.
  bool dirty_ = true;  // the window needs drawing whatever the state
  bool shownText_ = false;
  bool shownGraphics_ = false;
  TextView lastView_;
  bool lastVisible_ = true;
  bool blinking_ = false;
  bool quit_ = false;
  bool noDisplay_ = false;
#if defined(SDL_VIDEO_DRIVER_X11)
  DynamicLibrary x11_;
  int (*eventsQueued_)(Display*, int) = nullptr;
  Display* display_ = nullptr;
  int xFd_ = -1;  // the display's connection, when the wait sleeps on it
  Window xWindow_ = 0;
  decltype(&::XCreateImage) createImage_ = nullptr;
  decltype(&::XCreateGC) createGc_ = nullptr;
  decltype(&::XFreeGC) freeGc_ = nullptr;
  decltype(&::XFlush) flush_ = nullptr;
  decltype(&::XGetWindowAttributes) getWindowAttributes_ = nullptr;
  decltype(&::XPutImage) putImage_ = nullptr;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  GC gc_ = nullptr;  // set when the changed cells go straight to the server
#endif
};

}  // namespace

std::unique_ptr<FrontEnd> MakeWindowFrontEnd(const Options& options, bool* noDisplay) {
  auto frontEnd = std::make_unique<WindowFrontEnd>(options);
  if (!frontEnd->Open()) {
    if (noDisplay != nullptr) *noDisplay = frontEnd->NoDisplay();
    return nullptr;
  }
  return frontEnd;
}

}  // namespace pc
