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
// On Windows the mode that the new file takes is the read-only attribute.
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
#include <functional>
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

class SlotEdit;

/// The new contents of one slot file, which its writers ask for from the slot's edit (SlotEdit)
/// and which that edit commits. The slot file itself is never written. Nothing is made until a
/// write changes a byte: a run whose result is the file as it is writes nothing.
class StagedFile {
 public:
  /// transaction: the edit that this file is one of, abandoned whole when a write fails (none
  /// for a file staged alone).
  explicit StagedFile(std::string slotFile, SlotEdit* transaction = nullptr, bool writable = true)
      : slotFile_(std::move(slotFile)), transaction_(transaction), writable_(writable) {}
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
  /// False for a file of a run that only reads: every write is refused, and nothing reported.
  bool writable() const { return writable_; }

  /// The file can be read: its edit can begin. False (reported) when it cannot; always false
  /// for a file that is not writable.
  bool begin(const ErrorReporter& errors);
  /// Overwrites count bytes at offset, as a write in place would: the new file is made when
  /// these bytes differ from the slot file's, and holds the slot file's bytes but for the
  /// writes. Reports a failure by name; the slot's edit is then abandoned whole.
  bool writeAt(std::uint64_t offset, const void* bytes, std::size_t count,
               const ErrorReporter& errors) {
    // The walk's write-backs land on bytes read ahead already: straight into the buffer.
    if (offset >= pendingStart_ && offset <= streamed_ && count <= streamed_ - offset) {
      text::copyBytes(buffer_.get() + (offset - pendingStart_), bytes, count);
      return true;
    }
    return writeElsewhere(offset, bytes, count, errors);
  }

  /// What fill writes replaces the whole content: it gets the new file open and empty, which
  /// is then flushed, closed and synced at the commit. fill's failure names the file that
  /// failed (a failure of the new file is reported as the slot file's). A failure is reported
  /// and the new file removed; the slot file is untouched. A replacement that holds the slot
  /// file's bytes changes nothing.
  using Fill = std::function<platform::Result<void>(BinaryFile& fresh)>;
  bool writeReplacement(const Fill& fill, const ErrorReporter& errors);
  /// Closes reading, a stream of the run that read the slot file. A failure is reported and the
  /// slot's edit abandoned.
  bool closeReading(BinaryFile& reading, const ErrorReporter& errors);
  /// The slot's edit abandoned whole (this file's alone when it is staged alone): the slot's
  /// files stay as they were.
  void abandonTransaction();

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
  /// Opens fresh on a new, empty file beside the slot file, whose whole content it is to become.
  /// Reports a failure by name.
  bool createReplacement(BinaryFile& fresh, const ErrorReporter& errors);
  /// After the replacement is written and closed: a replacement that holds the slot file's
  /// bytes is dropped, so that it changes nothing.
  void settleReplacement();
  /// Opens the file that the slot file names (target_) for reading; its status.
  platform::Result<FileStatus> openResolved();
  bool openOriginal(const ErrorReporter& errors);
  bool stage(const ErrorReporter& errors);
  /// A write that does not land on the bytes in the buffer.
  bool writeElsewhere(std::uint64_t offset, const void* bytes, std::size_t count,
                      const ErrorReporter& errors);
  /// The new file of an edit in place, written from start to end: the old bytes up to end at
  /// least, read ahead to fill the buffer (zeros past the old file's end).
  platform::Result<void> copyOriginal(std::uint64_t end);
  platform::Result<void> streamTo(std::uint64_t offset, const void* bytes, std::size_t count);
  /// A write before the streamed end, into the new file itself.
  platform::Result<void> writeBehind(std::uint64_t offset, const void* bytes, std::size_t count);
  platform::Result<void> flushPending();
  /// Reports error under name and releases the file; false.
  bool failed(const std::string& name, const platform::SystemError& error,
              const ErrorReporter& errors);

  std::string slotFile_;
  SlotEdit* transaction_;
  bool writable_;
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

/// One edit of a slot, its one transaction: the new contents of its files (StagedFile), which
/// its writers ask for and write, committed together or not at all.
class SlotEdit {
 public:
  /// slotFiles: every file of the slot (SAVETREE.DAT, SAVEVARS.DAT), in the slot's directory.
  /// A slot edit that is not writable is a run's that only reads: its files refuse every write.
  SlotEdit(std::string directory, std::vector<std::string> slotFiles, bool writable = true);

  StagedFile& file(std::size_t index) { return *files_[index]; }
  std::size_t fileCount() const { return files_.size(); }

  enum class Outcome {
    Unchanged,  // nothing differed: nothing was written, every backup is as it was
    DryRun,     // everything up to the commit was done, and then taken back
    Committed,
  };
  /// How a commit failed, having said why.
  enum class Failure {
    Untouched,  // the slot's files are as they were
    Unfinished  // the slot's files are as the edit left them once recoverSlot runs
  };
  using CommitResult = platform::Result<Outcome, Failure>;
  /// Makes the backups and commits every changed file, in four steps: prepare (the new files
  /// finished and synced, the backups made), journal (when more than one file is renamed),
  /// rename, and make durable (the directories synced, the journal removed, old generations
  /// pruned). With dryRun, stops just before the first backup and leaves no file behind.
  /// Whatever the outcome, no file of the edit is left open. After a failed write, the edit is
  /// abandoned and its commit changes nothing. Where the system refuses to replace a file with
  /// the read-only attribute (Windows), an edit that would replace one fails, reported in one
  /// line, before it makes a backup.
  CommitResult commit(const ErrorReporter& errors, bool dryRun = false);
  /// Removes every new file made and lets go of the slot files.
  void abandon();

  /// The slot's history (SKRY.HIS in its directory) as the commit leaves it, written as a new
  /// file of this edit and renamed in its journal with the slot files: text is given the
  /// number of the generation that the commit made (0 for none) and the slot files as they are
  /// after it (their new files, or themselves), and gives the history's text.
  using HistoryText =
      std::function<std::string(unsigned generation, const std::vector<FileStatus>& after)>;
  /// keepsGeneration false: the state that the edit replaces is one a generation holds
  /// already, and no generation is made of it. always: the history is written even when no
  /// slot file changed.
  void recordHistory(HistoryText text, bool keepsGeneration = true, bool always = false) {
    history_ = std::move(text);
    keepsGeneration_ = keepsGeneration;
    historyAlways_ = always;
  }

 private:
  struct Plan;
  /// Writes the history's new file beside SKRY.HIS, synced; false (reported) when that fails.
  bool writeHistory(Plan& plan, const ErrorReporter& errors);
  bool prepare(Plan& plan, const ErrorReporter& errors);
  bool writeJournal(const Plan& plan, const ErrorReporter& errors);
  CommitResult rename(Plan& plan, const ErrorReporter& errors);
  CommitResult makeDurable(Plan& plan, const ErrorReporter& errors);

  std::string directory_;
  std::vector<std::string> slotFiles_;
  std::vector<std::unique_ptr<StagedFile>> files_;
  HistoryText history_;
  bool keepsGeneration_ = true;
  bool historyAlways_ = false;
};

/// What the start of a run found of an earlier run on the slot.
enum class Recovery {
  Nothing,     // no sign of an interrupted run
  Finished,    // an interrupted commit was finished
  RolledBack,  // an edit that was interrupted before its commit left new files; removed
  SetAside,    // reported: a journal that no commit of this slot wrote, renamed SKRY.BAD with
               // nothing else touched; the run goes on
};

/// True when an interrupted run left a journal or new files (a cheap look at the directories).
bool recoveryNeeded(const std::string& directory, const std::vector<std::string>& slotFiles);

/// Finishes an interrupted commit from its journal, and removes what an interrupted run left
/// (new files, an incomplete journal), never opening any of it for writing. A journal that is
/// not one of this slot's commits is set aside, and nothing else is done. Runs with the slot's
/// lock held alone, before anything of the slot is read; says what it did in one line on the
/// error stream. Fails, unreported, with the error of what an interrupted run left and could not
/// be put right.
platform::Result<Recovery> recoverSlot(const std::string& directory,
                                       const std::vector<std::string>& slotFiles,
                                       const ErrorReporter& errors);

}  // namespace store
