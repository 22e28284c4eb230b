#include "platform/Paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/ErrorReport.h"
#include "platform/Win32Path.h"
#endif

namespace platform {

#ifdef _WIN32
char pathSeparator() {
  return '\\';
}
bool isPathSeparator(char c) {
  return c == '\\' || c == '/';
}
bool fileNamesIgnoreCase() {
  return true;
}

std::wstring win32Path(const std::string& path) {
  std::wstring wide;
  if (!path.empty()) {
    const int size = static_cast<int>(path.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, path.data(), size, nullptr, 0);
    wide.resize(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, path.data(), size, wide.data(), length);
  }
  // 12 characters less: a directory's path must leave room for an 8.3 name in it.
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (written == 0 || written >= needed) return wide;
  full.resize(written);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool pathExists(const std::string& path) {
  if (GetFileAttributesW(win32Path(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  errno = errnoFromWin32(GetLastError());
  return false;
}
#else
char pathSeparator() {
  return '/';
}
bool isPathSeparator(char c) {
  return c == '/';
}
bool fileNamesIgnoreCase() {
  return false;
}

bool pathExists(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0;
}
#endif

#ifndef _WIN32
namespace {

bool existsAsSpelled(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

// The first entry of directory (in byte order) that matches name without regard to case.
bool findEntry(const std::string& directory, const std::string& name, std::string& found) {
  std::error_code error;
  std::filesystem::directory_iterator entries(directory.empty() ? "." : directory, error);
  if (error) return false;
  std::vector<std::string> matches;
  for (auto end = std::filesystem::directory_iterator(); entries != end; entries.increment(error)) {
    if (error) break;
    std::string entryName = entries->path().filename().string();
    if (sameIgnoringAsciiCase(entryName, name)) matches.push_back(std::move(entryName));
  }
  if (matches.empty()) return false;
  found = *std::min_element(matches.begin(), matches.end());
  return true;
}

}  // namespace
#endif

std::string resolveCaseInsensitive(const std::string& path) {
#ifdef _WIN32
  return path;  // the file system ignores letter case already
#else
  if (existsAsSpelled(path)) return path;
  std::string resolved;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !isPathSeparator(path[end])) ++end;
    const std::string component = path.substr(start, end - start);
    const std::string directory = resolved;
    std::string candidate = directory + component;
    if (!component.empty() && component != "." && component != ".." &&
        !existsAsSpelled(candidate)) {
      std::string entry;
      if (!findEntry(directory, component, entry)) return path;
      candidate = directory + entry;
    }
    resolved = candidate;
    if (end >= path.size()) break;
    resolved += path[end];
    start = end + 1;
  }
  return resolved;
#endif
}

}  // namespace platform
