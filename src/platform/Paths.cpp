#include "platform/Paths.h"

#ifndef _WIN32
#include <dirent.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include "platform/WindowsHeaders.h"

#include "platform/ErrorReport.h"
#include "platform/Win32Path.h"
#endif

namespace platform {

#ifdef _WIN32
char pathSeparator() {
  return '\\';
}
const char* pathSeparators() {
  return "\\/";
}
bool isPathSeparator(char c) {
  return c == '\\' || c == '/';
}
bool fileNamesIgnoreCase() {
  return true;
}

// Hand-written: no library call gives a path the "\\?\" prefix that lifts the 260-character limit.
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

std::filesystem::path nativePath(const std::string& path) {
  return std::filesystem::path(win32Path(path));
}

PreparedPath::PreparedPath(const std::string& path) : path_(path), wide_(win32Path(path)) {}

int errnoOf(const std::error_code& error) {
  if (error.category() == std::system_category()) {
    return errnoFromWin32(static_cast<unsigned long>(error.value()));
  }
  return error.value();
}
#else
char pathSeparator() {
  return '/';
}
const char* pathSeparators() {
  return "/";
}
bool isPathSeparator(char c) {
  return c == '/';
}
bool fileNamesIgnoreCase() {
  return false;
}

std::filesystem::path nativePath(const std::string& path) {
  return std::filesystem::path(path);
}

PreparedPath::PreparedPath(const std::string& path) : path_(path) {}

int errnoOf(const std::error_code& error) {
  return error.value();
}
#endif

bool pathExists(const std::string& path) {
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::status(nativePath(path), error))) return true;
  errno = error ? errnoOf(error) : ENOENT;
  return false;
}

std::string::size_type lastPathSeparator(const std::string& path) {
  return path.find_last_of(pathSeparators());
}

#ifndef _WIN32
namespace {

bool existsAsSpelled(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// The entries of directory that match name without regard to case, in byte order, name itself
// left out.
// Hand-written with readdir: std::filesystem::directory_iterator (libstdc++ 12) ends the
// program when an allocation inside it fails, where a run must report it and stop cleanly.
std::vector<std::string> otherSpellings(const std::string& directory, const std::string& name) {
  std::vector<std::string> matches;
  struct Closer {
    void operator()(DIR* entries) const { ::closedir(entries); }
  };
  const std::unique_ptr<DIR, Closer> entries(
      ::opendir(directory.empty() ? "." : directory.c_str()));
  if (!entries) return matches;
  while (const dirent* entry = ::readdir(entries.get())) {
    const std::string_view entryName(entry->d_name);
    if (entryName != name && sameIgnoringAsciiCase(entryName, name)) {
      matches.emplace_back(entryName);
    }
  }
  std::sort(matches.begin(), matches.end());
  return matches;
}

// One component of a path and the separator after it ("" after the last).
struct Component {
  std::string name;
  std::string separator;
};

// Resolves components from index on below resolved (which exists, or is empty): true with the
// whole path in resolved when some spelling of every component exists.
bool resolveBelow(const std::vector<Component>& components, std::size_t index,
                  std::string& resolved) {
  if (index == components.size()) return true;
  const Component& component = components[index];
  const std::string& name = component.name;
  if (name.empty() || name == "." || name == "..") {
    resolved += name + component.separator;
    return resolveBelow(components, index + 1, resolved);
  }
  const std::string directory = resolved;
  auto tryName = [&](const std::string& spelling) {
    resolved = directory + spelling;
    if (!existsAsSpelled(resolved)) return false;
    resolved += component.separator;
    return resolveBelow(components, index + 1, resolved);
  };
  // As spelled first; then, where the rest is not found under it, every other spelling there.
  if (tryName(name)) return true;
  for (const std::string& spelling : otherSpellings(directory, name)) {
    if (tryName(spelling)) return true;
  }
  resolved = directory;
  return false;
}

}  // namespace
#endif

std::string resolveCaseInsensitive(const std::string& path) {
#ifdef _WIN32
  return path;  // the file system ignores letter case already
#else
  if (existsAsSpelled(path)) return path;
  std::vector<Component> components;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find_first_of(pathSeparators(), start);
    if (end == std::string::npos) {
      components.push_back(Component{path.substr(start), ""});
      break;
    }
    components.push_back(Component{path.substr(start, end - start), path.substr(end, 1)});
    start = end + 1;
  }
  std::string resolved;
  return resolveBelow(components, 0, resolved) ? resolved : path;
#endif
}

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
      if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
      const bool isLetter = letter >= 'a' && letter <= 'z';
      c = upper && isLetter ? static_cast<char>(letter - 'a' + 'A') : letter;
    }
  }
  return name;
}

}  // namespace platform
