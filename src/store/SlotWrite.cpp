#include "store/SlotWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <set>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "store/Generations.h"

namespace store {

using namespace platform;

namespace {

constexpr int kTemporaryNameTries = 16;
constexpr std::size_t kCompareBytes = 4096;
// A file written in place is streamed into its new file through a buffer of this size: the
// walk's write-backs come in file order, so the new file is written once, from start to end.
constexpr std::size_t kStreamBufferBytes = std::size_t(1) << 20;
// Unchanged runs at least this long are copied by the system, not through the buffer.
constexpr std::uint64_t kDirectCopyBytes = std::uint64_t(4) << 20;
constexpr const char* kJournalHeader = "skry journal 1\n";
// A journal names two renames of two paths each: anything longer is none of ours.
constexpr std::size_t kLongestJournal = 1 << 16;

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// True when entry is a temporary name that the protocol makes for fileName: its last three
// characters replaced by "T" and two hexadecimal digits ("SAVETREE.T3F" for "SAVETREE.DAT").
bool isTemporaryOf(const std::string& entry, const std::string& fileName) {
  const std::size_t kept = fileName.size() >= 3 ? fileName.size() - 3 : fileName.size();
  if (entry.size() != kept + 3) return false;
  if (!sameIgnoringAsciiCase(std::string_view(entry).substr(0, kept),
                             std::string_view(fileName).substr(0, kept))) {
    return false;
  }
  return (entry[kept] == 'T' || entry[kept] == 't') && isHexDigit(entry[kept + 1]) &&
         isHexDigit(entry[kept + 2]);
}

// The names that earlier skry builds wrote through, left by a run that was killed.
std::vector<std::string> earlierTemporaries(const std::string& slotFile) {
  return {withExtension(slotFile, "new"), slotFile + ".tmp",
          withExtension(slotFile, "bak") + ".tmp"};
}

std::uint64_t checksumOf(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string hexOf(std::uint64_t value) {
  static const char kHex[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kHex[value & 0xF];
    value >>= 4;
  }
  return text;
}

struct JournalEntry {
  std::string temporary;
  std::string target;
};

std::string journalText(const std::vector<JournalEntry>& entries) {
  std::string text = kJournalHeader;
  for (const JournalEntry& entry : entries) {
    for (const std::string* path : {&entry.temporary, &entry.target}) {
      text += std::to_string(path->size()) + ' ' + *path + '\n';
    }
  }
  text += "end " + hexOf(checksumOf(text)) + '\n';
  return text;
}

// The renames of a journal; false when it is incomplete or not one that skry wrote.
bool parseJournal(const std::string& text, std::vector<JournalEntry>& entries) {
  const std::size_t endLine = text.rfind("end ");
  if (text.compare(0, std::strlen(kJournalHeader), kJournalHeader) != 0 ||
      endLine == std::string::npos || text.size() != endLine + 4 + 16 + 1 || text.back() != '\n' ||
      text.compare(endLine + 4, 16, hexOf(checksumOf(text.substr(0, endLine)))) != 0) {
    return false;
  }
  std::vector<std::string> paths;
  for (std::size_t at = std::strlen(kJournalHeader); at < endLine;) {
    const std::size_t space = text.find(' ', at);
    if (space == std::string::npos || space >= endLine) return false;
    const std::size_t length = std::strtoul(text.c_str() + at, nullptr, 10);
    if (space + 1 + length + 1 > endLine || text[space + 1 + length] != '\n') return false;
    paths.push_back(text.substr(space + 1, length));
    at = space + 1 + length + 1;
  }
  if (paths.empty() || paths.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < paths.size(); i += 2) {
    const JournalEntry entry{paths[i], paths[i + 1]};
    // Only a rename of one of the protocol's new files over the file beside it.
    if (directoryOf(entry.temporary) != directoryOf(entry.target) ||
        !isTemporaryOf(fileNameOf(entry.temporary), fileNameOf(entry.target))) {
      return false;
    }
    entries.push_back(entry);
  }
  return true;
}

// The directories where an interrupted run may have left new files, with the names of the
// slot files there.
struct Place {
  std::string directory;
  std::string fileName;
};

std::vector<Place> placesOf(const std::string& directory, const std::vector<std::string>& files) {
  std::vector<Place> places;
  for (const std::string& file : files) {
    places.push_back(Place{directory, fileNameOf(file)});
    std::string target;
    if (resolvedPath(file, target)) {
      places.push_back(Place{directoryOf(target), fileNameOf(target)});
    }
  }
  return places;
}

// The new files an interrupted run left in the slot's directories.
std::vector<std::string> staleFiles(const std::string& directory,
                                    const std::vector<std::string>& slotFiles) {
  std::vector<std::string> stale;
  const std::vector<Place> places = placesOf(directory, slotFiles);
  std::set<std::string> seen;
  for (const Place& place : places) {
    for (const std::string& entry : directoryEntries(place.directory)) {
      const std::string path = joinPath(place.directory, entry);
      if (isTemporaryOf(entry, place.fileName) && seen.insert(path).second) stale.push_back(path);
    }
  }
  for (const std::string& file : slotFiles) {
    for (const std::string& path : earlierTemporaries(file)) {
      FileStatus status;
      if (statusOf(path, status) && seen.insert(path).second) stale.push_back(path);
    }
  }
  return stale;
}

// After an edit that was interrupted before its commit: its backups of the slot file (still the
// same file, which no commit has replaced) are no generation of the slot, and it made the oldest
// state only when it was the first edit.
void dropBackupsOfLiveFiles(const std::vector<std::string>& slotFiles) {
  for (const std::string& slotFile : slotFiles) {
    std::string target;
    FileStatus live;
    if (!resolvedPath(slotFile, target) || !statusOf(target, live)) continue;
    FileStatus original;
    if (statusOf(originalPath(slotFile), original) && sameFile(original, live)) {
      (void)removeName(originalPath(slotFile));
    }
    const std::vector<unsigned> numbers = generationNumbers(slotFile);
    FileStatus newest;
    if (numbers.empty() || !statusOf(generationPath(slotFile, numbers.front()), newest) ||
        !sameFile(newest, live)) {
      continue;
    }
    (void)removeName(generationPath(slotFile, numbers.front()));
    const std::string latest = latestBackupPath(slotFile);
    FileStatus latestStatus;
    if (!statusOf(latest, latestStatus) || !sameFile(latestStatus, live)) continue;
    if (numbers.size() > 1) {
      (void)replaceWithLinkOrCopy(generationPath(slotFile, numbers[1]), latest);
    } else {
      (void)removeName(latest);
    }
  }
}

// A fresh temporary name beside the file that is replaced: a rename cannot leave its file
// system.
std::string temporaryBeside(const std::string& target) {
  return withExtension(target, temporaryExtension().c_str());
}

}  // namespace

bool StagedFile::failed(const std::string& name, const ErrorReporter& errors) {
  errors.reportError(name);
  release();
  return false;
}

void StagedFile::release() {
  abandon();
  // Windows removes no directory, and replaces no file, that a handle holds.
  (void)original_.close();
}

bool StagedFile::openOriginal(const ErrorReporter& errors) {
  if (original_.isOpen()) return true;
  errno = 0;
  // The file that a link names, itself no link: a FIFO or a device there is refused, not waited
  // for (an undo opens it before anything else has read it).
  if (!resolvedPath(slotFile_, target_) || !original_.openRegular(target_) ||
      !original_.status(originalStatus_)) {
    errors.reportError(slotFile_);
    return false;
  }
  return true;
}

bool StagedFile::originalSize(std::uint64_t& size, const ErrorReporter& errors) {
  if (!openOriginal(errors)) return false;
  size = originalStatus_.size;
  return true;
}

bool StagedFile::stage(const ErrorReporter& errors) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    temporary_ = temporaryBeside(target_);
    errno = 0;
    if (staged_.create(temporary_)) return true;
    if (errno != EEXIST) break;
  }
  temporary_.clear();
  errors.reportError(slotFile_);
  return false;
}

bool StagedFile::writeElsewhere(std::uint64_t offset, const void* bytes, std::size_t count,
                                const ErrorReporter& errors) {
  if (count == 0) return true;  // a write of nothing changes nothing, past the end neither
  if (!changed()) {
    if (!openOriginal(errors)) return false;
    // Bytes that are there already change nothing.
    bool same = offset + count <= originalStatus_.size;
    const auto* wanted = static_cast<const char*>(bytes);
    char held[kCompareBytes];
    for (std::size_t done = 0; same && done < count;) {
      const std::size_t piece = std::min(count - done, sizeof held);
      std::size_t got = 0;
      errno = 0;
      if (!original_.readAt(offset + done, held, piece, got)) {
        errors.reportError(slotFile_);
        return false;
      }
      same = got == piece && std::memcmp(held, wanted + done, piece) == 0;
      done += piece;
    }
    if (same) return true;
    // Not value-initialized: only the bytes that a read or a write put there are used.
    if (!buffer_) buffer_.reset(new char[kStreamBufferBytes]);
    if (!stage(errors)) return false;
  }
  errno = 0;
  if (!(offset >= pendingStart_ ? streamTo(offset, bytes, count)
                                : writeBehind(offset, bytes, count))) {
    return failed(slotFile_, errors);
  }
  return true;
}

bool StagedFile::copyOriginal(std::uint64_t end) {
  const std::uint64_t stop = std::min(end, originalStatus_.size);
  while (streamed_ < stop) {
    const std::uint64_t left = stop - streamed_;
    // Long runs of unchanged bytes the system copies itself, past the buffer.
    if (left >= kDirectCopyBytes) {
      if (!flushPending()) return false;
      bool failedRead = false;
      if (!staged_.copyFrom(original_, streamed_, stop, streamed_, failedRead)) return false;
      streamed_ = stop;
      pendingStart_ = stop;
      break;
    }
    if (pendingBytes_ == kStreamBufferBytes && !flushPending()) return false;
    // The buffer is filled whole, past end: the write-backs that follow land on bytes read
    // already, so the old file is read in a few large pieces, not once between two of them.
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(
        originalStatus_.size - streamed_, kStreamBufferBytes - pendingBytes_));
    std::size_t got = 0;
    if (!original_.readAt(streamed_, buffer_.get() + pendingBytes_, piece, got)) return false;
    if (got != piece) {
      errno = EIO;  // the file ended early: it changed under the run
      return false;
    }
    pendingBytes_ += piece;
    streamed_ += piece;
  }
  // Bytes past the old end that a write leaves between: zeros, as a write past the end makes.
  while (streamed_ < end) {
    if (pendingBytes_ == kStreamBufferBytes && !flushPending()) return false;
    const std::size_t piece = static_cast<std::size_t>(
        std::min<std::uint64_t>(end - streamed_, kStreamBufferBytes - pendingBytes_));
    std::memset(buffer_.get() + pendingBytes_, 0, piece);
    pendingBytes_ += piece;
    streamed_ += piece;
  }
  return true;
}

bool StagedFile::streamTo(std::uint64_t offset, const void* bytes, std::size_t count) {
  if (!copyOriginal(offset)) return false;
  const auto* from = static_cast<const char*>(bytes);
  // The part of the write on bytes read ahead goes over them in the buffer.
  const std::size_t over =
      static_cast<std::size_t>(std::min<std::uint64_t>(count, streamed_ - offset));
  if (over != 0) std::memcpy(buffer_.get() + (offset - pendingStart_), from, over);
  // The rest follows what is streamed.
  for (std::size_t done = over; done < count;) {
    if (pendingBytes_ == kStreamBufferBytes && !flushPending()) return false;
    const std::size_t left = count - done;
    if (pendingBytes_ == 0 && left >= kStreamBufferBytes) {
      // As large as the buffer: into the new file itself.
      if (!staged_.writeAt(streamed_, from + done, left)) return false;
      staged_.startWriteBack(streamed_, left);
      streamed_ += left;
      pendingStart_ = streamed_;
      break;
    }
    const std::size_t piece = std::min(left, kStreamBufferBytes - pendingBytes_);
    std::memcpy(buffer_.get() + pendingBytes_, from + done, piece);
    pendingBytes_ += piece;
    streamed_ += piece;
    done += piece;
  }
  return true;
}

bool StagedFile::writeBehind(std::uint64_t offset, const void* bytes, std::size_t count) {
  // A write behind what is streamed (after the walk, in any order): into the new file itself.
  if (!flushPending() || !staged_.writeAt(offset, bytes, count)) return false;
  if (offset + count > streamed_) {
    streamed_ = offset + count;
    pendingStart_ = streamed_;
  }
  return true;
}

bool StagedFile::flushPending() {
  if (pendingBytes_ == 0) return true;
  if (!staged_.writeAt(pendingStart_, buffer_.get(), pendingBytes_)) return false;
  staged_.startWriteBack(pendingStart_, pendingBytes_);
  pendingStart_ += pendingBytes_;
  pendingBytes_ = 0;
  return true;
}

bool StagedFile::rebuild(const std::vector<Range>& ranges, const ErrorReporter& errors) {
  if (!openOriginal(errors)) return false;
  abandon();
  if (ranges.size() == 1 && ranges[0].begin == 0 && ranges[0].end == originalStatus_.size) {
    return true;
  }
  if (!stage(errors)) return false;
  rebuilt_ = true;
  std::uint64_t at = 0;
  for (const Range& range : ranges) {
    bool failedRead = false;
    errno = 0;
    if (!staged_.copyFrom(original_, range.begin, range.end, at, failedRead)) {
      return failed(slotFile_, errors);
    }
    at += range.end - range.begin;
  }
  return true;
}

bool StagedFile::copyOf(const std::string& source, const ErrorReporter& errors) {
  if (!openOriginal(errors)) return false;
  abandon();
  if (sameContents(source, target_)) return true;
  // A backup is opened as the slot's files are: no link followed, no special file waited for.
  // An empty one holds no slot file's state.
  SystemFile from;
  FileStatus status;
  errno = 0;
  if (!from.openRegular(source) || !from.status(status)) {
    errors.reportError(source);
    return false;
  }
  if (status.size == 0) {
    errors.reportError(source, EINVAL);
    return false;
  }
  if (!stage(errors)) return false;
  rebuilt_ = true;  // written whole: nothing of the slot file follows
  bool failedRead = false;
  errno = 0;
  if (!staged_.copyFrom(from, 0, status.size, 0, failedRead)) {
    return failed(failedRead ? source : slotFile_, errors);
  }
  return true;
}

bool StagedFile::createReplacement(BinaryFile& fresh, const ErrorReporter& errors) {
  if (!openOriginal(errors)) return false;
  abandon();
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    temporary_ = temporaryBeside(target_);
    errno = 0;
    if (fresh.open(temporary_, BinaryFile::Mode::CreateNew)) {
      replacement_ = true;
      return true;
    }
    if (errno != EEXIST) break;
  }
  temporary_.clear();
  errors.reportError(slotFile_);
  return false;
}

void StagedFile::settleReplacement() {
  if (!replacement_ || !changed()) return;
  FileStatus written;
  if (statusOf(temporary_, written) && written.size == originalStatus_.size &&
      sameContents(temporary_, target_)) {
    abandon();
  }
}

bool StagedFile::finish(const ErrorReporter& errors) {
  if (!changed() || finished_) return true;
  errno = 0;
  if (replacement_ && !staged_.openForWriting(temporary_)) return failed(slotFile_, errors);
  // The rest of a file written in place: the old bytes after the last write.
  if (!rebuilt_ && !replacement_ && (!copyOriginal(originalStatus_.size) || !flushPending())) {
    return failed(slotFile_, errors);
  }
  if (!staged_.takeAttributes(originalStatus_, false) || !staged_.sync() || !staged_.close()) {
    return failed(slotFile_, errors);
  }
  // Windows renames no file that is open, and replaces none.
  (void)original_.close();
  finished_ = true;
  return true;
}

void StagedFile::abandon() {
  if (temporary_.empty()) return;
  (void)staged_.close();
  // A failed allocation (of the wide name, on Windows) must leave no new file behind: one more
  // try, since a destructor calls this too.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      (void)removeName(temporary_);
      break;
    } catch (const std::bad_alloc&) {
    }
  }
  temporary_.clear();
  replacement_ = false;
  rebuilt_ = false;
  streamed_ = 0;
  pendingStart_ = 0;
  pendingBytes_ = 0;
  finished_ = false;
}

void StagedFile::committed() {
  temporary_.clear();
  streamed_ = 0;
  pendingStart_ = 0;
  pendingBytes_ = 0;
  (void)original_.close();
}

bool StagedFile::changed() const {
  return !temporary_.empty();
}

SlotEdit::SlotEdit(std::string directory, std::vector<std::string> slotFiles)
    : directory_(std::move(directory)), slotFiles_(std::move(slotFiles)) {
  for (const std::string& file : slotFiles_) files_.push_back(std::make_unique<StagedFile>(file));
}

void SlotEdit::abandon() {
  for (auto& file : files_) file->release();
}

bool SlotEdit::writeJournal(const std::vector<std::size_t>& changed, const ErrorReporter& errors) {
  std::vector<JournalEntry> entries;
  for (const std::size_t i : changed)
    entries.push_back({files_[i]->temporary(), files_[i]->target()});
  const std::string text = journalText(entries);
  const std::string path = joinPath(directory_, kJournalFileName);
  SystemFile journal;
  errno = 0;
  if (journal.create(path)) {
    if (journal.writeAt(0, text.data(), text.size()) && journal.sync() && journal.close() &&
        syncDirectory(directory_)) {
      return true;
    }
    const int error = errno;
    (void)journal.close();
    (void)removeName(path);
    errno = error;
  }
  errors.reportError(path);
  return false;
}

SlotEdit::Outcome SlotEdit::commit(const ErrorReporter& errors, bool dryRun) {
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i]->changed()) changed.push_back(i);
  }
  if (changed.empty()) {
    abandon();
    return Outcome::Unchanged;
  }
  for (const std::size_t i : changed) {
    if (!files_[i]->finish(errors)) {
      abandon();
      return Outcome::Failed;
    }
  }
  if (dryRun) {
    abandon();
    return Outcome::DryRun;
  }

  std::vector<std::string> targets(files_.size());
  for (const std::size_t i : changed) targets[i] = files_[i]->target();
  GenerationKeeper generations(slotFiles_);
  if (!generations.keep(changed, targets, errors)) {
    abandon();
    return Outcome::Failed;
  }
  const bool journaled = changed.size() > 1;
  // Made before the journal: from there on the commit allocates nothing that it needs (the
  // names ready for the system's calls, which on Windows would convert them as they go).
  const PreparedPath journal(joinPath(directory_, kJournalFileName));
  std::set<std::string> directories{directory_};
  std::vector<PreparedPath> temporaries;
  std::vector<PreparedPath> renamedTo;
  temporaries.reserve(changed.size());
  renamedTo.reserve(changed.size());
  for (const std::size_t i : changed) {
    directories.insert(directoryOf(targets[i]));
    temporaries.emplace_back(files_[i]->temporary());
    renamedTo.emplace_back(targets[i]);
  }
  if (journaled && !writeJournal(changed, errors)) {
    generations.takeBack();
    abandon();
    return Outcome::Failed;
  }
  if (journaled) {
    for (const std::size_t i : changed) files_[i]->journaled();
  }
  for (std::size_t k = 0; k < changed.size(); ++k) {
    StagedFile& file = *files_[changed[k]];
    errno = 0;
    if (renameReplacing(temporaries[k], renamedTo[k])) {
      file.committed();
      generations.committed();
      continue;
    }
    // Everything is put right first and reported after: the report allocates, and an
    // allocation that fails there must find the slot as it was.
    const int error = errno;
    if (k == 0) {
      // Nothing is renamed: the journal goes first, then what it names.
      if (journaled) (void)removeName(journal);
      for (const PreparedPath& temporary : temporaries) (void)removeName(temporary);
      generations.takeBack();
      abandon();
      errno = error;
      errors.reportError(file.slotFile());
      return Outcome::Failed;
    }
    // The journal finishes the commit at the next run; its new files must stay.
    for (std::size_t rest = k; rest < changed.size(); ++rest) files_[changed[rest]]->committed();
    errno = error;
    errors.reportError(file.slotFile());
    errors.writeLine(directory_ + ": the next run of skry on this slot finishes this edit.");
    return Outcome::Unfinished;
  }

  bool synced = true;
  for (const std::string& directory : directories) {
    errno = 0;
    if (!syncDirectory(directory)) {
      errors.reportError(directory);
      synced = false;
    }
  }
  if (journaled && removeName(journal)) (void)syncDirectory(directory_);
  try {
    generations.prune();
  } catch (const std::bad_alloc&) {
    // The edit is made: an old generation too many is removed by the next edit.
  }
  return synced ? Outcome::Committed : Outcome::Unfinished;
}

bool recoveryNeeded(const std::string& directory, const std::vector<std::string>& slotFiles) {
  FileStatus status;
  return statusOf(joinPath(directory, kJournalFileName), status) ||
         !staleFiles(directory, slotFiles).empty();
}

Recovery recoverSlot(const std::string& directory, const std::vector<std::string>& slotFiles,
                     const ErrorReporter& errors) {
  const std::string journal = joinPath(directory, kJournalFileName);
  FileStatus status;
  Recovery recovery = Recovery::Nothing;
  if (statusOf(journal, status)) {
    std::string text;
    std::vector<JournalEntry> entries;
    // A journal is only ever read; one that is not a whole journal was never synced, so no
    // rename of its commit has happened.
    if (status.regular && readWholeFile(journal, text, kLongestJournal) &&
        parseJournal(text, entries)) {
      std::set<std::string> directories{directory};
      for (const JournalEntry& entry : entries) {
        FileStatus staged;
        errno = 0;
        if (statusOf(entry.temporary, staged) && !renameReplacing(entry.temporary, entry.target)) {
          errors.reportError(entry.target);
          return Recovery::Failed;
        }
        directories.insert(directoryOf(entry.target));
      }
      for (const std::string& place : directories) {
        errno = 0;
        if (!syncDirectory(place)) {
          errors.reportError(place);
          return Recovery::Failed;
        }
      }
      recovery = Recovery::Finished;
    } else {
      recovery = Recovery::RolledBack;
    }
    errno = 0;
    if (!removeName(journal)) {
      errors.reportError(journal);
      return Recovery::Failed;
    }
  }
  const std::vector<std::string> stale = staleFiles(directory, slotFiles);
  if (!stale.empty() && recovery == Recovery::Nothing) recovery = Recovery::RolledBack;
  if (recovery == Recovery::RolledBack) dropBackupsOfLiveFiles(slotFiles);
  for (const std::string& path : stale) {
    errno = 0;
    if (!removeName(path)) {
      errors.reportError(path);
      return Recovery::Failed;
    }
  }
  if (recovery == Recovery::Finished) {
    errors.writeLine(directory + ": finished the edit of a skry run that was interrupted.");
  } else if (recovery == Recovery::RolledBack) {
    errors.writeLine(directory +
                     ": removed what an interrupted skry run left; the slot is as it was.");
  }
  return recovery;
}

}  // namespace store
