#include "player/FactionSet.h"

#include <new>
#include <ostream>

using namespace savetree;

namespace player {

namespace {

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

void FactionSet::fail(int status) {
  if (failureStatus_ == 0) failureStatus_ = status;
}

std::optional<std::uint64_t> FactionSet::open(Mode mode) {
  if (failureStatus_ != 0) return std::nullopt;
  std::uint64_t fileBytes = 0;
  platform::Result<void> opened = stream_.open(path_, fileMode(mode));
  if (opened) {
    const platform::Result<std::uint64_t> size = stream_.size();
    if (size) fileBytes = *size;
    opened = size ? stream_.seek(fileBytes) : size.error();
  }
  if (!opened) {
    errors_.reportError(path_, opened.error().number);
    static_cast<void>(stream_.close());  // nothing was written; the failure is reported
    fail(3);
    return std::nullopt;
  }
  // A file too short to hold the other state is faction data of the wrong size too.
  if (fileBytes < kFactionDataOffset ||
      (fileBytes - kFactionDataOffset) % kFactionRecordBytes != 0) {
    out_ << "Faction data unavailable without at least patch .175.\n";
    static_cast<void>(stream_.close());  // nothing was written
    fail(10);
    return std::nullopt;
  }
  const std::uint64_t length = fileBytes - kFactionDataOffset;
  count_ = static_cast<std::size_t>(length / kFactionRecordBytes);
  return length;
}

bool FactionSet::load(Mode mode) {
  const std::optional<std::uint64_t> length = open(mode);
  if (!length) return false;
  try {
    records_.assign(count_, FactionRecord{});
  } catch (const std::bad_alloc&) {
    out_ << "-- factionSet is nil.\n";
    fail(1);
    return false;
  }
  if (const platform::Result<void> sought = stream_.seek(kFactionDataOffset); !sought) {
    errors_.reportError(path_, sought.error().number);
    fail(3);
    return false;
  }
  for (FactionRecord& record : records_) {
    const platform::Result<std::size_t> got = stream_.read(record.data(), record.size());
    if (!got || *got != record.size()) {
      errors_.reportError(path_, got ? 0 : got.error().number);  // 0: the file ended early
      fail(3);
      return false;
    }
  }
  loadedMode_ = mode;
  loaded_ = true;
  return true;
}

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

bool FactionSet::ready(Mode mode) {
  return failureStatus_ == 0 && (loaded_ || load(mode));
}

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

bool FactionSet::writeAt(std::size_t index, const FactionRecord& record) {
  if (edit_.writeAt(kFactionDataOffset + kFactionRecordBytes * index, record.data(), record.size(),
                    errors_)) {
    return true;
  }
  if (edit_.writable()) static_cast<void>(stream_.close());  // the edit is abandoned
  fail(4);
  return false;
}

int FactionSet::writeRecord(std::int16_t id, const FactionRecord& record) {
  if (!ready(Mode::ReadWrite)) return -1;
  std::size_t index = 0;
  if (lookup(id, &index) == nullptr) return -1;
  // A set loaded for reading only has a stream that cannot write.
  if (loadedMode_ == Mode::ReadOnly) {
    const platform::Result<void> opened =
        stream_.open(path_, platform::BinaryFile::Mode::ReadWrite);
    if (!opened) {
      errors_.reportError(path_, opened.error().number);
      fail(3);
      return -1;
    }
    loadedMode_ = Mode::ReadWrite;
  }
  return writeAt(index, record) ? 1 : -1;
}

bool FactionSet::close() {
  if (!stream_.isOpen() || edit_.closeReading(stream_, errors_)) return true;
  fail(4);
  return false;
}

int resetSummonedDaedra(FactionSet& set) {
  if (!set.load(FactionSet::Mode::ReadWrite)) return 1;
  // The set is in file order: entry i is the file's record i. With distinct ids only 15 can
  // change, so the walk usually ends at the last whole record, which is no failure.
  int changes = 0;
  for (std::size_t i = 0; i < set.records_.size() && changes < kMostDaedraChanges; ++i) {
    FactionRecord record = set.records_[i];
    const std::int16_t id = factionId(record);
    if (id < kFirstDaedraId || id > kLastDaedraId) continue;
    putU16At(record, kDaedraSummonedOffset, 1);
    if (!set.writeAt(i, record)) return 1;
    set.records_[i] = record;
    ++changes;
  }
  static_cast<void>(set.close());  // a failure is in the set's outcome
  return 1;
}

}  // namespace player
