#include "cli/CommandLine.h"

#include <optional>
#include <ostream>

#include "commandline/Parser.h"
#include "platform/FileIdentity.h"
#include "platform/FileOpening.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "player/FieldList.h"
#include "store/SlotLock.h"
#include "store/SlotNames.h"
#include "store/SlotWrite.h"
#include "text/ColumnPrinter.h"
#include "text/TextFormat.h"

using namespace text;
using namespace player;

namespace cli {

void composePaths(const platform::Environment& env, int slotNumber, SaveSlot& slot) {
  const char separator = platform::pathSeparator();
  slot.slot = slotNumber;
  slot.slotDigit = std::string(1, static_cast<char>('0' + slotNumber));
  const auto value = env.get("SKRY");
  // One separator between SKRY and the names after it, whether or not the value ends in one.
  slot.prefix = value ? *value : std::string();
  if (value && (value->empty() || !platform::isPathSeparator(value->back()))) {
    slot.prefix += separator;
  }
  // Real game folders are spelled in capitals (SAVE0/SAVETREE.DAT, ARENA2/SPELLS.STD).
  slot.spellsPath =
      platform::resolveCaseInsensitive(slot.prefix + "arena2" + separator + "spells.std");
  const store::SlotPlace place = store::locateSlot(slot.prefix, slotNumber);
  slot.slotDirectory = place.directory;
  slot.saveTreePath = place.saveTree;
  slot.saveVarsPath = place.saveVars;
}

platform::Outcome printUsage(std::ostream& out) {
  out << "\nUsage: skry [-diIlpPQrRtuxX]  slot#  [field1  value1 ...]\n"
         "           or\n"
         "       skry  -g[dfkmtu]  slot#\n"
         "           or\n"
         "       skry  -q  slot#  [item#1=item#2]\n\n"
         "       where #slot is between 0 and "
      << commandline::kHighestSlot << ".\n";
  out << "       -d to set the maximal rendering detail\n"
         "       -gd to revoke a Dark Brotherhood membership\n"
         "       -gf to revoke a Fighters guild membership\n"
         "       -gk to revoke a Knightly order membership\n"
         "       -gm to revoke a Mage's guild membership\n"
         "       -gt to revoke a Temple membership\n"
         "       -gu to revoke a Thief's guildmembership\n"
         "       -i to list the player's possessions\n"
         "       -I to list all items\n"
         "       -l to list the character sheet\n"
         "       -p to modify player attributes\n"
         "       -P to modify player attributes (no change to difficulty dagger)\n"
         "       -q to examine and maniputae quest items\n"
         "       -Q to extract all open quests\n"
         "       -r to repair all used items\n"
         "       -R to reset all summoned daedra\n"
         "       -t to list the character sheet as TCL\n"
         "       -u to reverse the effects of -p\n"
         "       -x to dump selected chunk records\n"
         "       -X to diagnose each chunk records\n";
  out << "\nModifiable player fields:\n";
  ColumnPrinter columns(out);
  printFieldList(columns);
  out << "\nNumeric values can be given absolutely (100, e.g. change to 100)\n"
         "or relatively (+10, e.g. increase by 10, or -10, e.g. decrease by 10).\n"
         "Values overflowing the width of a storage field are silently truncated.\n"
         "Bitmapped fileds are changed by Yes, No or 1, 0 as values.\n";
  return platform::Outcome::end(platform::ExitStatus::Refused);
}

platform::Outcome openSlotSession(store::SlotSession& session, const SaveSlot& slot, bool editing,
                                  const platform::ErrorReporter& errors) {
  const std::string directory = platform::directoryOf(slot.saveTreePath);
  // The store has said why when the run cannot go on.
  if (session.open(directory, {slot.saveTreePath, slot.saveVarsPath}, editing, directory, errors)) {
    return platform::Outcome::goOn();
  }
  return platform::Outcome::end(platform::ExitStatus::StoreOrOutputFailed);
}

namespace {

/// True when name is the name of a slot file, or begins with it up to its last "." and the ".":
/// "SAVETREE.B07" and "savetree.dat.tmp" for "SAVETREE.DAT".
bool belongsTo(const std::string& name, const std::string& slotFile) {
  const std::string slotName = platform::fileNameOf(slotFile);
  const std::size_t dot = slotName.rfind('.');
  const std::size_t stem = dot == std::string::npos ? slotName.size() : dot + 1;
  return name.size() >= stem &&
         platform::sameIgnoringAsciiCase(std::string_view(name).substr(0, stem),
                                         std::string_view(slotName).substr(0, stem));
}

/// True when a and b are one spelling of a path (but for letter case where file names ignore it).
bool sameName(const std::string& a, const std::string& b) {
  return a == b || (platform::fileNamesIgnoreCase() && platform::sameIgnoringAsciiCase(a, b));
}

/// The files that the run reads, or keeps beside the slot files: the slot files (and the
/// targets of those that are links) and the spell list, and in the slot's directory every
/// backup and generation of a slot file (SAVETREE.BAK, SAVETREE.B01 ..., SAVETREE.ORG), its new
/// and temporary files and the store's own files.
std::vector<std::string> filesOfTheRun(const SaveSlot& slot) {
  std::vector<std::string> files{slot.saveTreePath, slot.saveVarsPath, slot.spellsPath};
  const std::string directory = platform::directoryOf(slot.saveTreePath);
  for (const std::string& entry : platform::directoryEntries(directory)) {
    if (belongsTo(entry, slot.saveTreePath) || belongsTo(entry, slot.saveVarsPath) ||
        store::isProtocolFileName(entry)) {
      files.push_back(platform::joinPath(directory, entry));
    }
  }
  for (const store::NamePlace& place : store::namePlaces({slot.saveTreePath, slot.saveVarsPath})) {
    if (place.directory != directory) {
      files.push_back(platform::joinPath(place.directory, place.fileName));
    }
  }
  return files;
}

/// The input of the run that output is, or would be once written, by its name: one that
/// differs from output's name only in letter case, in the same directory (where the file
/// system heeds case, a second file beside it), or a name that the store keeps for the slot
/// there (SKRY.JNL, SAVETREE.T3F, SAVETREE.B05, ...), which the run would find as its own.
std::optional<std::string> inputNamed(const std::string& output, const SaveSlot& slot,
                                      const std::vector<std::string>& files) {
  const std::optional<platform::FileIdentity> directory =
      platform::fileIdentity(platform::directoryOf(output));
  if (!directory) return std::nullopt;
  const std::string name = platform::fileNameOf(output);
  auto isOutputsDirectory = [&](const std::string& path) {
    return platform::fileIdentity(path) == directory;
  };
  for (const std::string& file : files) {
    if (platform::sameIgnoringAsciiCase(platform::fileNameOf(file), name) &&
        isOutputsDirectory(platform::directoryOf(file))) {
      return file;
    }
  }
  const std::string slotDirectory = platform::directoryOf(slot.saveTreePath);
  for (const store::NamePlace& place : store::namePlaces({slot.saveTreePath, slot.saveVarsPath})) {
    const bool ours =
        store::isTemporaryOf(name, place.fileName) ||
        (place.directory == slotDirectory &&
         (store::isStoreNameOf(name, place.fileName) || store::isProtocolFileName(name)));
    if (ours && isOutputsDirectory(place.directory)) return output;
  }
  return std::nullopt;
}

}  // namespace

bool writesOverInput(const std::string& output, const SaveSlot& slot,
                     const platform::ErrorReporter& errors) {
  const std::optional<platform::FileIdentity> written = platform::fileIdentity(output);
  // The file as output names it, when it is one; else the first of its other names.
  const std::vector<std::string> files = filesOfTheRun(slot);
  std::optional<std::string> input;
  if (written) {
    for (const std::string& file : files) {
      if (!(platform::fileIdentity(file) == written)) continue;
      if (!input || sameName(file, output)) input = file;
    }
  }
  if (!input) input = inputNamed(output, slot, files);
  if (!input) return false;
  const std::string named =
      sameName(output, *input) ? output + " is" : output + " is " + *input + ",";
  errors.writeLine("skry: " + named + " an input of this run; not written.");
  return true;
}

void printSlotLine(const SaveSlot& slot, bool updating, std::ostream& out) {
  out << "-- Using slot " << slot.slot << " `" << slot.saveTreePath << "' for input";
  if (updating) out << ".  Updating it in place";
  out << ".\n";
}

platform::Outcome checkSaveTree(const SaveSlot& slot, const platform::ErrorReporter& errors) {
  const platform::Result<void> exists = platform::pathExists(slot.saveTreePath);
  if (exists) return platform::Outcome::goOn();
  errors.reportError("skry", exists.error().number);
  errors.out() << "skry: cannot access " << slot.saveTreePath << ".\n";
  return platform::Outcome::end(platform::ExitStatus::NoSaveTree);
}

}  // namespace cli
