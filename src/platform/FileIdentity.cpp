#include "platform/FileIdentity.h"

#ifdef _WIN32
#include "platform/WindowsHeaders.h"

#include "platform/Win32Path.h"
#else
#include <sys/stat.h>
#endif

namespace platform {

// Hand-written: std::filesystem::equivalent gives no identity to keep, and its Windows build
// compares no file index.
std::optional<FileIdentity> fileIdentity(const std::string& path) {
#ifdef _WIN32
  // No access asked for: the attributes can be read even of a file opened elsewhere.
  const HANDLE file = CreateFileW(win32Path(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(file, &information) != 0;
  CloseHandle(file);
  if (!known) return std::nullopt;
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
#else
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
#endif
}

}  // namespace platform
