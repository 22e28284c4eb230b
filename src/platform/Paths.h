#pragma once
#include <string>
#include <string_view>

#include "text/AsciiCase.h"

namespace platform {

/// The directory separator of the platform: "/" on POSIX, "\\" on Windows.
char pathSeparator();

/// True when c separates directories on this platform (Windows takes both kinds).
bool isPathSeparator(char c);

/// True where the file system ignores letter case (Windows): resolveCaseInsensitive then
/// returns every path as given.
bool fileNamesIgnoreCase();

/// True when a and b are the same but for ASCII letter case (the text layer's comparison).
using text::sameIgnoringAsciiCase;

/// The path with every component that does not exist as spelled replaced by the first
/// directory entry (in byte order) that matches it without regard to ASCII letter case.
/// When the whole path cannot be found that way, the path is returned as it was given.
std::string resolveCaseInsensitive(const std::string& path);

/// Queries the file status of path. On failure returns false with errno set.
bool pathExists(const std::string& path);

}  // namespace platform
