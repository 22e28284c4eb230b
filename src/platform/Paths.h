#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/Result.h"
#include "text/AsciiCase.h"

namespace platform {

/// The directory separator of the platform: "/" on POSIX, "\\" on Windows.
char pathSeparator();

/// True when c separates directories on this platform (Windows takes both kinds).
bool isPathSeparator(char c);

/// Every character that separates directories on this platform, for find_first_of and the like.
const char* pathSeparators();

/// The index of the last separator in path, or std::string::npos when there is none.
std::string::size_type lastPathSeparator(const std::string& path);

/// True where the file system ignores letter case (Windows): any spelling of a name opens its
/// file there, and only the directory tells how the file spells it.
bool fileNamesIgnoreCase();

/// True when a and b are the same but for ASCII letter case (the text layer's comparison).
using text::sameIgnoringAsciiCase;

/// The first spelling of path that exists, trying at each component the spelling given and
/// then the directory's entries that match it without regard to ASCII letter case, in byte
/// order: an entry under which the rest of the path is not found gives way to the next one
/// (an empty "save0" beside "SAVE0" hides nothing). Where the file system ignores letter case
/// (Windows), each component of a path that exists is spelled as its directory spells it
/// ("SAVE0\SAVETREE.DAT" for "save0\savetree.dat"). When no spelling exists, the path is
/// returned as it was given.
std::string resolveCaseInsensitive(const std::string& path);

/// Where the file system ignores letter case (Windows): the entry of directory that name opens,
/// as the directory spells it, when the two differ in ASCII letter case only; name otherwise,
/// and always where letter case is heeded.
std::string spelledEntry(const std::string& directory, const std::string& name);

/// path (in UTF-8, as the command line and the environment give it) as the standard library's file
/// calls take it; on Windows in the form of win32Path, so that long paths work there too.
std::filesystem::path nativePath(const std::string& path);

/// The C runtime's error number for a failure of the standard library's file calls.
int errnoOf(const std::error_code& error);

/// path with its last three characters replaced by extension ("bak"), each letter in the
/// letter case of the character it replaces ("savetree.dat" gives "savetree.bak",
/// "SAVETREE.DAT" gives "SAVETREE.BAK"); extension is appended to a name shorter than it.
std::string withExtension(const std::string& path, const char* extension);

/// A path made ready for the system's calls beforehand (in UTF-16 on Windows, as win32Path
/// gives it), so that a call given it allocates nothing: what the commit of an edit needs once
/// its journal is written, and a cleanup that must not fail for want of memory.
class PreparedPath {
 public:
  explicit PreparedPath(const std::string& path);
  const std::string& path() const { return path_; }
#ifdef _WIN32
  const wchar_t* wide() const {
    return wide_.c_str();
  }
#endif

 private:
  std::string path_;
#ifdef _WIN32
  std::wstring wide_;
#endif
};

/// Done when path names something (following links); ENOENT, or the error that kept it from
/// being looked at, otherwise.
Result<void> pathExists(const std::string& path);

}  // namespace platform
