// The PC speaker as real sound: a square wave through ALSA's default device,
// or SDL2 audio (its audio subsystem alone) where that cannot be opened; the
// library is loaded at the first tone, in the terminal as in the window.
#pragma once

#include <memory>
#include <string>

namespace pc {

class SpeakerDevice {
 public:
  virtual ~SpeakerDevice() = default;
  // Starts (or retunes) the square wave; the phase runs on, so consecutive
  // tones join without a click.
  virtual void On(unsigned hz) = 0;
  virtual void Off() = 0;
};

// The sound device, or nullptr when there is none (no library, no device):
// the caller then keeps exact time in silence, and `note` says why in one
// line, followed with `verbose` by what ALSA, SDL and the audio libraries
// reported. What they print while the device is looked for never reaches
// standard error.
std::unique_ptr<SpeakerDevice> OpenSpeakerDevice(bool verbose, std::string& note);

}  // namespace pc
