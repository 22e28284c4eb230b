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
  /// failure that ends the run (outcome() then tells the status).
  std::optional<std::uint64_t> open(Mode mode);
  /// Opens the file and reads its records; a failure ends the run (SlotFileUnreadable,
  /// WrongFactionData, or Refused when memory for the records runs out).
  platform::Outcome load(Mode mode);
  std::optional<savetree::FactionRecord> find(std::int16_t id);
  std::optional<savetree::FactionRecord> findForUpdate(std::int16_t id);
  /// Says that no record has the id asked for, as a lookup that finds none does: for a caller
  /// that keeps the answers of its lookups by id and is asked for a missing one again.
  void reportMissing();
  /// Writes the record of id into the file's new content. A missing id is said as a lookup
  /// says it and passed over: the run goes on. A failed write ends the run (see writeAt), as
  /// does a file that cannot be opened for writing (SlotFileUnreadable).
  platform::Outcome writeRecord(std::int16_t id, const savetree::FactionRecord& record);
  /// Closes the stream; a failure is reported, the slot's edit abandoned (its files stay as
  /// they were) and the run ended (StoreOrOutputFailed).
  platform::Outcome close();

  /// Whether a failure of the faction data ended the run.
  platform::Outcome outcome() const { return outcome_; }
  std::size_t count() const { return count_; }

 private:
  friend platform::Outcome resetSummonedDaedra(FactionSet& set);

  /// Ends the run with status, the failure reported; the first status holds and is returned.
  platform::Outcome fail(platform::ExitStatus status);
  /// True when the records are loaded (loading them in mode first) and nothing ended the run.
  bool ready(Mode mode);
  /// A copy of the record with id, from the set loaded in mode when not loaded yet.
  std::optional<savetree::FactionRecord> copyOf(std::int16_t id, Mode mode);
  const savetree::FactionRecord* lookup(std::int16_t id, std::size_t* index);
  /// Overwrites record index of the file (counted from 0) in its new content. A failure is
  /// reported, the slot's edit abandoned and the run ended (StoreOrOutputFailed).
  platform::Outcome writeAt(std::size_t index, const savetree::FactionRecord& record);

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
  platform::Outcome outcome_ = platform::Outcome::goOn();
};

/// "-R": sets byte 37 of every faction with an id from 2 to 16 to 1, and closes the set.
platform::Outcome resetSummonedDaedra(FactionSet& set);

}  // namespace player
