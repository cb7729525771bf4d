// The square wave of the speaker and the placing of tone changes in time.
#include "pc/sound/square_wave.h"

namespace pc {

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
    sample = phase_ < 0x8000'0000u ? kSpeakerAmplitude : static_cast<std::int16_t>(-kSpeakerAmplitude);
    phase_ += step_;
  }
}

void RenderSpeaker(SquareWave& wave, std::deque<SpeakerChange>& changes, std::uint64_t startMicros,
                   std::span<std::int16_t> out) {
  std::size_t done = 0;
  while (!changes.empty()) {
    const SpeakerChange change = changes.front();
    const std::uint64_t offsetMicros = change.micros > startMicros ? change.micros - startMicros : 0;
    const std::uint64_t at = offsetMicros * kSpeakerSampleRate / 1'000'000;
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

}  // namespace pc
