#pragma once
// The history of a slot's edits, SKRY.HIS in the slot's directory (SlotNames.h): for each
// generation that a skry run made, the command line that replaced the state it holds; the chain
// of states that --undo and --redo step through; and the slot files as the last commit left
// them. Every edit rewrites it in its own transaction (SlotEdit::recordHistory), so it is as
// old or as new as the slot's files.
//
// It is a text file of lines, each ending in "\n":
//   skry history 1
//   files ID ID                   the slot files (SAVETREE.DAT, SAVEVARS.DAT) after the commit
//   gen NN ID ID TIME COMMAND     a generation: its number, its files, when it was made (seconds
//                                 since 1970) and the command line that made it (may be empty)
//   chain NN NN ...               the states of the undo chain, oldest first, by generation
//   at K                          the state of the chain that the slot holds (0 the oldest), or
//                                 "at -" when it holds the state after the chain's last
//   end
// where ID is a file's identity, "SIZE SECONDS NANOSECONDS INODE", or "-" for a file that the
// generation does not hold. A generation is named by its files' identities: a renumbering
// renames them and keeps them, so the history follows it; a generation it names that is gone
// was pruned, and its lines are dropped. The file is read up to kLongestHistory bytes; any
// other text is not a history of this slot, and is not trusted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace store {

constexpr std::size_t kLongestHistory = 1 << 16;

/// What a commit left, or a generation holds, of one slot file; present false when nothing.
struct FileIdentity {
  bool present = false;
  std::uint64_t size = 0;
  std::int64_t seconds = 0;
  long nanoseconds = 0;
  std::uint64_t inode = 0;

  bool operator==(const FileIdentity& other) const;
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};
FileIdentity identityOf(const platform::FileStatus& status);
/// The identity of the file at path; not present when there is none.
FileIdentity identityAt(const std::string& path);

class SlotHistory {
 public:
  struct Generation {
    unsigned number = 0;  // as the slot numbers it now
    std::vector<FileIdentity> files;
    std::int64_t time = 0;
    std::string command;
  };

  enum class State { Absent, Trusted, Untrusted };
  /// Reads the slot's history and finds its generations among the slot's (slotFiles in the
  /// slot's directory). Untrusted leaves the history empty, as Absent does.
  State read(const std::string& directory, const std::vector<std::string>& slotFiles);
  /// The history's text, its generations numbered as the slot numbers them now (found again
  /// by their files: a renumbering may have come since read).
  std::string text(const std::vector<std::string>& slotFiles);

  /// The generation with number; null when the history does not know it.
  const Generation* generation(unsigned number) const;
  /// Adds the generation numbered number of slotFiles, made now by command.
  void addGeneration(unsigned number, const std::vector<std::string>& slotFiles,
                     const std::string& command, std::int64_t time);

  /// The chain, as indexes of generations (oldest first), and where the slot is in it: nothing
  /// when after its last state.
  std::vector<std::size_t>& chain() { return chain_; }
  std::optional<std::size_t>& at() { return at_; }
  /// The generation of the chain's state index.
  unsigned chainNumber(std::size_t index) const { return generations_[chain_[index]].number; }
  std::size_t chainLength() const { return chain_.size(); }
  std::size_t indexOf(unsigned number) const;

  /// The slot files after the last commit.
  std::vector<FileIdentity>& files() { return files_; }
  /// True when the slot files are as the history last recorded them: the same files, or, at a
  /// state of the chain, files with the bytes of the generations that hold it.
  bool filesAsRecorded(const std::vector<std::string>& slotFiles) const;

 private:
  /// The generation's file that holds slot file number file of the state the slot is at in the
  /// chain; empty when none does, or the slot is after the chain's last state.
  std::string heldFile(std::size_t file, const std::vector<std::string>& slotFiles) const;
  bool parse(const std::string& text, std::size_t fileCount);
  /// Finds each generation again by its files, and drops those that are gone; false when what
  /// is left is no chain of this slot.
  bool locate(const std::vector<std::string>& slotFiles);

  std::vector<Generation> generations_;
  std::vector<std::size_t> chain_;
  std::optional<std::size_t> at_;
  std::vector<FileIdentity> files_;
};

}  // namespace store
