#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/ErrorReport.h"
#include "platform/Files.h"
#include "platform/Outcome.h"
#include "savetree/CollectedRecords.h"
#include "store/SlotWrite.h"

namespace player {

/// The faction records at the end of SAVEVARS.DAT: 6096 bytes of other state, then records of
/// 92 bytes to the end of the file. Loaded on first use and kept open to the end of the run.
class FactionSet {
 public:
  static constexpr std::uint64_t kFactionDataOffset = 6096;
  enum class Mode { ReadOnly, ReadWrite };

  /// Reads the slot file of edit; writes go into edit, its new content in the slot's edit.
  FactionSet(store::StagedFile& edit, std::ostream& out, const platform::ErrorReporter& errors)
      : path_(edit.slotFile()), out_(out), errors_(errors), edit_(edit) {}

  /// Opens the file and counts its records; the faction data length, or nothing after a
  /// failure that ends the run (failureStatus() then tells the status).
  std::optional<std::uint64_t> open(Mode mode);
  bool load(Mode mode);
  std::optional<savetree::FactionRecord> find(std::int16_t id);
  std::optional<savetree::FactionRecord> findForUpdate(std::int16_t id);
  /// Says that no record has the id asked for, as a lookup that finds none does: for a caller
  /// that keeps the answers of its lookups by id and is asked for a missing one again.
  void reportMissing();
  /// 1 when written, -1 otherwise (a missing faction, or a failed write: see failureStatus()).
  int writeRecord(std::int16_t id, const savetree::FactionRecord& record);
  /// Closes the stream; false when that fails (reported, status 4, and the slot's edit
  /// abandoned: its files stay as they were).
  bool close();

  /// Whether a failure of the faction data ended the run.
  platform::Outcome outcome() const {
    return failureStatus_ == 0 ? platform::Outcome::goOn() : platform::Outcome::end(failureStatus_);
  }
  /// 0 while nothing has ended the run; else its exit status.
  int failureStatus() const { return failureStatus_; }
  std::size_t count() const { return count_; }

 private:
  friend int resetSummonedDaedra(FactionSet& set);

  /// Ends the run with status after reporting; the first status holds.
  void fail(int status);
  /// True when the records are loaded (loading them in mode first) and nothing ended the run.
  bool ready(Mode mode);
  /// A copy of the record with id, from the set loaded in mode when not loaded yet.
  std::optional<savetree::FactionRecord> copyOf(std::int16_t id, Mode mode);
  const savetree::FactionRecord* lookup(std::int16_t id, std::size_t* index);
  /// Overwrites record index of the file (counted from 0) in its new content. A failure is
  /// reported, the slot's edit abandoned and the run ended with status 4.
  bool writeAt(std::size_t index, const savetree::FactionRecord& record);

  std::string path_;
  std::ostream& out_;
  const platform::ErrorReporter& errors_;
  store::StagedFile& edit_;
  platform::BinaryFile stream_;
  bool loaded_ = false;
  Mode loadedMode_ = Mode::ReadOnly;
  std::size_t count_ = 0;
  /// In file order: entry i is the file's record i.
  std::vector<savetree::FactionRecord> records_;
  int failureStatus_ = 0;
};

/// "-R": sets byte 37 of every faction with an id from 2 to 16 to 1. Returns 1.
int resetSummonedDaedra(FactionSet& set);

}  // namespace player
