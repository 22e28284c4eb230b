/*
 * Keeps one backup of a file per run and can copy it back. Both ensure methods go through make,
 * which differs only in how the file is kept, and made_ tells later calls and restore that this
 * run's backup exists.
 */
#include "platform/BackupFile.h"

#include <cerrno>
#include <string>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace platform {

std::string siblingName(const std::string& path, const char* extension) {
  std::string name = path;
  const std::size_t length = std::char_traits<char>::length(extension);
  std::size_t separator = std::string::npos;
  for (std::size_t i = path.size(); i > 0; --i) {
    if (isPathSeparator(path[i - 1])) {
      separator = i - 1;
      break;
    }
  }
  const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  // Measured from the last separator, so a short name never has its directory overwritten:
  // "dir/ab" with "bak" becomes "dir/abbak".
  if (name.size() - nameStart < length) {
    name += extension;
  } else {
    for (std::size_t i = 0; i < length; ++i) {
      char& c = name[name.size() - length + i];
      const bool upper = c >= 'A' && c <= 'Z';
      char letter = extension[i];
      if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
      const bool isLetter = letter >= 'a' && letter <= 'z';
      // A digit or sign gives a lower-case letter: "SAVE.001" becomes "SAVE.bak".
      c = upper && isLetter ? static_cast<char>(letter - 'a' + 'A') : letter;
    }
  }
  return resolveCaseInsensitive(name);
}

bool BackupFile::make(const ErrorReporter& errors,
                      bool (*keep)(const std::string& from, const std::string& to)) {
  // A second copy would replace the original bytes with already edited ones.
  if (made_) return true;
  const std::string backup = backupPath();
  if (!keep(path_, backup)) {
    errors.reportError(backup);
    return false;
  }
  made_ = true;
  return true;
}

bool BackupFile::ensure(const ErrorReporter& errors) {
  return make(errors, copyFileDurably);
}

// A hard link shares its bytes with the file, so writing in place would change the backup too;
// such writes need ensure.
bool BackupFile::ensureBeforeReplace(const ErrorReporter& errors) {
  return make(errors, linkOrCopyDurably);
}

void BackupFile::restore(const ErrorReporter& errors) {
  if (!made_) return;
  const std::string backup = backupPath();
  if (copyFileDurably(backup, path_)) {
    errors.writeLine(path_ + ": put back as it was from " + backup);
    return;
  }
  errors.reportError(path_);
  errors.writeLine(path_ + ": could not be put back; restore it by hand from " + backup);
}

}  // namespace platform
