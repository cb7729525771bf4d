// The speaker's sound as samples: a phase-continuous square wave, and the
// laying out of timed on/off changes inside one audio buffer so that short
// tones keep their length whatever the buffer size; and the stream of such
// buffers that a sound device plays.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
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

// The speaker's changes as a stream of audio buffers, shared by the tutor's
// thread (Change) and the device's (Begin, Render). Each change is stamped
// with the time it was made and laid out at that time in the stream, which
// runs one buffer behind the clock: a buffer asked for at `now` covers the
// stretch that ended about then, so even a 3 ms tone sounds its full length.
class SpeakerStream {
 public:
  void Change(std::uint64_t micros, unsigned hz);
  // The device has just been opened: its first buffer starts at the tone
  // that opened it, so the time the opening took does not cut the tone short.
  void Restart();
  // The device is closed: what was queued takes effect at once.
  void Settle();
  // Where the next buffer starts, for a device asking at `now` whose buffers
  // are `latencyMicros` long. Buffers follow each other in time; the stream
  // is set back onto the clock only when it has drifted off by more than a
  // few buffers.
  std::uint64_t Begin(std::uint64_t now, std::uint64_t latencyMicros);
  // Renders the buffer that starts where Begin said, and moves on.
  void Render(std::span<std::int16_t> out);

 private:
  std::uint64_t Next() const;

  std::mutex mutex_;
  std::deque<SpeakerChange> changes_;
  SquareWave wave_;
  std::uint64_t base_ = 0;     // 0: the device has just been opened
  std::uint64_t samples_ = 0;  // rendered since base_
};

}  // namespace pc
