#pragma once
#include <map>
#include <optional>
#include <string>

#include "support/SlotBuilder.h"

namespace fuzzing {

/// A fresh temporary working directory for one run, with the game directory "game" inside it:
/// game/SAVE0 for the slot files and game/ARENA2 for the spell list. Entering it makes it the
/// process's current directory; leaving (the destructor) goes back and removes it with all
/// that the run left in it.
class Sandbox {
 public:
  static constexpr const char* kGameDirectory = "game";
  static constexpr const char* kSlotDirectory = "game/SAVE0";
  static constexpr const char* kSaveTree = "game/SAVE0/SAVETREE.DAT";
  static constexpr const char* kSaveVars = "game/SAVE0/SAVEVARS.DAT";
  static constexpr const char* kSpells = "game/ARENA2/SPELLS.STD";

  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  /// Writes bytes to path (relative to the sandbox); nothing when bytes is empty-optional.
  static void put(const std::string& path, const std::optional<std::string>& bytes);
  /// The file's bytes, or nothing when it does not exist as a regular file.
  static std::optional<std::string> get(const std::string& path);
  /// The regular files of a directory of the sandbox, by name, with their bytes.
  static std::map<std::string, std::string> files(const std::string& directory);

 private:
  std::string previous_;
  fixture::TempDir directory_;
};

/// A name from the fuzzed input made safe to use as a file name in the current directory:
/// separators become "_" and ".." becomes "_.", so the name can only reach an entry of the
/// sandbox itself (the fuzzers run as root and must touch nothing outside it).
std::string keepInside(const std::string& name);

}  // namespace fuzzing
