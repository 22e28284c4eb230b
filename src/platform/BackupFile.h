#pragma once
#include <string>

#include "platform/ErrorReport.h"

namespace platform {

/// The name of the backup of path: its last three characters replaced by "bak", each letter in
/// the letter case of the character it replaces ("savetree.dat" gives "savetree.bak",
/// "SAVETREE.DAT" gives "SAVETREE.BAK"). An existing entry that matches that name without
/// regard to case is used instead.
std::string siblingName(const std::string& path, const char* extension);

/// Keeps a slot file as it was before a run's first write to it, so that the most recent edit
/// can always be undone, and puts it back when a run fails half-way.
class BackupFile {
 public:
  explicit BackupFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  std::string backupPath() const { return siblingName(path_, "bak"); }
  bool made() const { return made_; }

  /// Makes the backup before the first write of the run; later calls do nothing. Reports a
  /// failure naming the backup's path and returns false; nothing has been written then.
  bool ensure(const ErrorReporter& errors);

  /// As ensure, for a file that is about to be replaced whole by a rename and is not written
  /// in place before that: the file as it is becomes the backup under a second name, so none
  /// of its bytes is copied (a copy where the file system has no hard links).
  bool ensureBeforeReplace(const ErrorReporter& errors);

  /// After a failed write: puts the file back from its backup and says so on the error
  /// stream; when even that fails, names the backup to restore by hand. Nothing to do when
  /// no backup was made in this run.
  void restore(const ErrorReporter& errors);

 private:
  /// Keeps the file under the backup's name with keep, once per run.
  bool make(const ErrorReporter& errors,
            bool (*keep)(const std::string& from, const std::string& to));

  std::string path_;
  bool made_ = false;
};

}  // namespace platform
