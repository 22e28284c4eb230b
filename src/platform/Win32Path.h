#pragma once
// Windows only: the form of a path that the wide Win32 calls take.
#ifdef _WIN32
#include <string>

namespace platform {

/// path (in the ANSI code page, as the command line and the environment give it) in UTF-16.
/// A path too long for the classic limit of 260 characters is made absolute and given the
/// "\\?\" prefix, under which Windows takes paths of any length; shorter paths stay as they
/// are, relative ones too.
std::wstring win32Path(const std::string& path);

}  // namespace platform
#endif
