#pragma once

namespace platform {

/// How a run ends: the process's exit status. main alone turns it into the int it exits with.
enum class ExitStatus : int {
  /// The run did what it was asked: it ended in its "-- Done." line, its document or its text.
  Done = 0,
  /// The run did not do what it was asked and said why, no file being at fault: the usage text
  /// (no command, no slot, an argument that cannot be read); a change refused ("-- Errors
  /// encountered; player not updated.", a field or a value that "--item" cannot set, an item
  /// number that names no chunk); an item to mutate or a backup that is not there; memory that
  /// ran out ("-- factionSet is nil.", or the error line of the whole run).
  Refused = 1,
  /// SAVETREE.DAT cannot be accessed: "skry: cannot access PATH.".
  NoSaveTree = 2,
  /// SAVETREE.DAT or SAVEVARS.DAT cannot be opened or read.
  SlotFileUnreadable = 3,
  /// The store or an output failed: the slot's lock (also one another skry holds), the recovery
  /// of an interrupted edit, a write or the commit of the slot's edit, a closed or full
  /// standard output, "player.qbn" that cannot be made or written, the TCL file's writes.
  StoreOrOutputFailed = 4,
  /// An output file is not opened: the TCL file cannot be, or it or "player.qbn" is one of the
  /// run's own files.
  OutputNotOpened = 5,
  /// SAVEVARS.DAT's faction data has the wrong size: "Faction data unavailable without at least
  /// patch .175.".
  WrongFactionData = 10,
};

/// What a step of a run came to: the run goes on, or it has ended with an exit status (the
/// failure reported where it happened). Steps hand it up; only the run turns it into its status.
class [[nodiscard]] Outcome {
 public:
  static Outcome goOn() { return Outcome(false, ExitStatus::Done); }
  static Outcome end(ExitStatus status) { return Outcome(true, status); }
  /// The run goes on to its "-- Done." line and then exits with status: a step that failed
  /// and said so, after which nothing is left undone (a refused edit).
  static Outcome goOnFailed(ExitStatus status) { return Outcome(false, status); }

  bool ended() const { return ended_; }
  /// True when the step failed: the run ended, or it goes on to exit with a failure.
  bool failed() const { return ended_ || status_ != ExitStatus::Done; }
  /// The exit status of an ended run, or the one a run that goes on exits with (Done unless a
  /// step failed).
  ExitStatus status() const { return status_; }

 private:
  Outcome(bool ended, ExitStatus status) : ended_(ended), status_(status) {}

  bool ended_;
  ExitStatus status_;
};

}  // namespace platform
