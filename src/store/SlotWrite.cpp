#include "store/SlotWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <set>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ReadOnly.h"
#include "store/Checksum.h"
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
constexpr const char* kJournalHeader = "skry journal 2\n";
// The journal of the earlier build: the new file's path, then the path it is renamed to.
constexpr const char* kEarlierJournalHeader = "skry journal 1\n";
// A journal names two files of a slot and their new files (the earlier build by their paths):
// anything longer is none of ours.
constexpr std::size_t kLongestJournal = 1 << 16;

// One rename of a commit, by names alone: the new file called temporary, beside the file that
// the slot file called slotFile names, takes that file's place.
struct JournalEntry {
  std::string slotFile;
  std::string temporary;
  // The earlier build's journals name the folder too: it must be the one the slot's file is in.
  std::string directory;
};

std::string journalText(const std::vector<JournalEntry>& entries) {
  std::string text = kJournalHeader;
  for (const JournalEntry& entry : entries) {
    for (const std::string* name : {&entry.slotFile, &entry.temporary}) {
      text += std::to_string(name->size()) + ' ' + *name + '\n';
    }
  }
  text += "end " + hexOf(checksumOf(text)) + '\n';
  return text;
}

enum class JournalText {
  Whole,    // its checksum holds: the names in it are read
  Cut,      // the start of a journal, cut before its end line: its commit renamed nothing
  Foreign,  // not a journal of this build's commits
};

// Reads the names of a journal's text. A text is Cut when it is the beginning of the header,
// or the header and lines with no end line after them.
JournalText parseJournalNames(const std::string& text, const char* header,
                              std::vector<std::string>& names);

// The earlier build's journal named the renames by paths: they are this slot's only when both
// lie in the folder of the file they replace (the same folder, whatever the spelling), and then
// their names are checked as every journal's are. A folder copied or moved since holds a
// journal of another folder, which is set aside.
JournalText parseEarlierJournal(const std::string& text, std::vector<JournalEntry>& entries) {
  std::vector<std::string> paths;
  const JournalText read = parseJournalNames(text, kEarlierJournalHeader, paths);
  if (read != JournalText::Whole) return read;
  for (std::size_t i = 0; i < paths.size(); i += 2) {
    const std::string temporary = fileNameOf(paths[i]);
    const std::string target = fileNameOf(paths[i + 1]);
    const std::string directory = directoryOf(paths[i + 1]);
    if (!isPlainFileName(temporary) || !isPlainFileName(target) || directory.empty() ||
        directoryOf(paths[i]) != directory) {
      return JournalText::Foreign;
    }
    entries.push_back(JournalEntry{target, temporary, directory});
  }
  return JournalText::Whole;
}

JournalText parseJournal(const std::string& text, std::vector<JournalEntry>& entries) {
  if (text.compare(0, std::strlen(kEarlierJournalHeader), kEarlierJournalHeader) == 0) {
    return parseEarlierJournal(text, entries);
  }
  std::vector<std::string> names;
  const JournalText read = parseJournalNames(text, kJournalHeader, names);
  if (read != JournalText::Whole) return read;
  for (std::size_t i = 0; i < names.size(); i += 2) {
    if (!isPlainFileName(names[i]) || !isPlainFileName(names[i + 1])) {
      return JournalText::Foreign;
    }
    entries.push_back(JournalEntry{names[i], names[i + 1], ""});
  }
  return JournalText::Whole;
}

// The names of a journal's text after header, in pairs, when its checksum holds.
JournalText parseJournalNames(const std::string& text, const char* header,
                              std::vector<std::string>& names) {
  const std::size_t headerSize = std::strlen(header);
  if (text.compare(0, headerSize, header) != 0) {
    const bool cut =
        text.size() < headerSize && text.compare(0, text.size(), header, text.size()) == 0;
    return cut ? JournalText::Cut : JournalText::Foreign;
  }
  const std::size_t endLine = text.rfind("\nend ");
  if (endLine == std::string::npos || endLine + 1 < headerSize) return JournalText::Cut;
  const std::size_t body = endLine + 1;
  if (text.size() != body + 4 + 16 + 1 || text.back() != '\n' ||
      text.compare(body + 4, 16, hexOf(checksumOf(std::string_view(text).substr(0, body)))) != 0) {
    return JournalText::Foreign;
  }
  for (std::size_t at = headerSize; at < body;) {
    // "12 SAVETREE.DAT\n": a name and its length before it.
    const std::size_t space = text.find_first_not_of("0123456789", at);
    if (space == at || space >= body || text[space] != ' ' || space - at > 4) {
      return JournalText::Foreign;
    }
    const std::size_t length = std::strtoul(text.c_str() + at, nullptr, 10);
    if (space + 1 + length + 1 > body || text[space + 1 + length] != '\n') {
      return JournalText::Foreign;
    }
    names.push_back(text.substr(space + 1, length));
    at = space + 1 + length + 1;
  }
  if (names.empty() || names.size() % 2 != 0) return JournalText::Foreign;
  return JournalText::Whole;
}

bool sameFileName(const std::string& a, const std::string& b) {
  return a == b || (fileNamesIgnoreCase() && sameIgnoringAsciiCase(a, b));
}

// A rename of a journal's commit, in paths of this slot.
struct Rename {
  std::string slotFile;
  std::string temporary;
  std::string target;
  bool pending;   // the new file is still there: the rename is still to be made
  bool original;  // target is a .ORG, which is made and never replaced
};

// Whether the new file at temporary is still there (its rename still to be made), when it can
// be one that a commit made: a regular file, with content unless mayBeEmpty. None when it
// cannot be.
std::optional<bool> pendingNewFile(const std::string& temporary, bool mayBeEmpty) {
  const Result<FileStatus> status = statusOf(temporary);
  if (!status) {
    if (status.error().number == ENOENT) return false;
    return std::nullopt;
  }
  if (!status->regular || (status->size == 0 && !mayBeEmpty)) return std::nullopt;
  return true;
}

// The index of the slot file whose name is name or, past the slot files, of the slot file whose
// .ORG it is; none when it names no file of the slot.
std::optional<std::size_t> slotFileIndex(const std::string& name,
                                         const std::vector<std::string>& slotFiles) {
  for (std::size_t index = 0; index < 2 * slotFiles.size(); ++index) {
    const std::string file = index < slotFiles.size()
                                 ? slotFiles[index]
                                 : originalPath(slotFiles[index - slotFiles.size()]);
    if (sameFileName(name, fileNameOf(file))) return index;
  }
  return std::nullopt;
}

// The rename that entry names of the slot file at index (slotFileIndex); none when it cannot be
// one that a commit of this slot made: its new file beside the file that the slot file names (a
// regular file), in the folder that a journal of the earlier build names.
std::optional<Rename> slotFileRename(const JournalEntry& entry, std::size_t index,
                                     const std::vector<std::string>& slotFiles) {
  const bool original = index >= slotFiles.size();
  Rename rename{original ? originalPath(slotFiles[index - slotFiles.size()]) : slotFiles[index], "",
                "", false, original};
  if (original) {
    if (!entry.directory.empty()) return std::nullopt;
    rename.target = rename.slotFile;
  } else {
    Result<std::string> target = resolvedPath(rename.slotFile);
    if (!target) return std::nullopt;
    rename.target = std::move(*target);
    const Result<FileStatus> status = statusOf(rename.target);
    if (!status || !status->regular) return std::nullopt;
  }
  if (!isTemporaryOf(entry.temporary, fileNameOf(rename.target))) return std::nullopt;
  if (!entry.directory.empty()) {
    const Result<FileStatus> named = statusOf(entry.directory);
    const Result<FileStatus> actual = named ? statusOf(directoryOf(rename.target)) : named;
    if (!actual || !sameFile(*named, *actual)) return std::nullopt;
  }
  rename.temporary = joinPath(directoryOf(rename.target), entry.temporary);
  // A slot file is never replaced by an empty one; the oldest state of one may be empty.
  const std::optional<bool> pending = pendingNewFile(rename.temporary, original);
  if (!pending) return std::nullopt;
  rename.pending = *pending;
  return rename;
}

// The rename that entry names of the history, the slot directory's own file, which may not be
// there yet; none when it cannot be one that a commit of this slot made.
std::optional<Rename> historyRename(const JournalEntry& entry, const std::string& directory) {
  if (!entry.directory.empty() || !isTemporaryOf(entry.temporary, kHistoryFileName)) {
    return std::nullopt;
  }
  const std::string history = joinPath(directory, kHistoryFileName);
  Rename rename{history, joinPath(directory, entry.temporary), history, false, false};
  const std::optional<bool> pending = pendingNewFile(rename.temporary, false);
  if (!pending) return std::nullopt;
  rename.pending = *pending;
  return rename;
}

// The renames of a whole journal, when it can be one that a commit of this slot wrote: each of
// its names is one of the slot's files, named once, and a new file made for it beside the file
// it names, which is a regular file with content; the renames are made in order up to where
// the commit was cut. A commit that is a slot's first also names the .ORG of a file that it
// leaves alone, which its new file becomes while there is none. False for any other journal:
// nothing that it names is to be touched.
bool renamesOf(const std::vector<JournalEntry>& entries, const std::string& directory,
               const std::vector<std::string>& slotFiles, std::vector<Rename>& renames) {
  std::set<std::size_t> named;
  for (const JournalEntry& entry : entries) {
    std::optional<Rename> rename;
    if (sameFileName(entry.slotFile, kHistoryFileName)) {
      if (!named.insert(2 * slotFiles.size()).second) return false;
      rename = historyRename(entry, directory);
    } else {
      const std::optional<std::size_t> index = slotFileIndex(entry.slotFile, slotFiles);
      if (!index || !named.insert(*index).second) return false;
      rename = slotFileRename(entry, *index, slotFiles);
    }
    // The commit renames in the journal's order: a new file that is gone while an earlier one
    // is still there was never renamed by it.
    if (!rename || (!rename->pending && !renames.empty() && renames.back().pending)) return false;
    renames.push_back(std::move(*rename));
  }
  return true;
}

// True when path names a file or a link (removed as itself): what a run may have left under
// one of the protocol's names. A directory or a special file there was made by someone else, and
// stays.
bool isLeftFile(const std::string& path) {
  const Result<FileStatus> status = statusOf(path);
  return status && (status->regular || status->symlink);
}

// The new files an interrupted run left in the slot's directories.
std::vector<std::string> staleFiles(const std::string& directory,
                                    const std::vector<std::string>& slotFiles) {
  std::vector<std::string> stale;
  std::set<std::string> seen;
  // Every run looks here: each directory is listed once, though it holds several slot files.
  std::map<std::string, std::vector<std::string>> listings;
  const auto entriesOf = [&listings](const std::string& folder) -> const std::vector<std::string>& {
    auto found = listings.find(folder);
    if (found == listings.end()) found = listings.emplace(folder, directoryEntries(folder)).first;
    return found->second;
  };
  for (const std::string& entry : entriesOf(directory)) {
    const std::string path = joinPath(directory, entry);
    if (isTemporaryOf(entry, kHistoryFileName) && isLeftFile(path) && seen.insert(path).second) {
      stale.push_back(path);
    }
  }
  for (const NamePlace& place : namePlaces(slotFiles)) {
    for (const std::string& entry : entriesOf(place.directory)) {
      const std::string path = joinPath(place.directory, entry);
      if (isTemporaryOf(entry, place.fileName) && isLeftFile(path) && seen.insert(path).second) {
        stale.push_back(path);
      }
    }
  }
  for (const std::string& file : slotFiles) {
    for (const std::string& path : earlierTemporaries(file)) {
      if (isLeftFile(path) && seen.insert(path).second) stale.push_back(path);
    }
  }
  return stale;
}

// After an edit that was interrupted before its commit, or in its rollback: every backup that is
// still a second name of its slot file (which no commit has replaced) was made by that edit and
// is no state of the slot. SAVETREE.BAK goes back to the newest generation before the edit
// first, then the rest go. Each step is complete in itself and the edit's new files are removed
// only after the last, so that a run killed on the way comes back here.
void dropBackupsOfLiveFiles(const std::vector<std::string>& slotFiles) {
  for (const std::string& slotFile : slotFiles) {
    const Result<std::string> target = resolvedPath(slotFile);
    const Result<FileStatus> live = target ? statusOf(*target) : target.error();
    if (!live) continue;
    auto isLive = [&live](const std::string& path) {
      const Result<FileStatus> status = statusOf(path);
      return status && sameFile(*status, *live);
    };
    std::vector<std::string> made;
    std::string previous;  // the newest generation from before the edit
    for (const unsigned number : generationNumbers(slotFile)) {
      const std::string path = generationPath(slotFile, number);
      if (isLive(path)) {
        made.push_back(path);
      } else if (previous.empty()) {
        previous = path;
      }
    }
    const std::string latest = latestBackupPath(slotFile);
    if (isLive(latest)) {
      (void)(previous.empty() ? removeName(latest) : replaceWithLinkOrCopy(previous, latest));
    }
    if (isLive(originalPath(slotFile))) (void)removeName(originalPath(slotFile));
    for (const std::string& path : made) (void)removeName(path);
  }
}

}  // namespace

bool StagedFile::failed(const std::string& name, const SystemError& error,
                        const ErrorReporter& errors) {
  errors.reportError(name, error.number);
  release();
  return false;
}

void StagedFile::release() {
  abandon();
  // Windows removes no directory, and replaces no file, that a handle holds.
  (void)original_.close();
}

Result<FileStatus> StagedFile::openResolved() {
  Result<std::string> target = resolvedPath(slotFile_);
  if (!target) return target.error();
  target_ = std::move(*target);
  const Result<void> opened =
      original_.open(target_, BinaryFile::Mode::Read, BinaryFile::Kinds::RegularNoLink);
  if (!opened) return opened.error();
  return original_.status();
}

bool StagedFile::openOriginal(const ErrorReporter& errors) {
  if (original_.isOpen()) return true;
  // The file that a link names, itself no link: a FIFO or a device there is refused, not waited
  // for (an undo opens it before anything else has read it).
  const Result<FileStatus> status = openResolved();
  if (!status) {
    errors.reportError(slotFile_, status.error().number);
    return false;
  }
  originalStatus_ = *status;
  return true;
}

bool StagedFile::originalSize(std::uint64_t& size, const ErrorReporter& errors) {
  if (!openOriginal(errors)) return false;
  size = originalStatus_.size;
  return true;
}

bool StagedFile::stage(const ErrorReporter& errors) {
  Result<void> opened = SystemError{EEXIST, {}};
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    temporary_ = temporaryBeside(target_);
    opened = staged_.open(temporary_, BinaryFile::Mode::CreateNew);
    if (opened) return true;
    if (opened.error().number != EEXIST) break;
  }
  temporary_.clear();
  errors.reportError(slotFile_, opened.error().number);
  return false;
}

bool StagedFile::begin(const ErrorReporter& errors) {
  std::uint64_t size = 0;
  return writable_ && originalSize(size, errors);
}

void StagedFile::abandonTransaction() {
  if (transaction_ != nullptr) {
    transaction_->abandon();
  } else {
    release();
  }
}

bool StagedFile::writeElsewhere(std::uint64_t offset, const void* bytes, std::size_t count,
                                const ErrorReporter& errors) {
  if (!writable_) return false;
  if (count == 0) return true;  // a write of nothing changes nothing, past the end neither
  if (!changed()) {
    if (!openOriginal(errors)) {
      abandonTransaction();
      return false;
    }
    // Bytes that are there already change nothing.
    bool same = offset + count <= originalStatus_.size;
    const auto* wanted = static_cast<const char*>(bytes);
    char held[kCompareBytes];
    for (std::size_t done = 0; same && done < count;) {
      const std::size_t piece = std::min(count - done, sizeof held);
      const Result<std::size_t> got = original_.readAt(offset + done, held, piece);
      if (!got) {
        errors.reportError(slotFile_, got.error().number);
        abandonTransaction();
        return false;
      }
      same = *got == piece && std::memcmp(held, wanted + done, piece) == 0;
      done += piece;
    }
    if (same) return true;
    // Not value-initialized: only the bytes that a read or a write put there are used.
    if (!buffer_) buffer_.reset(new char[kStreamBufferBytes]);
    if (!stage(errors)) {
      abandonTransaction();
      return false;
    }
  }
  const Result<void> written =
      offset >= pendingStart_ ? streamTo(offset, bytes, count) : writeBehind(offset, bytes, count);
  if (!written) {
    failed(slotFile_, written.error(), errors);
    abandonTransaction();
    return false;
  }
  return true;
}

Result<void> StagedFile::copyOriginal(std::uint64_t end) {
  const std::uint64_t stop = std::min(end, originalStatus_.size);
  while (streamed_ < stop) {
    const std::uint64_t left = stop - streamed_;
    // Long runs of unchanged bytes the system copies itself, past the buffer.
    if (left >= kDirectCopyBytes) {
      if (Result<void> flushed = flushPending(); !flushed) return flushed;
      if (Result<void> copied = staged_.copyFrom(original_, streamed_, stop, streamed_); !copied) {
        return copied;
      }
      streamed_ = stop;
      pendingStart_ = stop;
      break;
    }
    if (pendingBytes_ == kStreamBufferBytes) {
      if (Result<void> flushed = flushPending(); !flushed) return flushed;
    }
    // The buffer is filled whole, past end: the write-backs that follow land on bytes read
    // already, so the old file is read in a few large pieces, not once between two of them.
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(
        originalStatus_.size - streamed_, kStreamBufferBytes - pendingBytes_));
    const Result<std::size_t> got =
        original_.readAt(streamed_, buffer_.get() + pendingBytes_, piece);
    if (!got) return got.error();
    // The file ended early: it changed under the run.
    if (*got != piece) return SystemError{EIO, original_.path()};
    pendingBytes_ += piece;
    streamed_ += piece;
  }
  // Bytes past the old end that a write leaves between: zeros, as a write past the end makes.
  while (streamed_ < end) {
    if (pendingBytes_ == kStreamBufferBytes) {
      if (Result<void> flushed = flushPending(); !flushed) return flushed;
    }
    const std::size_t piece = static_cast<std::size_t>(
        std::min<std::uint64_t>(end - streamed_, kStreamBufferBytes - pendingBytes_));
    std::memset(buffer_.get() + pendingBytes_, 0, piece);
    pendingBytes_ += piece;
    streamed_ += piece;
  }
  return done();
}

Result<void> StagedFile::streamTo(std::uint64_t offset, const void* bytes, std::size_t count) {
  if (Result<void> copied = copyOriginal(offset); !copied) return copied;
  const auto* from = static_cast<const char*>(bytes);
  // The part of the write on bytes read ahead goes over them in the buffer.
  const std::size_t over =
      static_cast<std::size_t>(std::min<std::uint64_t>(count, streamed_ - offset));
  if (over != 0) std::memcpy(buffer_.get() + (offset - pendingStart_), from, over);
  // The rest follows what is streamed.
  for (std::size_t done = over; done < count;) {
    if (pendingBytes_ == kStreamBufferBytes) {
      if (Result<void> flushed = flushPending(); !flushed) return flushed;
    }
    const std::size_t left = count - done;
    if (pendingBytes_ == 0 && left >= kStreamBufferBytes) {
      // As large as the buffer: into the new file itself.
      if (Result<void> written = staged_.writeAt(streamed_, from + done, left); !written) {
        return written;
      }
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
  return done();
}

Result<void> StagedFile::writeBehind(std::uint64_t offset, const void* bytes, std::size_t count) {
  // A write behind what is streamed (after the walk, in any order): into the new file itself.
  if (Result<void> flushed = flushPending(); !flushed) return flushed;
  if (Result<void> written = staged_.writeAt(offset, bytes, count); !written) return written;
  if (offset + count > streamed_) {
    streamed_ = offset + count;
    pendingStart_ = streamed_;
  }
  return done();
}

Result<void> StagedFile::flushPending() {
  if (pendingBytes_ == 0) return done();
  if (Result<void> written = staged_.writeAt(pendingStart_, buffer_.get(), pendingBytes_);
      !written) {
    return written;
  }
  staged_.startWriteBack(pendingStart_, pendingBytes_);
  pendingStart_ += pendingBytes_;
  pendingBytes_ = 0;
  return done();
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
    if (const Result<void> copied = staged_.copyFrom(original_, range.begin, range.end, at);
        !copied) {
      return failed(slotFile_, copied.error(), errors);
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
  BinaryFile from;
  const Result<void> opened =
      from.open(source, BinaryFile::Mode::Read, BinaryFile::Kinds::RegularNoLink);
  const Result<FileStatus> status = opened ? from.status() : opened.error();
  if (!status) {
    errors.reportError(source, status.error().number);
    return false;
  }
  if (status->size == 0) {
    errors.reportError(source, EINVAL);
    return false;
  }
  if (!stage(errors)) return false;
  rebuilt_ = true;  // written whole: nothing of the slot file follows
  if (const Result<void> copied = staged_.copyFrom(from, 0, status->size, 0); !copied) {
    const bool failedRead = copied.error().path == from.path();
    return failed(failedRead ? source : slotFile_, copied.error(), errors);
  }
  return true;
}

bool StagedFile::createReplacement(BinaryFile& fresh, const ErrorReporter& errors) {
  if (!openOriginal(errors)) return false;
  abandon();
  Result<void> opened = SystemError{EEXIST, {}};
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    temporary_ = temporaryBeside(target_);
    opened = fresh.open(temporary_, BinaryFile::Mode::CreateNew);
    if (opened) {
      replacement_ = true;
      return true;
    }
    if (opened.error().number != EEXIST) break;
  }
  temporary_.clear();
  errors.reportError(slotFile_, opened.error().number);
  return false;
}

bool StagedFile::writeReplacement(const Fill& fill, const ErrorReporter& errors) {
  if (!writable_) return false;
  BinaryFile fresh;
  if (!createReplacement(fresh, errors)) return false;
  Result<void> written = fill(fresh);
  if (written) written = fresh.flush();  // synced with its mode and owner when the slot commits
  const Result<void> closed = fresh.close();
  if (written) written = closed;
  if (!written) {
    // The new file's failure is the slot file's.
    const SystemError& error = written.error();
    const std::string name = error.path == temporary_ ? slotFile_ : error.path;
    abandon();
    errors.reportError(name, error.number);
    return false;
  }
  settleReplacement();
  return true;
}

bool StagedFile::closeReading(BinaryFile& reading, const ErrorReporter& errors) {
  const Result<void> closed = reading.close();
  if (closed) return true;
  errors.reportError(slotFile_, closed.error().number);
  if (writable_) abandonTransaction();
  return false;
}

void StagedFile::settleReplacement() {
  if (!replacement_ || !changed()) return;
  const Result<FileStatus> written = statusOf(temporary_);
  if (written && written->size == originalStatus_.size && sameContents(temporary_, target_)) {
    abandon();
  }
}

bool StagedFile::finish(const ErrorReporter& errors) {
  if (!changed() || finished_) return true;
  Result<void> made = done();
  if (replacement_) {
    made = staged_.open(temporary_, BinaryFile::Mode::ReadWrite, BinaryFile::Kinds::RegularNoLink);
  } else if (!rebuilt_) {
    // The rest of a file written in place: the old bytes after the last write.
    made = copyOriginal(originalStatus_.size);
    if (made) made = flushPending();
  }
  if (made) made = staged_.takeAttributes(originalStatus_, false);
  if (made) made = staged_.sync();
  if (made) made = staged_.close();
  if (!made) return failed(slotFile_, made.error(), errors);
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

SlotEdit::SlotEdit(std::string directory, std::vector<std::string> slotFiles, bool writable)
    : directory_(std::move(directory)), slotFiles_(std::move(slotFiles)) {
  for (const std::string& file : slotFiles_) {
    files_.push_back(std::make_unique<StagedFile>(file, this, writable));
  }
}

void SlotEdit::abandon() {
  for (auto& file : files_) file->release();
}

// What one commit renames: the changed files' new files and the new .ORG files of the files it
// leaves alone, in that order, their names made ready before the journal. From there on the
// commit allocates nothing that it needs (the names ready for the system's calls, which on
// Windows would convert them as they go).
struct SlotEdit::Plan {
  Plan(const std::string& directory, const std::vector<std::string>& slotFiles)
      : generations(directory, slotFiles), journal(journalPath(directory)) {}

  std::vector<std::size_t> changed;
  std::vector<std::string> targets;
  GenerationKeeper generations;
  std::vector<GenerationKeeper::Original> originals;
  bool journaled = false;
  PreparedPath journal;
  std::set<std::string> directories;
  std::vector<PreparedPath> temporaries;
  std::vector<PreparedPath> renamedTo;
  std::string historyTemporary;    // the history's new file, renamed last
  bool historyHandedOver = false;  // from the renames on, the commit or recovery owns it

  ~Plan() {
    // A commit cut before its renames (a failed allocation) leaves no new history behind.
    if (historyTemporary.empty() || historyHandedOver) return;
    try {
      (void)removeName(historyTemporary);
    } catch (const std::bad_alloc&) {
    }
  }
};

namespace {

// True (reported) when the commit of file would replace a file with the read-only attribute
// (the slot file, or its latest backup) and the system refuses such a rename: Windows does,
// Wine run as root does not; the system is asked, with two new files beside the one replaced,
// before any backup is made. Nothing of the slot is changed by then.
bool readOnlyRefused(const StagedFile& file, const ErrorReporter& errors) {
  const std::string latest = latestBackupPath(file.slotFile());
  for (const std::string* replaced : {&file.target(), &latest}) {
    if (!hasReadOnlyAttribute(*replaced)) continue;
    bool replaces = true;
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
      const Result<bool> asked =
          renameReplacesReadOnly(temporaryBeside(*replaced), temporaryBeside(*replaced));
      if (asked) {
        replaces = *asked;
        break;
      }
      if (asked.error().number != EEXIST || attempt + 1 == kTemporaryNameTries) {
        errors.reportError(directoryOf(*replaced), asked.error().number);
        return true;
      }
    }
    if (replaces) return false;  // as any other file
    const std::string& shown = replaced == &latest ? latest : file.slotFile();
    errors.writeLine(shown +
                     ": the file has the read-only attribute, which keeps Windows from replacing "
                     "it; nothing was changed.");
    return true;
  }
  return false;
}

}  // namespace

SlotEdit::CommitResult SlotEdit::commit(const ErrorReporter& errors, bool dryRun) {
  Plan plan(directory_, slotFiles_);
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i]->changed()) plan.changed.push_back(i);
  }
  if (plan.changed.empty() && !(history_ && historyAlways_)) {
    abandon();
    return Outcome::Unchanged;
  }
  for (const std::size_t i : plan.changed) {
    if (!files_[i]->finish(errors) || readOnlyRefused(*files_[i], errors)) {
      abandon();
      return Failure::Untouched;
    }
  }
  if (dryRun) {
    abandon();
    return Outcome::DryRun;
  }
  if (!prepare(plan, errors)) {
    abandon();
    return Failure::Untouched;
  }
  if (plan.journaled && !writeJournal(plan, errors)) {
    plan.generations.takeBack();
    abandon();
    return Failure::Untouched;
  }
  plan.historyHandedOver = true;
  if (CommitResult renamed = rename(plan, errors); !renamed) return renamed;
  return makeDurable(plan, errors);
}

// The backups of the files as they are, and the names of the renames made ready.
bool SlotEdit::prepare(Plan& plan, const ErrorReporter& errors) {
  plan.targets.assign(files_.size(), std::string());
  for (const std::size_t i : plan.changed) plan.targets[i] = files_[i]->target();
  if (keepsGeneration_ && !plan.changed.empty() &&
      !plan.generations.keep(plan.changed, plan.targets, errors)) {
    return false;
  }
  // The new .ORG files of the files the edit leaves alone are renamed with the edit's own.
  plan.originals = plan.generations.originals();
  if (history_ && !writeHistory(plan, errors)) {
    plan.generations.takeBack();
    return false;
  }
  const std::size_t renames =
      plan.changed.size() + plan.originals.size() + (plan.historyTemporary.empty() ? 0 : 1);
  plan.journaled = renames > 1;
  plan.directories.insert(directory_);
  plan.temporaries.reserve(renames);
  plan.renamedTo.reserve(renames);
  for (const std::size_t i : plan.changed) {
    plan.directories.insert(directoryOf(plan.targets[i]));
    plan.temporaries.emplace_back(files_[i]->temporary());
    plan.renamedTo.emplace_back(plan.targets[i]);
  }
  for (const GenerationKeeper::Original& original : plan.originals) {
    plan.temporaries.emplace_back(original.temporary);
    plan.renamedTo.emplace_back(original.original);
  }
  if (!plan.historyTemporary.empty()) {
    plan.temporaries.emplace_back(plan.historyTemporary);
    plan.renamedTo.emplace_back(joinPath(directory_, kHistoryFileName));
  }
  return true;
}

bool SlotEdit::writeHistory(Plan& plan, const ErrorReporter& errors) {
  std::vector<FileStatus> after(files_.size());
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const std::string& path = files_[i]->changed() ? files_[i]->temporary() : files_[i]->slotFile();
    const Result<std::string> target = resolvedPath(path);
    const Result<FileStatus> status = target ? statusOf(*target) : target.error();
    after[i] = status ? *status : FileStatus{};
  }
  const std::string text = history_(plan.generations.number(), after);
  const std::string path = joinPath(directory_, kHistoryFileName);
  Result<void> written = SystemError{EEXIST, {}};
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    // Named in the plan before it is made, so that a failed allocation from here on removes it.
    plan.historyTemporary = temporaryBeside(path);
    BinaryFile file;
    written = file.open(plan.historyTemporary, BinaryFile::Mode::CreateNew);
    if (!written) {
      plan.historyTemporary.clear();
      if (written.error().number == EEXIST) continue;
      break;
    }
    written = file.write(text.data(), text.size());
    if (written) written = file.sync();
    if (written) written = file.close();
    if (written) return true;
    (void)file.close();
    (void)removeName(plan.historyTemporary);
    plan.historyTemporary.clear();
    break;
  }
  errors.reportError(path, written.error().number);
  return false;
}

bool SlotEdit::writeJournal(const Plan& plan, const ErrorReporter& errors) {
  std::vector<JournalEntry> entries;
  entries.reserve(plan.changed.size() + plan.originals.size());
  for (const std::size_t i : plan.changed) {
    entries.push_back({fileNameOf(files_[i]->slotFile()), fileNameOf(files_[i]->temporary()), ""});
  }
  for (const GenerationKeeper::Original& original : plan.originals) {
    entries.push_back({fileNameOf(original.original), fileNameOf(original.temporary), ""});
  }
  if (!plan.historyTemporary.empty()) {
    entries.push_back({kHistoryFileName, fileNameOf(plan.historyTemporary), ""});
  }
  const std::string text = journalText(entries);
  const std::string& path = plan.journal.path();
  BinaryFile journal;
  Result<void> written = journal.open(path, BinaryFile::Mode::CreateNew);
  if (written) {
    written = journal.writeAt(0, text.data(), text.size());
    if (written) written = journal.sync();
    if (written) written = journal.close();
    if (written) written = syncDirectory(directory_);
    if (written) {
      for (const std::size_t i : plan.changed) files_[i]->journaled();
      return true;
    }
    (void)journal.close();
    (void)removeName(path);
  }
  errors.reportError(path, written.error().number);
  return false;
}

// The renames in the plan's order. A failure at the first leaves the slot as it was (Untouched);
// one after it leaves the journal to finish the commit at the next run (Unfinished).
SlotEdit::CommitResult SlotEdit::rename(Plan& plan, const ErrorReporter& errors) {
  for (std::size_t k = 0; k < plan.temporaries.size(); ++k) {
    StagedFile* file = k < plan.changed.size() ? files_[plan.changed[k]].get() : nullptr;
    const Result<void> renamed = renameReplacing(plan.temporaries[k], plan.renamedTo[k]);
    if (renamed) {
      if (file != nullptr) file->committed();
      plan.generations.committed();
      continue;
    }
    // Everything is put right first and reported after: the report allocates, and an
    // allocation that fails there must find the slot as it was.
    const int error = renamed.error().number;
    const std::string& failed = file != nullptr ? file->slotFile() : plan.renamedTo[k].path();
    if (k == 0) {
      // Nothing is renamed: the journal goes first, then the backups, and the new files last,
      // so that a run killed on the way leaves them for the next run to see.
      if (plan.journaled) (void)removeName(plan.journal);
      plan.generations.takeBack();
      for (const PreparedPath& temporary : plan.temporaries) (void)removeName(temporary);
      abandon();
      errors.reportError(failed, error);
      return Failure::Untouched;
    }
    // The journal finishes the commit at the next run; its new files must stay.
    for (std::size_t rest = k; rest < plan.changed.size(); ++rest) {
      files_[plan.changed[rest]]->committed();
    }
    errors.reportError(failed, error);
    errors.writeLine(directory_ + ": the next run of skry on this slot finishes this edit.");
    return Failure::Unfinished;
  }
  return Outcome::Committed;
}

// The renames made lasting: their directories synced, then the journal removed; then the
// generations beyond the kept ones go.
SlotEdit::CommitResult SlotEdit::makeDurable(Plan& plan, const ErrorReporter& errors) {
  bool synced = true;
  for (const std::string& directory : plan.directories) {
    if (const Result<void> made = syncDirectory(directory); !made) {
      errors.report(made.error());
      synced = false;
    }
  }
  if (plan.journaled && removeName(plan.journal)) (void)syncDirectory(directory_);
  try {
    plan.generations.prune();
  } catch (const std::bad_alloc&) {
    // The edit is made: an old generation too many is removed by the next edit.
  }
  if (!synced) return Failure::Unfinished;
  return Outcome::Committed;
}

bool recoveryNeeded(const std::string& directory, const std::vector<std::string>& slotFiles) {
  return statusOf(journalPath(directory)).has_value() || !staleFiles(directory, slotFiles).empty();
}

namespace {

// A renumbering or a pruning left in the slot's journal, its steps made and the journal
// removed. A renumbering comes before its edit's commit, which never came (RolledBack); a
// pruning after it (pruned).
Result<Recovery> finishGenerations(const std::string& directory,
                                   const std::vector<std::string>& slotFiles,
                                   const std::string& text, bool& pruned) {
  const Result<bool> renumbering = finishGenerationRecord(text, directory, slotFiles);
  if (!renumbering) return renumbering.error();
  if (const Result<void> removed = removeName(journalPath(directory)); !removed) {
    return removed.error();
  }
  pruned = !*renumbering;
  return *renumbering ? Recovery::RolledBack : Recovery::Nothing;
}

// The text of the journal, read only, never through a link nor from a special file; closed
// when this returns, as Windows removes no file that is open.
Result<std::string> readJournal(const std::string& journal) {
  BinaryFile file;
  char block[kLongestJournal + 1];
  if (const Result<void> opened = file.open(journal, BinaryFile::Mode::Read); !opened) {
    return opened.error();
  }
  const Result<std::size_t> got = file.read(block, sizeof block);
  if (!got) return got.error();
  return std::string(block, *got);
}

// A journal that is none of this slot's commits, renamed SKRY.BAD with nothing else touched.
Recovery setAside(const std::string& directory, const std::string& journal,
                  const ErrorReporter& errors) {
  if (const Result<void> renamed = renameReplacing(journal, setAsideJournalPath(directory));
      !renamed) {
    errors.report(renamed.error());
    return Recovery::SetAside;
  }
  (void)syncDirectory(directory);
  errors.writeLine(directory + ": set aside " + kJournalFileName + " as " +
                   kSetAsideJournalFileName +
                   ": it is no journal of this slot, and nothing it names was touched.");
  return Recovery::SetAside;
}

// The renames of a whole journal that are still to be made, and their directories synced. A
// rename that fails is the slot file's failure.
Result<void> makeRenames(const std::string& directory, const std::vector<Rename>& renames) {
  std::set<std::string> directories{directory};
  for (const Rename& rename : renames) {
    // A .ORG that is there stays; the new file beside it is removed with the others.
    if (rename.original && statusOf(rename.target)) continue;
    if (rename.pending) {
      const Result<void> renamed = renameReplacing(rename.temporary, rename.target);
      if (!renamed) return renamed.error().at(rename.slotFile);
    }
    directories.insert(directoryOf(rename.target));
  }
  for (const std::string& place : directories) {
    if (Result<void> synced = syncDirectory(place); !synced) return synced;
  }
  return done();
}

// What the journal in the slot's directory asks for: Finished when it was a whole journal of
// this slot and its renames are made; RolledBack when it was cut before its commit (removed);
// SetAside when it is none of this slot's commits. Nothing when there is none, and when it was
// the pruning after a commit (pruned).
Result<Recovery> finishJournal(const std::string& directory,
                               const std::vector<std::string>& slotFiles, bool& pruned,
                               const ErrorReporter& errors) {
  const std::string journal = journalPath(directory);
  const Result<FileStatus> status = statusOf(journal);
  if (!status) return Recovery::Nothing;
  std::string text;
  std::vector<JournalEntry> entries;
  JournalText read = JournalText::Foreign;
  if (status->regular && status->size <= kLongestJournal) {
    Result<std::string> readText = readJournal(journal);
    if (!readText) return readText.error();
    text = std::move(*readText);
    read = parseJournal(text, entries);
  }
  if (isGenerationRecord(text)) return finishGenerations(directory, slotFiles, text, pruned);
  std::vector<Rename> renames;
  if (read == JournalText::Whole && !renamesOf(entries, directory, slotFiles, renames)) {
    read = JournalText::Foreign;
  }
  if (read == JournalText::Foreign) return setAside(directory, journal, errors);
  // A journal that was cut was never synced, so no rename of its commit has happened.
  if (read == JournalText::Whole) {
    if (const Result<void> made = makeRenames(directory, renames); !made) return made.error();
  }
  if (const Result<void> removed = removeName(journal); !removed) return removed.error();
  return read == JournalText::Whole ? Recovery::Finished : Recovery::RolledBack;
}

}  // namespace

Result<Recovery> recoverSlot(const std::string& directory,
                             const std::vector<std::string>& slotFiles,
                             const ErrorReporter& errors) {
  bool pruned = false;
  Result<Recovery> found = finishJournal(directory, slotFiles, pruned, errors);
  // A journal set aside leaves everything else as it is for this run.
  if (!found || *found == Recovery::SetAside) return found;
  Recovery recovery = *found;
  const std::vector<std::string> stale = staleFiles(directory, slotFiles);
  if (!stale.empty() && recovery == Recovery::Nothing) recovery = Recovery::RolledBack;
  if (recovery == Recovery::RolledBack) dropBackupsOfLiveFiles(slotFiles);
  for (const std::string& path : stale) {
    if (const Result<void> removed = removeName(path); !removed) return removed.error();
  }
  // A run interrupted in the pruning after its commit had made its edit, unless it left new
  // files: then it pruned before its commit, as it renumbered.
  if (pruned && recovery == Recovery::Nothing) recovery = Recovery::Finished;
  if (recovery == Recovery::Finished) {
    errors.writeLine(directory + ": finished the edit of a skry run that was interrupted.");
  } else if (recovery == Recovery::RolledBack) {
    errors.writeLine(directory +
                     ": removed what an interrupted skry run left; the slot is as it was.");
  }
  return recovery;
}

}  // namespace store
