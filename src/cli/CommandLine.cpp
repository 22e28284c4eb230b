#include "cli/CommandLine.h"

#include <optional>
#include <ostream>

#include "commandline/Parser.h"
#include "platform/FileIdentity.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "player/FieldList.h"
#include "store/SlotLock.h"
#include "store/SlotWrite.h"
#include "text/ColumnPrinter.h"
#include "text/TextFormat.h"

void composePaths(const platform::Environment& env, int slotNumber, SaveSlot& slot) {
  const char separator = platform::pathSeparator();
  slot.slot = slotNumber;
  slot.slotDigit = std::string(1, static_cast<char>('0' + slotNumber));
  const auto value = env.get("SKRY");
  slot.prefix = value ? *value + separator : std::string();
  slot.spellsPath = slot.prefix + "arena2" + separator + "spells.std";
  slot.slotDirectory = slot.prefix + "save" + slot.slotDigit + separator;
  slot.saveVarsPath = slot.slotDirectory + "savevars.dat";
  slot.saveTreePath = slot.slotDirectory + "savetree.dat";
  // Real game folders are spelled in capitals (SAVE0/SAVETREE.DAT, ARENA2/SPELLS.STD).
  slot.spellsPath = platform::resolveCaseInsensitive(slot.spellsPath);
  slot.saveVarsPath = platform::resolveCaseInsensitive(slot.saveVarsPath);
  slot.saveTreePath = platform::resolveCaseInsensitive(slot.saveTreePath);
}

int printUsage(std::ostream& out) {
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
  return 1;
}

int openSlotSession(store::SlotSession& session, const SaveSlot& slot, bool editing,
                    const platform::ErrorReporter& errors) {
  const std::string directory = platform::directoryOf(slot.saveTreePath);
  return session.open(directory, {slot.saveTreePath, slot.saveVarsPath}, editing, directory,
                      errors);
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

/// The files that the run reads, or keeps beside the slot files: the slot files and the spell
/// list, and in the slot's directory every backup and generation of a slot file (SAVETREE.BAK,
/// SAVETREE.B01 ..., SAVETREE.ORG), its new and temporary files, the lock and the journal.
std::vector<std::string> filesOfTheRun(const SaveSlot& slot) {
  std::vector<std::string> files{slot.saveTreePath, slot.saveVarsPath, slot.spellsPath};
  const std::string directory = platform::directoryOf(slot.saveTreePath);
  for (const std::string& entry : platform::directoryEntries(directory)) {
    if (belongsTo(entry, slot.saveTreePath) || belongsTo(entry, slot.saveVarsPath) ||
        platform::sameIgnoringAsciiCase(entry, store::kLockFileName) ||
        platform::sameIgnoringAsciiCase(entry, store::kJournalFileName)) {
      files.push_back(platform::joinPath(directory, entry));
    }
  }
  return files;
}

}  // namespace

bool writesOverInput(const std::string& output, const SaveSlot& slot,
                     const platform::ErrorReporter& errors) {
  const std::optional<platform::FileIdentity> written = platform::fileIdentity(output);
  if (!written) return false;  // a file to be created is nobody's input
  // The file as output names it, when it is one; else the first of its other names.
  std::optional<std::string> input;
  for (const std::string& file : filesOfTheRun(slot)) {
    if (!(platform::fileIdentity(file) == written)) continue;
    if (!input || sameName(file, output)) input = file;
  }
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

int checkSaveTree(const SaveSlot& slot, const platform::ErrorReporter& errors) {
  if (platform::pathExists(slot.saveTreePath)) return 0;
  errors.reportError("skry");
  errors.out() << "skry: cannot access " << slot.saveTreePath << ".\n";
  return 2;
}
