// The PC speaker as real sound: a square wave through SDL2 audio (the audio
// subsystem alone, so the terminal front end uses it too).
#pragma once

#include <memory>

namespace pc {

class SpeakerDevice {
 public:
  virtual ~SpeakerDevice() = default;
  // Starts (or retunes) the square wave; the phase runs on, so consecutive
  // tones join without a click.
  virtual void On(unsigned hz) = 0;
  virtual void Off() = 0;
};

// The sound device, or nullptr when there is none (or SDL is not built in):
// the caller then keeps exact time in silence.
std::unique_ptr<SpeakerDevice> OpenSpeakerDevice();

}  // namespace pc
