#pragma once
// The write protocol of every edit. A run never writes a slot file in place: the new contents
// go into a new file beside the file they replace (beside a symlink's target, so the link stays
// a link), made under a fresh name that no entry has (never through an existing name), written,
// synced, given the old file's mode and owner, and committed by a rename over the old file.
// Before the rename the old file becomes the newest backup generation (Generations.h). A commit
// that renames two files (both slot files, or a slot's first edit of one, which also gives the
// other its .ORG) first writes and syncs a journal, SKRY.JNL in the slot's directory, that
// names the renames, and removes it after the last: a run killed between them is finished by
// the next run on the slot (recoverSlot), so that the two files are always both as they were
// or both as the edit left them. The directories are synced after the renames. The journal
// also holds the steps of a renumbering or a pruning of the generations while they are made.
//
// The journal names each file by its name in its directory, never by a path: the slot file
// ("SAVETREE.DAT", in the slot's directory) and its new file ("SAVETREE.T3F", beside the file
// that the slot file names: itself, or a symlink's target, which recovery resolves again). A
// copied or moved game folder is finished in its own directory. Recovery trusts a journal only
// when its checksum holds and each of its names is one that this slot's commit makes; any other
// was never written by a commit of this slot: nothing it names is touched, and it is set aside
// as SKRY.BAD.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ErrorReport.h"
#include "platform/FileSystem.h"
#include "platform/Files.h"
#include "store/Generations.h"
#include "store/SlotNames.h"
#include "text/ByteCopy.h"

namespace store {

using platform::BinaryFile;
using platform::ErrorReporter;
using platform::FileStatus;

/// The new contents of one slot file. Nothing is made until a write changes a byte: a run whose
/// result is the file as it is writes nothing.
class StagedFile {
 public:
  explicit StagedFile(std::string slotFile) : slotFile_(std::move(slotFile)) {}
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  /// Removes the new file, unless the journal of a commit names it.
  ~StagedFile() {
    if (!journaled_) abandon();
  }

  const std::string& slotFile() const { return slotFile_; }
  /// The file that the slot file names (a symlink resolved); known after the first write.
  const std::string& target() const { return target_; }
  const std::string& temporary() const { return temporary_; }
  bool changed() const;

  /// Overwrites count bytes at offset, as a write in place would: the new file is made when
  /// these bytes differ from the slot file's, and holds the slot file's bytes but for the
  /// writes. Reports a failure by name.
  bool writeAt(std::uint64_t offset, const void* bytes, std::size_t count,
               const ErrorReporter& errors) {
    // The walk's write-backs land on bytes read ahead already: straight into the buffer.
    if (offset >= pendingStart_ && offset <= streamed_ && count <= streamed_ - offset) {
      text::copyBytes(buffer_.get() + (offset - pendingStart_), bytes, count);
      return true;
    }
    return writeElsewhere(offset, bytes, count, errors);
  }

  /// The bytes of the slot file from begin up to end, one range of it.
  struct Range {
    std::uint64_t begin;
    std::uint64_t end;
  };
  /// The new file is the slot file's ranges one after the other (sorted, apart); nothing is
  /// made when they are the whole file. Reports a failure by name.
  bool rebuild(const std::vector<Range>& ranges, const ErrorReporter& errors);

  /// The new file is a copy of source (a backup of the slot file); nothing is made when source
  /// holds the slot file's bytes. A source that is a symbolic link, no regular file or empty
  /// is refused (BinaryFile::Kinds::RegularNoLink). The new file takes the slot file's mode and
  /// owner (finish), never the source's. Reports a failure by name.
  bool copyOf(const std::string& source, const ErrorReporter& errors);
  /// Opens fresh on a new, empty file beside the slot file, whose whole content it is to become
  /// once the caller has written, synced and closed it and called settleReplacement. Reports
  /// a failure by name.
  bool createReplacement(BinaryFile& fresh, const ErrorReporter& errors);
  /// After the replacement is written and closed: a replacement that holds the slot file's
  /// bytes is dropped, so that it changes nothing.
  void settleReplacement();

  /// The slot file's size before the edit; false (reported) when it cannot be taken.
  bool originalSize(std::uint64_t& size, const ErrorReporter& errors);

  /// Gives the new file the old one's mode and owner, syncs it and closes it.
  bool finish(const ErrorReporter& errors);
  /// Removes the new file, if one was made.
  void abandon();
  /// After a failure: removes the new file and lets go of the slot file.
  void release();
  /// After the commit's rename: the new file is the slot file now.
  void committed();
  /// The journal of the commit names the new file: from now on only the commit, or the next
  /// run's recovery, does anything with it.
  void journaled() { journaled_ = true; }

 private:
  bool openOriginal(const ErrorReporter& errors);
  bool stage(const ErrorReporter& errors);
  /// A write that does not land on the bytes in the buffer.
  bool writeElsewhere(std::uint64_t offset, const void* bytes, std::size_t count,
                      const ErrorReporter& errors);
  /// The new file of an edit in place, written from start to end: the old bytes up to end at
  /// least, read ahead to fill the buffer (zeros past the old file's end).
  bool copyOriginal(std::uint64_t end);
  bool streamTo(std::uint64_t offset, const void* bytes, std::size_t count);
  /// A write before the streamed end, into the new file itself.
  bool writeBehind(std::uint64_t offset, const void* bytes, std::size_t count);
  bool flushPending();
  bool failed(const std::string& name, const ErrorReporter& errors);

  std::string slotFile_;
  std::string target_;
  std::string temporary_;
  BinaryFile original_;
  FileStatus originalStatus_;
  BinaryFile staged_;
  /// The bytes of the new file up to streamed_ are written, or in buffer_: the pendingBytes_
  /// from pendingStart_ (streamed_ is pendingStart_ + pendingBytes_). All three are 0 while
  /// no new file is streamed.
  std::uint64_t streamed_ = 0;
  std::uint64_t pendingStart_ = 0;
  std::size_t pendingBytes_ = 0;
  std::unique_ptr<char[]> buffer_;
  bool rebuilt_ = false;      // written whole by rebuild
  bool replacement_ = false;  // written through createReplacement's file, closed
  bool journaled_ = false;
  bool finished_ = false;
};

/// One edit of a slot: the new contents of its files, committed together or not at all.
class SlotEdit {
 public:
  /// slotFiles: every file of the slot (SAVETREE.DAT, SAVEVARS.DAT), in the slot's directory.
  SlotEdit(std::string directory, std::vector<std::string> slotFiles);

  StagedFile& file(std::size_t index) { return *files_[index]; }
  std::size_t fileCount() const { return files_.size(); }

  enum class Outcome {
    Unchanged,  // nothing differed: nothing was written, every backup is as it was
    DryRun,     // everything up to the commit was done, and then taken back
    Committed,
    Failed,     // reported; the slot's files are as they were
    Unfinished  // reported; the slot's files are as the edit left them once recoverSlot runs
  };
  /// Makes the backups and commits every changed file. With dryRun, stops just before the
  /// first backup and leaves no file behind. Whatever the outcome, no file of the edit is left
  /// open.
  Outcome commit(const ErrorReporter& errors, bool dryRun = false);
  /// Removes every new file made and lets go of the slot files.
  void abandon();

 private:
  bool writeJournal(const std::vector<std::size_t>& changed,
                    const std::vector<GenerationKeeper::Original>& originals,
                    const ErrorReporter& errors);

  std::string directory_;
  std::vector<std::string> slotFiles_;
  std::vector<std::unique_ptr<StagedFile>> files_;
};

/// What the start of a run found of an earlier run on the slot.
enum class Recovery {
  Nothing,     // no sign of an interrupted run
  Finished,    // an interrupted commit was finished
  RolledBack,  // an edit that was interrupted before its commit left new files; removed
  SetAside,    // reported: a journal that no commit of this slot wrote, renamed SKRY.BAD with
               // nothing else touched; the run goes on
  Failed,      // reported: what an interrupted run left could not be put right
};

/// True when an interrupted run left a journal or new files (a cheap look at the directories).
bool recoveryNeeded(const std::string& directory, const std::vector<std::string>& slotFiles);

/// Finishes an interrupted commit from its journal, and removes what an interrupted run left
/// (new files, an incomplete journal), never opening any of it for writing. A journal that is
/// not one of this slot's commits is set aside, and nothing else is done. Runs with the slot's
/// lock held alone, before anything of the slot is read; says what it did in one line on the
/// error stream.
Recovery recoverSlot(const std::string& directory, const std::vector<std::string>& slotFiles,
                     const ErrorReporter& errors);

}  // namespace store
