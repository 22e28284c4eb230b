#include "harness/Sandbox.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace fuzzing {

Sandbox::Sandbox() : previous_(fs::current_path().string()) {
  fs::current_path(directory_.path());
  fs::create_directories(kSlotDirectory);
  fs::create_directories("game/ARENA2");
}

// The directory itself goes with directory_, after the body has left it.
Sandbox::~Sandbox() {
  std::error_code error;
  fs::current_path(previous_, error);
}

void Sandbox::put(const std::string& path, const std::optional<std::string>& bytes) {
  if (!bytes) return;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
}

std::optional<std::string> Sandbox::get(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(path, error))) return std::nullopt;
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = file.tellg();
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  file.seekg(0);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::map<std::string, std::string> Sandbox::files(const std::string& directory) {
  std::map<std::string, std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    const std::string path = entry.path().string();
    std::string name = entry.path().filename().string();
    // Where letter case does not count, the files skry makes take the case of the names it
    // composed ("savetree.bak"): they are known by the game's spelling, in capitals.
    if (platform::fileNamesIgnoreCase()) {
      for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    found[name] = get(path).value_or("<not a regular file>");
  }
  return found;
}

std::string keepInside(const std::string& name) {
  std::string safe = name;
  for (char& c : safe) {
    if (c == '/' || c == '\\') c = '_';
  }
  if (safe == "..") safe = "_.";
  return safe;
}

}  // namespace fuzzing
