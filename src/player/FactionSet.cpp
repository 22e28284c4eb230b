/*
 * Reads the faction records at the end of a file into memory, finds them by id and writes changed
 * ones back to their place. The first lookup or update loads the set through ready;
 * resetSummonedDaedra loads it itself, changes a range of ids and closes it. A record's index in
 * records_ is also its position in the file, which is how writeAt finds its offset. The first
 * failure is kept in outcome_ and stops later loads, lookups and updates.
 */
#include "player/FactionSet.h"

#include <new>
#include <ostream>

using namespace savetree;

namespace player {

namespace {

// The id range includes both ends, 15 ids in all; the limit of 16 changes matters only when ids
// repeat in the file.
constexpr std::size_t kDaedraSummonedOffset = 37;
constexpr std::int16_t kFirstDaedraId = 2;
constexpr std::int16_t kLastDaedraId = 16;
constexpr int kMostDaedraChanges = 16;

std::int16_t factionId(const FactionRecord& record) {
  return factionView(record).s16At(kFactionIdOffset);
}

platform::BinaryFile::Mode fileMode(FactionSet::Mode mode) {
  return mode == FactionSet::Mode::ReadOnly ? platform::BinaryFile::Mode::Read
                                            : platform::BinaryFile::Mode::ReadWrite;
}

}  // namespace

// The first status stays: a later failure returns the earlier outcome and does not replace it.
platform::Outcome FactionSet::fail(platform::ExitStatus status) {
  if (!outcome_.ended()) outcome_ = platform::Outcome::end(status);
  return outcome_;
}

std::optional<std::uint64_t> FactionSet::open(Mode mode) {
  if (outcome_.ended()) return std::nullopt;
  std::uint64_t fileBytes = 0;
  platform::Result<void> opened = stream_.open(path_, fileMode(mode));
  if (opened) {
    const platform::Result<std::uint64_t> size = stream_.size();
    if (size) fileBytes = *size;
    // A failed size or seek is put into opened, so that the one branch below reports all three
    // failures.
    opened = size ? stream_.seek(fileBytes) : size.error();
  }
  if (!opened) {
    errors_.reportError(path_, opened.error().number);
    static_cast<void>(stream_.close());  // nothing was written; the failure is reported
    static_cast<void>(fail(platform::ExitStatus::SlotFileUnreadable));
    return std::nullopt;
  }
  // A file too short to hold the other state is faction data of the wrong size too.
  if (fileBytes < kFactionDataOffset ||
      (fileBytes - kFactionDataOffset) % kFactionRecordBytes != 0) {
    out_ << "Faction data unavailable without at least patch .175.\n";
    static_cast<void>(stream_.close());  // nothing was written
    static_cast<void>(fail(platform::ExitStatus::WrongFactionData));
    return std::nullopt;
  }
  // Cannot wrap, as shorter files were turned away above. A file that ends right at the offset
  // gives 0 records, which is a valid, empty set.
  const std::uint64_t length = fileBytes - kFactionDataOffset;
  count_ = static_cast<std::size_t>(length / kFactionRecordBytes);
  return length;
}

// Reads the file anew at each call; ready is what spares a set already loaded.
platform::Outcome FactionSet::load(Mode mode) {
  const std::optional<std::uint64_t> length = open(mode);
  if (!length) return outcome_;
  try {
    records_.assign(count_, FactionRecord{});
  } catch (const std::bad_alloc&) {
    out_ << "-- factionSet is nil.\n";
    return fail(platform::ExitStatus::Refused);
  }
  if (const platform::Result<void> sought = stream_.seek(kFactionDataOffset); !sought) {
    errors_.reportError(path_, sought.error().number);
    return fail(platform::ExitStatus::SlotFileUnreadable);
  }
  for (FactionRecord& record : records_) {
    const platform::Result<std::size_t> got = stream_.read(record.data(), record.size());
    if (!got || *got != record.size()) {
      errors_.reportError(path_, got ? 0 : got.error().number);  // 0: the file ended early
      return fail(platform::ExitStatus::SlotFileUnreadable);
    }
  }
  // Set only after the last record has been read, so a partly filled records_ never counts as
  // loaded.
  loadedMode_ = mode;
  loaded_ = true;
  return platform::Outcome::goOn();
}

// The first record with the id wins. The pointer leads into records_ and must not be kept across
// another load; index is left alone when nothing is found.
const FactionRecord* FactionSet::lookup(std::int16_t id, std::size_t* index) {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (factionId(records_[i]) == id) {
      if (index != nullptr) *index = i;
      return &records_[i];
    }
  }
  reportMissing();
  return nullptr;
}

void FactionSet::reportMissing() {
  out_ << "-- Missing faction.\n";
}

// The mode matters only for the load made here: a set loaded for reading stays so until
// writeRecord opens the file again.
bool FactionSet::ready(Mode mode) {
  return !outcome_.ended() && (loaded_ || !load(mode).ended());
}

// An empty result means either a failed set or an unknown id; only the former ends outcome_. The
// caller gets a copy, so changes to it reach the file only through writeRecord.
std::optional<FactionRecord> FactionSet::copyOf(std::int16_t id, Mode mode) {
  if (!ready(mode)) return std::nullopt;
  const FactionRecord* record = lookup(id, nullptr);
  if (record == nullptr) return std::nullopt;
  return *record;
}

std::optional<FactionRecord> FactionSet::find(std::int16_t id) {
  return copyOf(id, Mode::ReadOnly);
}

std::optional<FactionRecord> FactionSet::findForUpdate(std::int16_t id) {
  return copyOf(id, Mode::ReadWrite);
}

// The offset mirrors the order in which load reads: index 3 starts three whole records after
// kFactionDataOffset.
platform::Outcome FactionSet::writeAt(std::size_t index, const FactionRecord& record) {
  if (edit_.writeAt(kFactionDataOffset + kFactionRecordBytes * index, record.data(), record.size(),
                    errors_)) {
    return platform::Outcome::goOn();
  }
  if (edit_.writable()) static_cast<void>(stream_.close());  // the edit is abandoned
  return fail(platform::ExitStatus::StoreOrOutputFailed);
}

// The place is found by id, not by the id inside record. An unknown id prints its message and
// still returns goOn, so the outcome does not show that nothing was written.
platform::Outcome FactionSet::writeRecord(std::int16_t id, const FactionRecord& record) {
  if (!ready(Mode::ReadWrite)) return outcome_;
  std::size_t index = 0;
  if (lookup(id, &index) == nullptr) return platform::Outcome::goOn();  // said, and passed over
  // A set loaded for reading only has a stream that cannot write.
  if (loadedMode_ == Mode::ReadOnly) {
    const platform::Result<void> opened =
        stream_.open(path_, platform::BinaryFile::Mode::ReadWrite);
    if (!opened) {
      errors_.reportError(path_, opened.error().number);
      return fail(platform::ExitStatus::SlotFileUnreadable);
    }
    // Noted only once the file is open for writing, so that later updates skip this step.
    loadedMode_ = Mode::ReadWrite;
  }
  return writeAt(index, record);
}

platform::Outcome FactionSet::close() {
  // A stream that is not open has nothing to finish and counts as success.
  if (!stream_.isOpen() || edit_.closeReading(stream_, errors_)) return platform::Outcome::goOn();
  return fail(platform::ExitStatus::StoreOrOutputFailed);
}

platform::Outcome resetSummonedDaedra(FactionSet& set) {
  if (const platform::Outcome loaded = set.load(FactionSet::Mode::ReadWrite); loaded.ended()) {
    return loaded;
  }
  // The set is in file order: entry i is the file's record i. With distinct ids only 15 can
  // change, so the walk usually ends at the last whole record, which is no failure.
  int changes = 0;
  for (std::size_t i = 0; i < set.records_.size() && changes < kMostDaedraChanges; ++i) {
    // Worked on as a copy, which goes back into records_ only after its write succeeded. Of the
    // ids 1, 2, 16 and 17, the middle two are written, even where the field already holds 1.
    FactionRecord record = set.records_[i];
    const std::int16_t id = factionId(record);
    if (id < kFirstDaedraId || id > kLastDaedraId) continue;
    putU16At(record, kDaedraSummonedOffset, 1);
    if (const platform::Outcome written = set.writeAt(i, record); written.ended()) return written;
    set.records_[i] = record;
    ++changes;
  }
  return set.close();
}

}  // namespace player
