#pragma once
// The backups of a slot as a player sees them: each numbered generation (Generations.h), and
// the oldest state when it is no longer one of them, newest first. A backup is named by its
// two-digit number ("07") or "ORG"; the undo takes the same names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace store {

struct SlotBackup {
  std::string name;
  /// The generation's number; 0 for the oldest state.
  unsigned number;
  /// For each slot file, in the slot's order: the backup's file, its name spelled as the
  /// directory lists it; empty when the backup holds no state of that slot file.
  std::vector<std::string> files;
};

/// The backups of the slot whose files are slotFiles (SAVETREE.DAT, SAVEVARS.DAT), newest
/// first: the numbered generations, then the oldest state, unless each of its files holds what
/// a numbered generation's file or the slot file itself holds (a second name of it, or a copy).
std::vector<SlotBackup> slotBackups(const std::vector<std::string>& slotFiles);

/// The backup that name names: its number in decimal ("07" or "7"), or "ORG" in any letter
/// case. Null when there is none.
const SlotBackup* findBackup(const std::vector<SlotBackup>& backups, std::string_view name);

/// Why file, one of a backup's files, cannot be put back, or empty when it can. A backup is
/// opened as the slot's files are: no symbolic link is followed and nothing but a regular file
/// is read, without waiting for a FIFO's writer or a device; an empty file is the state of no
/// slot file. The reason names the file by its name ("SAVEVARS.B05 is a symbolic link", "is
/// not a regular file", "is empty"), or is the system's error line for it without its line end.
std::string backupFileRefusal(const std::string& file);

/// The modification time of the backup's first file, in seconds since 1970; 0 when it cannot
/// be read.
std::int64_t backupTime(const SlotBackup& backup);

}  // namespace store
