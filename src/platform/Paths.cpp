#include "platform/Paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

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
#endif

bool pathExists(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0;
}

#ifndef _WIN32
namespace {

bool sameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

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
