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

bool BackupEdit::replaceWith(const std::string& newPath) {
  errno = 0;
  return renameReplacing(newPath, path());
}

bool BackupEdit::commit(BinaryFile& file) {
  errno = 0;
  if (file.close()) return true;
  errors_.reportError(path());
  abandon();
  return false;
}

}  // namespace platform
