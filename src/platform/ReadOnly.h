#pragma once
// The read-only attribute of Windows files. The system deletes no file that has it and, on its
// own file systems, replaces none by a rename; Wine, run as root, replaces one. A POSIX file's
// mode keeps neither a rename nor a removal from happening: there no file has the attribute.
#include <string>

#include "platform/Result.h"

namespace platform {

/// True when path is a file with the read-only attribute; false when it is none, a directory
/// or not there, and always on POSIX.
bool hasReadOnlyAttribute(const std::string& path);

/// Asks the system whether a rename replaces a file with the read-only attribute there: a new
/// file made under other with the attribute, and one under scratch renamed over it; both are
/// gone again after. Fails when it cannot be asked (EEXIST: a name is taken). POSIX: replaces,
/// without asking.
Result<bool> renameReplacesReadOnly(const std::string& scratch, const std::string& other);

#ifdef _WIN32
/// Removes the file at path (UTF-16) that DeleteFileW refused with ERROR_ACCESS_DENIED when it
/// has the read-only attribute, as unlink removes a file whatever its mode: the attribute is
/// cleared for the removal and given back to the file where it keeps another name (a backup is
/// one). Allocates nothing. False, error left as it was, when that is not why.
bool removeReadOnlyName(const wchar_t* path, unsigned long& error);
#endif

}  // namespace platform
