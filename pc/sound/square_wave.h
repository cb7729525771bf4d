// The speaker's sound as samples: a phase-continuous square wave, and the
// laying out of timed on/off changes inside one audio buffer so that short
// tones keep their length whatever the buffer size.
#pragma once

#include <cstdint>
#include <deque>
#include <span>

namespace pc {

inline constexpr int kSpeakerSampleRate = 44100;
inline constexpr std::int16_t kSpeakerAmplitude = 6000;

class SquareWave {
 public:
  explicit SquareWave(int sampleRate = kSpeakerSampleRate) : sampleRate_(sampleRate) {}
  // 0 is silence. The phase runs on across changes of frequency.
  void SetFrequency(unsigned hz);
  unsigned Frequency() const { return hz_; }
  void Fill(std::span<std::int16_t> out);

 private:
  int sampleRate_;
  unsigned hz_ = 0;
  std::uint32_t phase_ = 0;  // one period is 2^32
  std::uint32_t step_ = 0;
};

// A change of the speaker at a point of the monotonic clock (0 Hz = off).
struct SpeakerChange {
  std::uint64_t micros;
  unsigned hz;
};

// Renders `out` as the stretch of time that starts at `startMicros`, applying
// and removing from `changes` (oldest first) every change due before its
// end, each at its own sample. Changes older than the stretch apply at its
// first sample, in order.
void RenderSpeaker(SquareWave& wave, std::deque<SpeakerChange>& changes, std::uint64_t startMicros,
                   std::span<std::int16_t> out);

}  // namespace pc
