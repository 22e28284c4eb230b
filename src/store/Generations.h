#pragma once
// The backup generations of a slot's files, beside them in the slot's directory, in names that
// DOS programs can read too (8.3):
//   SAVETREE.BAK        the state before the latest edit of SAVETREE.DAT;
//   SAVETREE.B01 ...    numbered generations, the highest number the newest; an edit that
//                       changes both files keeps both states under one number (SAVETREE.B07
//                       and SAVEVARS.B07), one that changes one file keeps that one only;
//   SAVETREE.ORG        the oldest state seen, made at the first edit and never removed.
// A generation is the files under one number, and it is numbered, renumbered, pruned and
// listed as one. The newest nine generations are kept; a file's SAVETREE.BAK goes with the
// last generation of that file. SAVETREE.BAK and the newest generation are two names of one
// file, and so is SAVETREE.ORG at first: each is made by a hard link to the file as it was, so
// no byte is copied, and a copy only where the file system has no links. Both .ORG files are
// made at one edit, the first: the file that edit leaves alone is copied, under a temporary
// name that the commit renames with its own. When the numbers reach 99, the kept generations
// are numbered anew from 01 in their order.
//
// A renumbering, and a pruning that removes more than one name, first writes its steps to the
// slot's journal (SKRY.JNL, under a header of its own) and removes it after the last: a run
// killed between them is finished by the next run (finishGenerationRecord), so that no
// generation is ever left in part under one number and in part under another.
#include <string>
#include <vector>

#include "platform/ErrorReport.h"

namespace store {

using platform::ErrorReporter;

constexpr unsigned kKeptGenerations = 9;
constexpr unsigned kLastGenerationNumber = 99;

// The names of slotFile's backups, in its letter case and its directory (SlotNames.h): where
// names keep their case, an existing entry there that differs from that name only in case is
// the backup instead.

/// The name of slotFile's numbered generation: "SAVETREE.B07" for "SAVETREE.DAT" and 7.
std::string generationPath(const std::string& slotFile, unsigned number);
/// A generation's number as its names and the lists show it: two digits, "07".
std::string twoDigits(unsigned number);
/// "SAVETREE.BAK", the state before the latest edit.
std::string latestBackupPath(const std::string& slotFile);
/// "SAVETREE.ORG", the oldest state seen.
std::string originalPath(const std::string& slotFile);

/// The numbers of slotFile's generations, newest first.
std::vector<unsigned> generationNumbers(const std::string& slotFile);

/// One generation of the slot: its number, and for each slot file whether it holds a state
/// of it.
struct Generation {
  unsigned number;
  std::vector<bool> holds;
};
/// The generations of the slot files together, newest first.
std::vector<Generation> slotGenerations(const std::vector<std::string>& slotFiles);

/// True when text is a journal of the generations' steps (a renumbering or a pruning), or the
/// start of one, not of an edit's commit.
bool isGenerationRecord(const std::string& text);
/// Makes the steps of the generations' journal text that an interrupted run did not make: those
/// made already are seen by their names. A journal that is not whole was never synced, and no
/// step of it was made: nothing is done. renumbering tells whether the steps renumbered the
/// generations, which an edit does before its commit (a pruning comes after it): the value.
/// Fails with the error of a step that cannot be made.
platform::Result<bool> finishGenerationRecord(const std::string& text, const std::string& directory,
                                              const std::vector<std::string>& slotFiles);

/// Makes the backups of one edit, and takes them back when its commit fails.
class GenerationKeeper {
 public:
  /// slotFiles: every file of the slot, the ones the edit leaves alone too (their generations
  /// share the numbers); directory: the slot's directory, where the journal is.
  GenerationKeeper(std::string directory, std::vector<std::string> slotFiles)
      : directory_(std::move(directory)), slotFiles_(std::move(slotFiles)) {}
  GenerationKeeper(const GenerationKeeper&) = delete;
  GenerationKeeper& operator=(const GenerationKeeper&) = delete;
  /// A commit that never came (an exception on the way) takes its backups back too.
  ~GenerationKeeper();

  /// Keeps the files slotFiles[i] for each i in changed, as they are now, as the newest
  /// generation; targets[i] is the file that slotFiles[i] names (its symlink resolved). Makes
  /// every .ORG that is missing: of a changed file a second name, of the others a copy under a
  /// temporary name (originals). Reports a failure naming the backup and returns false, having
  /// taken back what it made.
  bool keep(const std::vector<std::size_t>& changed, const std::vector<std::string>& targets,
            const ErrorReporter& errors);

  /// A new .ORG of a file that the edit leaves alone: written and synced under temporary, to
  /// be renamed over original by the commit, in its journal.
  struct Original {
    std::string temporary;
    std::string original;
  };
  const std::vector<Original>& originals() const { return originals_; }
  /// The number of the generation that keep made.
  unsigned number() const { return number_; }

  /// After a commit that failed: removes the generation, and the oldest states, that keep made
  /// and gives SAVETREE.BAK back the state it held.
  void takeBack();
  /// Once the commit's first rename is made: the backups are the slot's now.
  void committed() {
    made_.clear();
    madeOriginals_.clear();
    originals_.clear();
  }
  /// After a commit: removes the generations beyond the kept ones.
  void prune();

 private:
  /// The number of the next generation, with room for needed generations from there: the
  /// generations are numbered anew from 01 first when the numbers would run out. False
  /// (reported) when that fails.
  bool nextNumber(unsigned& number, unsigned needed, const ErrorReporter& errors);
  /// A SAVETREE.BAK that is no numbered generation (from an earlier skry) becomes one, taken
  /// back with the rest when the commit fails.
  bool adoptLatestBackups(const ErrorReporter& errors);
  /// Removes the generations beyond the kept newest ones, whole.
  platform::Result<void> prune(std::size_t kept);
  /// Makes the .ORG files that are missing, all from the state before the edit.
  bool keepOriginals(const std::vector<std::size_t>& changed,
                     const std::vector<std::string>& targets, const ErrorReporter& errors);

  struct Made {
    std::size_t file;
    std::string generation;
    unsigned previousNewest;  // 0: there was none
    bool replacedLatest;
  };

  std::string directory_;
  std::vector<std::string> slotFiles_;
  std::vector<Made> made_;
  std::vector<std::string> madeOriginals_;  // second names of changed files
  std::vector<Original> originals_;
  unsigned number_ = 0;
};

/// Gives the file existing the name name in one step, replacing what name held: a hard link
/// under a temporary name, renamed over name; a copy where there are no links.
platform::Result<void> replaceWithLinkOrCopy(const std::string& existing, const std::string& name);
/// Gives the file existing the new name name: a hard link, or a copy where there are no links.
/// Never replaces an entry.
platform::Result<void> linkOrCopyToNew(const std::string& existing, const std::string& name);

}  // namespace store
