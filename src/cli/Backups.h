#pragma once
#include "cli/Command.h"
#include "commandline/Parser.h"
#include "platform/Outcome.h"

namespace cli {

class Run;

/// "--backups SLOT": the slot's backups, newest first, each with its files, their date and
/// time, and the character that its SAVETREE.DAT holds, read as the sheet reads it. Done, also
/// for a slot without backups; the usage text (Refused) for a slot argument that names none,
/// NoSaveTree when SAVETREE.DAT cannot be accessed, as the sheet's run.
platform::Outcome runBackups(Run& run, commandline::Invocation& invocation, RunMode& mode);

/// "--undo SLOT [BACKUP]": puts back the newest backup, or the one named as --backups names
/// it, as an edit of the slot (its lock, its commit, the state it replaces kept as the newest
/// backup). A backup that is not there or cannot be read is refused with one line (Refused),
/// the slot untouched. A dry run does everything up to the commit and then drops it. The run
/// edits once the slot is known.
platform::Outcome runUndo(Run& run, commandline::Invocation& invocation, RunMode& mode);

/// "--redo SLOT": steps forward again over the edit that the last --undo stepped back over.
platform::Outcome runRedo(Run& run, commandline::Invocation& invocation, RunMode& mode);

}  // namespace cli
