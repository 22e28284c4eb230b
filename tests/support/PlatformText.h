#pragma once
// What the end-to-end tests expect where the platforms differ, so that one expected text
// serves Linux and Windows alike:
//
//   const Bytes tcl = readFile(temp.path() / "sheet.tcl");
//   EXPECT_EQ(platformText("{\n...}\n"), std::string(tcl.begin(), tcl.end()));
//   EXPECT_EQ("-- Using slot 0 `" + shownSaveTreePath(game, 0) + "' for input.\n", ...);
//
// runSkry already gives standard output and the error stream with the platform's line ends
// turned back into "\n" (a line end that is not the platform's shows as "<LF>"), so texts
// compared with SkryResult::out and ::err are written with "\n" everywhere.
#include <string>
#include <string_view>

#include "support/SlotBuilder.h"

namespace fixture {

/// False where SkryInvocation::fileSizeLimit cannot be had (Windows); tests that need it skip.
bool fileSizeLimitWorks();

/// text with every "\n" as the platform's line end: the bytes of a text file skry writes
/// ("\r\n" on Windows).
std::string platformText(std::string_view text);

/// bytes with the platform's line ends as "\n", and any other "\n" as "<LF>\n".
std::string fromPlatformText(std::string_view bytes);

// The paths that skry composes for the files of a game directory and names in its messages
// (the slot line, error lines), in UTF-8: the files' own spelling where the file exists;
// otherwise the lower-case names joined by the platform's separator ("\\" on Windows). A
// missing SAVEVARS.DAT is named in the directory in which SAVETREE.DAT is found.
std::string shownSaveTreePath(const GameDirectory& game, int slot);
std::string shownSaveVarsPath(const GameDirectory& game, int slot);
std::string shownSpellsPath(const GameDirectory& game);

/// A path relative to a snapshot's root as snapshotFiles keys it: as given, on every platform
/// (files that skry creates or renames take the letter case of the slot file's name, or of the
/// entry that is there already, where the file system ignores case too).
std::string snapshotKey(std::string relative);

/// The name that a file skry makes beside the slot files has on disk, given as the game spells
/// its files ("SAVETREE.B01"): as given, on every platform, since skry composes it from the
/// slot file's own name.
std::string madeName(std::string name);

/// The path that the POSIX build names for a file of the game directory (as the game spells
/// it, "<root>/SAVE0/SAVETREE.BAK"), as this platform's build names it: with its separators.
std::string shownPath(const GameDirectory& game, const std::filesystem::path& posixPath);

}  // namespace fixture
