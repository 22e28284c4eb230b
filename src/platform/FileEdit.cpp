/*
 * Changes a file either in place or by way of a new file beside it. A failed write or close in
 * place is reported and handed to abandon. A replacement is filled, synced and closed first, while
 * the file itself stays untouched; committing it then secures the backup and renames it over the
 * file, so writeReplacement must have succeeded before commitReplacement.
 */
#include "platform/FileEdit.h"

#include <cerrno>

#include "platform/Files.h"

namespace platform {

bool BackupEdit::writeAt(BinaryFile& file, std::uint64_t offset, const void* bytes,
                         std::size_t count) {
  if (!begin()) return false;
  file.clearError();
  errno = 0;
  if (file.writeAt(offset, bytes, count)) return true;
  errors_.reportError(path());
  static_cast<void>(file.close());  // the write failed already; the backup puts the file back
  abandon();
  return false;
}

bool BackupEdit::failReplacement(const std::string& name) {
  // Kept first, since removing the new file may change errno.
  const int error = errno;
  dropReplacement();
  errors_.reportError(name, error);
  return false;
}

void BackupEdit::dropReplacement() {
  if (replacementPath_.empty()) return;
  static_cast<void>(removeFile(replacementPath_));  // a new file left behind does no harm
}

bool BackupEdit::writeReplacement(const Fill& fill) {
  replacementPath_ = siblingName(path(), "new");
  const std::string& newPath = replacementPath_;
  BinaryFile fresh;
  auto fail = [&](const std::string& name) {
    const int error = errno;
    static_cast<void>(fresh.close());  // the new file is removed whatever it holds
    errno = error;
    return failReplacement(name);
  };
  if (!fresh.open(newPath, BinaryFile::Mode::Create)) return fail(newPath);
  std::string failedName;
  if (!fill(fresh, failedName)) return fail(failedName.empty() ? newPath : failedName);
  errno = 0;
  // Synced before the later rename, so that the file's name does not pass to content still waiting
  // to be written.
  if (!fresh.sync() || !fresh.close()) return fail(newPath);
  return true;
}

bool BackupEdit::commitReplacement() {
  if (!backup_.ensureBeforeReplace(errors_)) {
    dropReplacement();
    return false;
  }
  errno = 0;
  if (!renameReplacing(replacementPath_, path())) return failReplacement(path());
  return true;
}

bool BackupEdit::commit(BinaryFile& file) {
  errno = 0;
  if (file.close()) return true;
  errors_.reportError(path());
  abandon();
  return false;
}

}  // namespace platform
