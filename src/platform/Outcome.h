#pragma once

namespace platform {

/// What a step of a run came to: the run goes on, or it has ended with an exit status (the
/// failure reported where it happened). Steps hand it up; only the run turns it into its status.
class [[nodiscard]] Outcome {
 public:
  static Outcome goOn() { return Outcome(false, 0); }
  static Outcome end(int status) { return Outcome(true, status); }
  /// The run goes on to its "-- Done." line and then exits with status: a step that failed
  /// and said so, after which nothing is left undone (a refused edit).
  static Outcome goOnFailed(int status) { return Outcome(false, status); }

  bool ended() const { return ended_; }
  /// The exit status of an ended run, or the one a run that goes on exits with (0 unless a
  /// step failed).
  int status() const { return status_; }

 private:
  Outcome(bool ended, int status) : ended_(ended), status_(status) {}

  bool ended_;
  int status_;
};

}  // namespace platform
