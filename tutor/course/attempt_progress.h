// How far an attempt has gone: answering its pages, on its last page (the
// section ended, or the learner asked to stop after this page), or broken
// off by a restore or by leaving the tutor.
#pragma once

namespace tutor {

enum class AttemptPhase { kAnswering, kLastPage, kRestored, kLeft };

// A broken-off attempt stays broken off; the last page stays the last.
class AttemptProgress {
 public:
  void Start() { phase_ = AttemptPhase::kAnswering; }
  void EndAfterThisPage() {
    if (phase_ == AttemptPhase::kAnswering) phase_ = AttemptPhase::kLastPage;
  }
  void Restore() {
    if (!BrokenOff()) phase_ = AttemptPhase::kRestored;
  }
  void Leave() {
    if (!BrokenOff()) phase_ = AttemptPhase::kLeft;
  }

  AttemptPhase Phase() const { return phase_; }
  // No further page is to be begun.
  bool PagesEnd() const { return phase_ != AttemptPhase::kAnswering; }
  // The pass ends at once and the attempt is not graded.
  bool BrokenOff() const { return phase_ == AttemptPhase::kRestored || phase_ == AttemptPhase::kLeft; }

 private:
  AttemptPhase phase_ = AttemptPhase::kAnswering;
};

}  // namespace tutor
