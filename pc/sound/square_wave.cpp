// The square wave of the speaker and the placing of tone changes in time.
#include "pc/sound/square_wave.h"

namespace pc {

// The step is the part of a cycle passed per sample, in units of 1/2^32: 440 Hz at 44100 Hz gives
// 42852281. The phase is left alone, so a new tone goes on from where the last one stood.
void SquareWave::SetFrequency(unsigned hz) {
  hz_ = hz;
  const unsigned nyquist = static_cast<unsigned>(sampleRate_ / 2);
  const std::uint64_t usable = hz < nyquist ? hz : nyquist;
  step_ = static_cast<std::uint32_t>((usable << 32) / static_cast<std::uint64_t>(sampleRate_));
}

void SquareWave::Fill(std::span<std::int16_t> out) {
  for (std::int16_t& sample : out) {
    if (hz_ == 0) {
      sample = 0;
      continue;
    }
    // The phase wraps at 2^32, one full cycle: the lower half is high, the upper half low.
    sample = phase_ < 0x8000'0000u ? kSpeakerAmplitude : static_cast<std::int16_t>(-kSpeakerAmplitude);
    phase_ += step_;
  }
}

void RenderSpeaker(SquareWave& wave, std::deque<SpeakerChange>& changes, std::uint64_t startMicros,
                   std::span<std::int16_t> out) {
  std::size_t done = 0;
  while (!changes.empty()) {
    const SpeakerChange change = changes.front();
    // A change stamped before this stretch takes effect at once instead of being lost.
    const std::uint64_t offsetMicros = change.micros > startMicros ? change.micros - startMicros : 0;
    const std::uint64_t at = offsetMicros * kSpeakerSampleRate / 1'000'000;
    // It belongs to a later stretch and stays queued; 5000 µs after the start is sample 220,
    // beyond a 128-sample block.
    if (at >= out.size()) break;
    if (at > done) {
      wave.Fill(out.subspan(done, at - done));
      done = at;
    }
    wave.SetFrequency(change.hz);
    changes.pop_front();
  }
  wave.Fill(out.subspan(done));
}

void SpeakerStream::Change(std::uint64_t micros, unsigned hz) {
  std::lock_guard<std::mutex> lock(mutex_);
  changes_.push_back({micros, hz});
}

// Queued changes are kept, so the tone that had the device opened is still heard.
void SpeakerStream::Restart() {
  std::lock_guard<std::mutex> lock(mutex_);
  base_ = 0;
  samples_ = 0;
}

// Applies the queued changes without rendering them, so the last frequency stands.
void SpeakerStream::Settle() {
  std::lock_guard<std::mutex> lock(mutex_);
  while (!changes_.empty()) {
    wave_.SetFrequency(changes_.front().hz);
    changes_.pop_front();
  }
  base_ = 0;
  samples_ = 0;
}

// Call with mutex_ held. Working from the total count keeps rounding from adding up.
std::uint64_t SpeakerStream::Next() const { return base_ + samples_ * 1'000'000 / kSpeakerSampleRate; }

std::uint64_t SpeakerStream::Begin(std::uint64_t now, std::uint64_t latencyMicros) {
  // Never 0, which marks a stream with no base yet.
  const std::uint64_t ideal = now > latencyMicros ? now - latencyMicros : 1;
  std::lock_guard<std::mutex> lock(mutex_);
  if (base_ == 0) {
    base_ = ideal;
    // Starts up to 250 ms back, so a tone made while the device opened keeps its beginning.
    if (!changes_.empty() && changes_.front().micros < ideal && ideal - changes_.front().micros < 250'000) {
      base_ = changes_.front().micros;
    }
    samples_ = 0;
  } else {
    const std::uint64_t next = Next();
    const std::uint64_t drift = next > ideal ? next - ideal : ideal - next;
    // Small drift is left alone, as moving the base shifts later changes; at 11609 µs latency the
    // limit is 296436 µs.
    if (drift > 4 * latencyMicros + 250'000) {
      base_ = ideal;
      samples_ = 0;
    }
  }
  return Next();
}

void SpeakerStream::Render(std::span<std::int16_t> out) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Next() must be read before samples_ grows: it is the time of this block's first sample.
  RenderSpeaker(wave_, changes_, Next(), out);
  samples_ += out.size();
}

}  // namespace pc
