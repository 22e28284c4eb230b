#pragma once
// Windows only: the forms of names that the wide Win32 calls take and give.
#ifdef _WIN32
#include <string>
#include <string_view>

namespace platform {

/// UTF-8 text (every path and name inside skry) in UTF-16, and back. Text that is not valid in
/// the one has U+FFFD in the other where it fails.
std::wstring wideOf(std::string_view text);
std::string utf8Of(std::wstring_view wide);

/// path (in UTF-8) in UTF-16. A path too long for the classic limit of 260 characters is made
/// absolute and given the "\\?\" prefix, under which Windows takes paths of any length;
/// shorter paths stay as they are, relative ones too.
std::wstring win32Path(const std::string& path);

}  // namespace platform
#endif
