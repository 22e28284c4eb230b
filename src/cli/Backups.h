#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace platform {
class Environment;
}

/// "--backups SLOT": the slot's backups, newest first, each with its files, their date and
/// time, and the character that its SAVETREE.DAT holds, read as the sheet reads it. Status 0,
/// also for a slot without backups; 1 (the usage text) for a slot argument that names none, 2
/// when SAVETREE.DAT cannot be accessed, as the sheet's run.
int runBackups(const std::string& slotArgument, std::ostream& out, std::ostream& err,
               const platform::Environment& env);

/// "--undo SLOT [BACKUP]": puts back the newest backup, or the one named as --backups names
/// it, as an edit of the slot (its lock, its commit, the state it replaces kept as the newest
/// backup). A backup that is not there or cannot be read is refused with one line and status
/// 1, the slot untouched. With dryRun, everything up to the commit is done and then dropped.
/// arguments: the slot and, where given, the backup. editing is set once the slot is known.
int runUndo(const std::vector<std::string>& arguments, bool dryRun, std::ostream& out,
            std::ostream& err, const platform::Environment& env, bool& editing);
