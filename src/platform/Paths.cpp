/*
 * Path helpers built on the platform's own set of separators, with the bodies for Windows or POSIX
 * included according to _WIN32.
 */
#include "platform/Paths.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include "platform/Windows/Paths.inc"
#else
#include "platform/Unix/Paths.inc"
#endif

namespace platform {

bool pathExists(const std::string& path) {
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::status(nativePath(path), error))) return true;
  errno = error ? errnoOf(error) : ENOENT;
  return false;
}

std::string::size_type lastPathSeparator(const std::string& path) {
  return path.find_last_of(pathSeparators());
}

// Only the part after the last separator counts as the name: "dir/ab" with "bak" has 2 characters
// there, fewer than 3, and becomes "dir/abbak".
std::string withExtension(const std::string& path, const char* extension) {
  std::string name = path;
  const std::size_t length = std::char_traits<char>::length(extension);
  const std::size_t separator = lastPathSeparator(path);
  const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  if (name.size() - nameStart < length) {
    name += extension;
  } else {
    for (std::size_t i = 0; i < length; ++i) {
      char& c = name[name.size() - length + i];
      const bool upper = c >= 'A' && c <= 'Z';
      char letter = extension[i];
      // Lower case first, so that the replaced character alone decides the case; one that is no
      // capital, such as a digit, gives a small letter.
      if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
      const bool isLetter = letter >= 'a' && letter <= 'z';
      c = upper && isLetter ? static_cast<char>(letter - 'a' + 'A') : letter;
    }
  }
  return name;
}

}  // namespace platform
