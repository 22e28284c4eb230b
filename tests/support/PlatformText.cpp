/*
 * Gives expected texts and file paths the form that the running platform shows, so that a test
 * needs one expectation. The text functions convert line ends in either direction. The path
 * functions ask the disk on each call: an existing file gives its own spelling, a missing one a
 * composed lower-case name, so the answer can change once a run has created the file.
 */
#include "support/PlatformText.h"

#include "platform/Files.h"
#include "platform/Paths.h"

namespace fixture {

bool fileSizeLimitWorks() {
#ifdef _WIN32
  return false;
#else
  return true;
#endif
}

std::string platformText(std::string_view text) {
  const std::string_view lineEnd = platform::textLineEnd();
  std::string bytes;
  for (const char c : text) {
    if (c == '\n') {
      bytes += lineEnd;
    } else {
      bytes += c;
    }
  }
  return bytes;
}

// With "\r\n" as the line end, "a\r\nb\nc" becomes "a\nb<LF>\nc". The whole line end is tried
// first, so the "\n" inside it is not marked as foreign; a lone "\r" is kept.
std::string fromPlatformText(std::string_view bytes) {
  const std::string_view lineEnd = platform::textLineEnd();
  if (lineEnd == "\n") return std::string(bytes);
  std::string text;
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes.compare(i, lineEnd.size(), lineEnd) == 0) {
      text += '\n';
      i += lineEnd.size();
    } else if (bytes[i] == '\n') {
      text += "<LF>\n";
      ++i;
    } else {
      text += bytes[i++];
    }
  }
  return text;
}

namespace {

// relative: lower-case names joined by "/".
std::string composed(const GameDirectory& game, std::string_view relative) {
  std::string path = game.skry() + platform::pathSeparator();
  for (const char c : relative) path += c == '/' ? platform::pathSeparator() : c;
  return path;
}

}  // namespace

std::string shownSaveTreePath(const GameDirectory& game, int slot) {
  if (std::filesystem::exists(game.saveTreePath(slot))) return game.saveTreePath(slot).u8string();
  return composed(game, "save" + std::to_string(slot) + "/savetree.dat");
}

std::string shownSaveVarsPath(const GameDirectory& game, int slot) {
  if (std::filesystem::exists(game.saveVarsPath(slot))) return game.saveVarsPath(slot).u8string();
  // Missing, it is named in the directory where SAVETREE.DAT was found.
  if (std::filesystem::exists(game.saveTreePath(slot))) {
    return (game.slotDirectory(slot) / "savevars.dat").u8string();
  }
  return composed(game, "save" + std::to_string(slot) + "/savevars.dat");
}

std::string shownSpellsPath(const GameDirectory& game) {
  if (std::filesystem::exists(game.spellsPath())) return game.spellsPath().u8string();
  return composed(game, "arena2/spells.std");
}

std::string snapshotKey(std::string relative) {
  return relative;
}

std::string madeName(std::string name) {
  return name;
}

std::string shownPath(const GameDirectory& game, const std::filesystem::path& posixPath) {
  // Elsewhere the root is replaced by the game directory as SKRY names it and the separators are
  // exchanged; the letter case of posixPath stays.
  if (platform::pathSeparator() == '/') return posixPath.u8string();
  return composed(game, posixPath.lexically_relative(game.root()).generic_u8string());
}

}  // namespace fixture
