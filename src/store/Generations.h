#pragma once
// The backup generations of a slot's files, beside them in the slot's directory, in names that
// DOS programs can read too (8.3):
//   SAVETREE.BAK        the state before the latest edit of SAVETREE.DAT;
//   SAVETREE.B01 ...    numbered generations, the highest number the newest; an edit that
//                       changes both files keeps both states under one number (SAVETREE.B07
//                       and SAVEVARS.B07), one that changes one file keeps that one only;
//   SAVETREE.ORG        the oldest state seen, made at the first edit and never removed.
// The newest nine numbered generations of each file are kept. SAVETREE.BAK and the newest
// generation are two names of one file, and so is SAVETREE.ORG at first: each is made by a hard
// link to the file as it was, so no byte is copied, and a copy only where the file system has
// no links. When the numbers reach 99, the kept generations are numbered anew from 01 in their
// order.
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

/// Makes the backups of one edit, and takes them back when its commit fails.
class GenerationKeeper {
 public:
  /// slotFiles: every file of the slot, the ones the edit leaves alone too (their generations
  /// share the numbers).
  explicit GenerationKeeper(std::vector<std::string> slotFiles)
      : slotFiles_(std::move(slotFiles)) {}
  GenerationKeeper(const GenerationKeeper&) = delete;
  GenerationKeeper& operator=(const GenerationKeeper&) = delete;
  /// A commit that never came (an exception on the way) takes its backups back too.
  ~GenerationKeeper();

  /// Keeps the files slotFiles[i] for each i in changed, as they are now, as the newest
  /// generation; targets[i] is the file that slotFiles[i] names (its symlink resolved).
  /// Reports a failure naming the backup and returns false, having taken back what it made.
  bool keep(const std::vector<std::size_t>& changed, const std::vector<std::string>& targets,
            const ErrorReporter& errors);
  /// After a commit that failed: removes the generation, and the oldest state, that keep made
  /// and gives SAVETREE.BAK back the state it held.
  void takeBack();
  /// Once the commit's first rename is made: the backups are the slot's now.
  void committed() { made_.clear(); }
  /// After a commit: removes the generations beyond the kept ones.
  void prune();

 private:
  /// Renumbers the generations from 01 when the numbers have run out.
  void renumber();
  /// A SAVETREE.BAK that is no numbered generation (from an earlier skry) becomes one, taken
  /// back with the rest when the commit fails.
  void adoptLatestBackups();

  struct Made {
    std::size_t file;
    std::string generation;
    unsigned previousNewest;  // 0: there was none
    bool replacedLatest;
    bool madeOriginal;
  };

  std::vector<std::string> slotFiles_;
  std::vector<Made> made_;
};

/// Gives the file existing the name name in one step, replacing what name held: a hard link
/// under a temporary name, renamed over name; a copy where there are no links.
bool replaceWithLinkOrCopy(const std::string& existing, const std::string& name);
/// Gives the file existing the new name name: a hard link, or a copy where there are no links.
/// Never replaces an entry.
bool linkOrCopyToNew(const std::string& existing, const std::string& name);

}  // namespace store
