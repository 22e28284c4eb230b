#include "harness/Sandbox.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace fuzzing {

Sandbox::Sandbox() {
  previous_ = fs::current_path().string();
  std::string pattern = (fs::temp_directory_path() / "skry-fuzz-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = name.data();
  fs::current_path(directory_);
  fs::create_directories(kSlotDirectory);
  fs::create_directories("game/ARENA2");
}

Sandbox::~Sandbox() {
  std::error_code error;
  fs::current_path(previous_, error);
  fs::remove_all(directory_, error);
}

void Sandbox::put(const std::string& path, const std::optional<std::string>& bytes) {
  if (!bytes) return;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
}

std::optional<std::string> Sandbox::get(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(path, error))) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> Sandbox::files(const std::string& directory) {
  std::map<std::string, std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    const std::string path = entry.path().string();
    found[entry.path().filename().string()] = get(path).value_or("<not a regular file>");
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
