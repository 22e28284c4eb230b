/*
 * Sends the writes and replacements for one slot file into the slot edit's new files, so that a
 * failed write is undone by dropping them. Here commit only closes the file that was read; the
 * slot's own commit must follow.
 */
#include "store/ProtocolEdit.h"

#include <cerrno>

#include "platform/Files.h"

namespace store {

using namespace platform;

bool ProtocolEdit::begin() {
  std::uint64_t size = 0;
  return file_.originalSize(size, errors_);
}

bool ProtocolEdit::writeAt(BinaryFile& file, std::uint64_t offset, const void* bytes,
                           std::size_t count) {
  if (file_.writeAt(offset, bytes, count, errors_)) return true;
  static_cast<void>(file.close());  // the write failed already; nothing of the slot changed
  abandon();
  return false;
}

bool ProtocolEdit::writeReplacement(const Fill& fill) {
  BinaryFile fresh;
  if (!file_.createReplacement(fresh, errors_)) return false;
  std::string failedName;
  errno = 0;
  bool written = fill(fresh, failedName);
  if (written) {
    failedName.clear();
    written = fresh.flush();  // synced with its mode and owner when the slot commits
  }
  const int error = errno;
  if (!fresh.close() && written) {
    written = false;
  } else {
    // A close can overwrite errno, so the earlier value is put back for the report; only a close
    // that fails after good writes reports its own error.
    errno = error;
  }
  if (!written) {
    const int failure = errno;
    file_.abandon();
    errors_.reportError(failedName.empty() ? path() : failedName, failure);
    return false;
  }
  file_.settleReplacement();
  return true;
}

bool ProtocolEdit::commit(BinaryFile& file) {
  errno = 0;
  if (file.close()) return true;
  errors_.reportError(path());
  abandon();
  return false;
}

}  // namespace store
