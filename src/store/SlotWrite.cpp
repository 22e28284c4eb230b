#include "store/SlotWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <set>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ReadOnly.h"
#include "store/Checksum.h"
#include "store/Generations.h"

using namespace text;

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
      text.compare(body + 4, 16, hexOf(checksumOf(text.substr(0, body)))) != 0) {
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
    // The history is the slot directory's own file, which may not be there yet.
    if (sameFileName(entry.slotFile, kHistoryFileName)) {
      const std::string history = joinPath(directory, kHistoryFileName);
      FileStatus status;
      if (!entry.directory.empty() || !named.insert(2 * slotFiles.size()).second ||
          !isTemporaryOf(entry.temporary, kHistoryFileName)) {
        return false;
      }
      Rename rename{history, joinPath(directory, entry.temporary), history, false, false};
      errno = 0;
      if (statusOf(rename.temporary, status)) {
        if (!status.regular || status.size == 0) return false;
        rename.pending = true;
      } else if (errno != ENOENT) {
        return false;
      }
      if (!rename.pending && !renames.empty() && renames.back().pending) return false;
      renames.push_back(rename);
      continue;
    }
    std::size_t index = 0;
    while (index < 2 * slotFiles.size() &&
           !sameFileName(entry.slotFile,
                         fileNameOf(index < slotFiles.size()
                                        ? slotFiles[index]
                                        : originalPath(slotFiles[index - slotFiles.size()])))) {
      ++index;
    }
    if (index == 2 * slotFiles.size() || !named.insert(index).second) return false;
    const bool original = index >= slotFiles.size();
    Rename rename{original ? originalPath(slotFiles[index - slotFiles.size()]) : slotFiles[index],
                  "", "", false, original};
    FileStatus status;
    if (original) {
      if (!entry.directory.empty()) return false;
      rename.target = rename.slotFile;
    } else if (!resolvedPath(rename.slotFile, rename.target) || !statusOf(rename.target, status) ||
               !status.regular) {
      return false;
    }
    if (!isTemporaryOf(entry.temporary, fileNameOf(rename.target))) return false;
    FileStatus named;
    FileStatus actual;
    if (!entry.directory.empty() &&
        (!statusOf(entry.directory, named) || !statusOf(directoryOf(rename.target), actual) ||
         !sameFile(named, actual))) {
      return false;
    }
    rename.temporary = joinPath(directoryOf(rename.target), entry.temporary);
    errno = 0;
    if (statusOf(rename.temporary, status)) {
      // A slot file is never replaced by an empty one; the oldest state of one may be empty.
      if (!status.regular || (status.size == 0 && !original)) return false;
      rename.pending = true;
    } else if (errno != ENOENT) {
      return false;
    }
    // The commit renames in the journal's order: a new file that is gone while an earlier one
    // is still there was never renamed by it.
    if (rename.pending || renames.empty() || !renames.back().pending) {
      renames.push_back(rename);
      continue;
    }
    return false;
  }
  return true;
}

// True when path names a file or a link (removed as itself): what a run may have left under
// one of the protocol's names. A directory or a special file there was made by someone else, and
// stays.
bool isLeftFile(const std::string& path) {
  FileStatus status;
  return statusOf(path, status) && (status.regular || status.symlink);
}

// The new files an interrupted run left in the slot's directories.
std::vector<std::string> staleFiles(const std::string& directory,
                                    const std::vector<std::string>& slotFiles) {
  std::vector<std::string> stale;
  std::set<std::string> seen;
  for (const std::string& entry : directoryEntries(directory)) {
    const std::string path = joinPath(directory, entry);
    if (isTemporaryOf(entry, kHistoryFileName) && isLeftFile(path) && seen.insert(path).second) {
      stale.push_back(path);
    }
  }
  for (const NamePlace& place : namePlaces(slotFiles)) {
    for (const std::string& entry : directoryEntries(place.directory)) {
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
    std::string target;
    FileStatus live;
    if (!resolvedPath(slotFile, target) || !statusOf(target, live)) continue;
    auto isLive = [&live](const std::string& path) {
      FileStatus status;
      return statusOf(path, status) && sameFile(status, live);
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
  if (!resolvedPath(slotFile_, target_) ||
      !original_.open(target_, BinaryFile::Mode::Read, BinaryFile::Kinds::RegularNoLink) ||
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
    if (staged_.open(temporary_, BinaryFile::Mode::CreateNew)) return true;
    if (errno != EEXIST) break;
  }
  temporary_.clear();
  errors.reportError(slotFile_);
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
      std::size_t got = 0;
      errno = 0;
      if (!original_.readAt(offset + done, held, piece, got)) {
        errors.reportError(slotFile_);
        abandonTransaction();
        return false;
      }
      same = got == piece && std::memcmp(held, wanted + done, piece) == 0;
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
  errno = 0;
  if (!(offset >= pendingStart_ ? streamTo(offset, bytes, count)
                                : writeBehind(offset, bytes, count))) {
    failed(slotFile_, errors);
    abandonTransaction();
    return false;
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
  BinaryFile from;
  FileStatus status;
  errno = 0;
  if (!from.open(source, BinaryFile::Mode::Read, BinaryFile::Kinds::RegularNoLink) ||
      !from.status(status)) {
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

bool StagedFile::writeReplacement(const Fill& fill, const ErrorReporter& errors) {
  if (!writable_) return false;
  BinaryFile fresh;
  if (!createReplacement(fresh, errors)) return false;
  std::string failedName;
  errno = 0;
  bool written = fill(fresh, failedName);
  if (written) {
    failedName.clear();
    written = fresh.flush();  // synced with its mode and owner when the slot commits
  }
  const int error = errno;
  if (!fresh.close() && written) {
    written = false;
  } else {
    errno = error;
  }
  if (!written) {
    const int failure = errno;
    abandon();
    errors.reportError(failedName.empty() ? slotFile_ : failedName, failure);
    return false;
  }
  settleReplacement();
  return true;
}

bool StagedFile::closeReading(BinaryFile& reading, const ErrorReporter& errors) {
  errno = 0;
  if (reading.close()) return true;
  errors.reportError(slotFile_);
  if (writable_) abandonTransaction();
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
  if (replacement_ &&
      !staged_.open(temporary_, BinaryFile::Mode::ReadWrite, BinaryFile::Kinds::RegularNoLink)) {
    return failed(slotFile_, errors);
  }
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
      errno = 0;
      if (renameReplacesReadOnly(temporaryBeside(*replaced), temporaryBeside(*replaced),
                                 replaces)) {
        break;
      }
      if (errno != EEXIST || attempt + 1 == kTemporaryNameTries) {
        errors.reportError(directoryOf(*replaced));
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

SlotEdit::Outcome SlotEdit::commit(const ErrorReporter& errors, bool dryRun) {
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
      return Outcome::Failed;
    }
  }
  if (dryRun) {
    abandon();
    return Outcome::DryRun;
  }
  if (!prepare(plan, errors)) {
    abandon();
    return Outcome::Failed;
  }
  if (plan.journaled && !writeJournal(plan, errors)) {
    plan.generations.takeBack();
    abandon();
    return Outcome::Failed;
  }
  plan.historyHandedOver = true;
  const Outcome renamed = rename(plan, errors);
  if (renamed != Outcome::Committed) return renamed;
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
    std::string target;
    const std::string& path = files_[i]->changed() ? files_[i]->temporary() : files_[i]->slotFile();
    if (!resolvedPath(path, target) || !statusOf(target, after[i])) after[i] = FileStatus{};
  }
  const std::string text = history_(plan.generations.number(), after);
  const std::string path = joinPath(directory_, kHistoryFileName);
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    // Named in the plan before it is made, so that a failed allocation from here on removes it.
    plan.historyTemporary = temporaryBeside(path);
    BinaryFile file;
    errno = 0;
    if (!file.open(plan.historyTemporary, BinaryFile::Mode::CreateNew)) {
      plan.historyTemporary.clear();
      if (errno == EEXIST) continue;
      break;
    }
    if (file.write(text.data(), text.size()) && file.sync() && file.close()) return true;
    const int error = errno;
    (void)file.close();
    (void)removeName(plan.historyTemporary);
    plan.historyTemporary.clear();
    errno = error;
    break;
  }
  errors.reportError(path);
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
  errno = 0;
  if (journal.open(path, BinaryFile::Mode::CreateNew)) {
    if (journal.writeAt(0, text.data(), text.size()) && journal.sync() && journal.close() &&
        syncDirectory(directory_)) {
      for (const std::size_t i : plan.changed) files_[i]->journaled();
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

// The renames in the plan's order. A failure at the first leaves the slot as it was (Failed);
// one after it leaves the journal to finish the commit at the next run (Unfinished).
SlotEdit::Outcome SlotEdit::rename(Plan& plan, const ErrorReporter& errors) {
  for (std::size_t k = 0; k < plan.temporaries.size(); ++k) {
    StagedFile* file = k < plan.changed.size() ? files_[plan.changed[k]].get() : nullptr;
    errno = 0;
    if (renameReplacing(plan.temporaries[k], plan.renamedTo[k])) {
      if (file != nullptr) file->committed();
      plan.generations.committed();
      continue;
    }
    // Everything is put right first and reported after: the report allocates, and an
    // allocation that fails there must find the slot as it was.
    const int error = errno;
    const std::string& failed = file != nullptr ? file->slotFile() : plan.renamedTo[k].path();
    if (k == 0) {
      // Nothing is renamed: the journal goes first, then the backups, and the new files last,
      // so that a run killed on the way leaves them for the next run to see.
      if (plan.journaled) (void)removeName(plan.journal);
      plan.generations.takeBack();
      for (const PreparedPath& temporary : plan.temporaries) (void)removeName(temporary);
      abandon();
      errno = error;
      errors.reportError(failed);
      return Outcome::Failed;
    }
    // The journal finishes the commit at the next run; its new files must stay.
    for (std::size_t rest = k; rest < plan.changed.size(); ++rest) {
      files_[plan.changed[rest]]->committed();
    }
    errno = error;
    errors.reportError(failed);
    errors.writeLine(directory_ + ": the next run of skry on this slot finishes this edit.");
    return Outcome::Unfinished;
  }
  return Outcome::Committed;
}

// The renames made lasting: their directories synced, then the journal removed; then the
// generations beyond the kept ones go.
SlotEdit::Outcome SlotEdit::makeDurable(Plan& plan, const ErrorReporter& errors) {
  bool synced = true;
  for (const std::string& directory : plan.directories) {
    errno = 0;
    if (!syncDirectory(directory)) {
      errors.reportError(directory);
      synced = false;
    }
  }
  if (plan.journaled && removeName(plan.journal)) (void)syncDirectory(directory_);
  try {
    plan.generations.prune();
  } catch (const std::bad_alloc&) {
    // The edit is made: an old generation too many is removed by the next edit.
  }
  return synced ? Outcome::Committed : Outcome::Unfinished;
}

bool recoveryNeeded(const std::string& directory, const std::vector<std::string>& slotFiles) {
  FileStatus status;
  return statusOf(journalPath(directory), status) || !staleFiles(directory, slotFiles).empty();
}

namespace {

// A renumbering or a pruning left in the slot's journal, its steps made and the journal
// removed. A renumbering comes before its edit's commit, which never came (RolledBack); a
// pruning after it (pruned).
Recovery finishGenerations(const std::string& directory, const std::vector<std::string>& slotFiles,
                           const std::string& text, bool& pruned, const ErrorReporter& errors) {
  bool renumbering = false;
  if (!finishGenerationRecord(text, directory, slotFiles, renumbering, errors)) {
    return Recovery::Failed;
  }
  errno = 0;
  if (!removeName(journalPath(directory))) {
    errors.reportError(journalPath(directory));
    return Recovery::Failed;
  }
  pruned = !renumbering;
  return renumbering ? Recovery::RolledBack : Recovery::Nothing;
}

// What the journal in the slot's directory asks for: Finished when it was a whole journal of
// this slot and its renames are made; RolledBack when it was cut before its commit (removed);
// SetAside when it is none of this slot's commits. Nothing when there is none, and when it was
// the pruning after a commit (pruned).
Recovery finishJournal(const std::string& directory, const std::vector<std::string>& slotFiles,
                       bool& pruned, const ErrorReporter& errors) {
  const std::string journal = journalPath(directory);
  FileStatus status;
  if (!statusOf(journal, status)) return Recovery::Nothing;
  std::string text;
  std::vector<JournalEntry> entries;
  std::vector<Rename> renames;
  JournalText read = JournalText::Foreign;
  if (status.regular && status.size <= kLongestJournal) {
    // Read only, never through a link nor from a special file.
    BinaryFile file;
    char block[kLongestJournal + 1];
    errno = 0;
    if (!file.open(journal, BinaryFile::Mode::Read)) {
      errors.reportError(journal);
      return Recovery::Failed;
    }
    text.assign(block, file.read(block, sizeof block));
    if (file.failed()) {
      errors.reportError(journal);
      return Recovery::Failed;
    }
    read = parseJournal(text, entries);
  }
  // Closed first: Windows removes no file that is open.
  if (isGenerationRecord(text)) {
    return finishGenerations(directory, slotFiles, text, pruned, errors);
  }
  if (read == JournalText::Whole && !renamesOf(entries, directory, slotFiles, renames)) {
    read = JournalText::Foreign;
  }
  if (read == JournalText::Foreign) {
    errno = 0;
    if (!renameReplacing(journal, setAsideJournalPath(directory))) {
      errors.reportError(journal);
      return Recovery::SetAside;
    }
    (void)syncDirectory(directory);
    errors.writeLine(directory + ": set aside " + kJournalFileName + " as " +
                     kSetAsideJournalFileName +
                     ": it is no journal of this slot, and nothing it names was touched.");
    return Recovery::SetAside;
  }
  // A journal that was cut was never synced, so no rename of its commit has happened.
  if (read == JournalText::Whole) {
    std::set<std::string> directories{directory};
    for (const Rename& rename : renames) {
      FileStatus there;
      // A .ORG that is there stays; the new file beside it is removed with the others.
      if (rename.original && statusOf(rename.target, there)) continue;
      errno = 0;
      if (rename.pending && !renameReplacing(rename.temporary, rename.target)) {
        errors.reportError(rename.slotFile);
        return Recovery::Failed;
      }
      directories.insert(directoryOf(rename.target));
    }
    for (const std::string& place : directories) {
      errno = 0;
      if (!syncDirectory(place)) {
        errors.reportError(place);
        return Recovery::Failed;
      }
    }
  }
  errno = 0;
  if (!removeName(journal)) {
    errors.reportError(journal);
    return Recovery::Failed;
  }
  return read == JournalText::Whole ? Recovery::Finished : Recovery::RolledBack;
}

}  // namespace

Recovery recoverSlot(const std::string& directory, const std::vector<std::string>& slotFiles,
                     const ErrorReporter& errors) {
  bool pruned = false;
  Recovery recovery = finishJournal(directory, slotFiles, pruned, errors);
  // A journal set aside leaves everything else as it is for this run.
  if (recovery == Recovery::Failed || recovery == Recovery::SetAside) return recovery;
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
