#include "cli/CommandLine.h"

#include <ostream>

#include "cli/SlotContext.h"
#include "platform/Paths.h"
#include "player/FieldList.h"
#include "text/ColumnPrinter.h"
#include "text/Numbers.h"
#include "text/TextFormat.h"

namespace {

constexpr int kHighestSlot = 5;
constexpr char kGuildLetters[] = "dfkmtu";

bool beginsWithDigit(const std::string& text) {
  return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

// Sets the option's handler, action and flags. False for a letter that is not an option.
bool chooseOption(char letter, bool hasPair, RunConfig& config) {
  switch (letter) {
    case 'd':
      config.handler = &SlotContext::ControlPanelUpdate;
      config.updateMode = UpdateMode::InWalk;
      return true;
    case 'g':
      config.action = &SlotContext::GuildRevocation;
      config.updateMode = UpdateMode::AfterWalk;
      config.showReport = false;
      return true;
    case 'i':
    case 'I':
      config.handler = &SlotContext::ItemListing;
      config.itemReport = true;
      config.allItems = letter == 'I';
      return true;
    case 'l':
      config.action = &SlotContext::printCharacterSheet;
      config.showReport = true;
      return true;
    case 'p':
    case 'P':
    case 'u':
      config.action = &SlotContext::PlayerModification;
      config.updateMode = UpdateMode::AfterWalk;
      config.showReport = false;
      config.changeDagger = letter != 'P';
      config.reverseChanges = letter == 'u';
      return true;
    case 'q':
      config.showReport = false;
      config.itemReport = true;
      config.allItems = true;
      if (hasPair) {
        config.handler = &SlotContext::QuestItemCapture;
        config.action = &SlotContext::QuestItemMutation;
        config.updateMode = UpdateMode::AfterWalk;
      } else {
        config.handler = &SlotContext::QuestItemListing;
      }
      return true;
    case 'Q':
      config.extractQuests = true;
      return true;
    case 'r':
      config.handler = &SlotContext::ItemRepair;
      config.updateMode = UpdateMode::InWalk;
      config.showReport = false;
      return true;
    case 'R':
      config.resetDaedra = true;
      config.showReport = false;
      return true;
    case 't':
      config.action = &SlotContext::TclExport;
      config.showReport = true;
      config.tclOutput = true;
      return true;
    case 'x':
      config.handler = &SlotContext::ChunkDump;
      config.allItems = true;
      config.keepChunkData = true;
      return true;
    case 'X':
      config.handler = &SlotContext::ItemListing;
      config.itemReport = true;
      config.allItems = true;
      config.diagnose = true;
      return true;
    default:
      return false;
  }
}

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

// item#1 "=" item#2 of "-q". False when item#1 is not followed by "=".
bool readQuestPair(const std::string& pair, RunConfig& config) {
  const ParsedNumber first = parseWithBasePrefix(pair);
  if (first.end >= pair.size() || pair[first.end] != '=') return false;
  const ParsedNumber second = parseWithBasePrefix(pair, first.end + 1);
  config.mutateItem = first.low16();
  config.masterItem = second.low16();
  return true;
}

}  // namespace

int printUsage(std::ostream& out) {
  out << "\nUsage: skry [-diIlpPQrRtuxX]  slot#  [field1  value1 ...]\n"
         "           or\n"
         "       skry  -g[dfkmtu]  slot#\n"
         "           or\n"
         "       skry  -q  slot#  [item#1=item#2]\n\n"
         "       where #slot is between 0 and "
      << kHighestSlot << ".\n";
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

int parseCommandLine(std::vector<std::string> arguments, const platform::Environment& env,
                     const platform::ErrorReporter& errors, platform::BinaryFile& qbnOutput,
                     CommandLine& line) {
  std::ostream& out = errors.out();
  RunConfig& config = line.config;
  const std::size_t count = arguments.size();
  std::size_t slotIndex = 0;
  if (count == 0) return printUsage(out);
  if (count == 1) {
    if (!beginsWithDigit(arguments[0])) return printUsage(out);
    config.showReport = true;
    config.action = &SlotContext::printCharacterSheet;
  } else {
    const std::string& first = arguments[0];
    // Two or more arguments must begin with an option.
    if (first.size() < 2 || first[0] != '-') return printUsage(out);
    config.option = first[1];
    config.action = &SlotContext::printCharacterSheet;
    if (!chooseOption(config.option, count >= 3, config)) return printUsage(out);
    if (config.option == 'g') {
      for (std::size_t i = 2; i < first.size(); ++i) {
        const std::string_view letters(kGuildLetters);
        const std::size_t group = letters.find(first[i]);
        if (group == std::string_view::npos) {
          out << '`' << first[i] << "' is an unknown guild-group.\n";
          return printUsage(out);
        }
        config.guildGroups[group] = true;
      }
    }
    if (config.option == 't') config.tclPath = first.substr(2);
    if (config.option == 'Q' && !qbnOutput.open("player.qbn", platform::BinaryFile::Mode::Create)) {
      errors.reportError("player.qbn");
      return 4;
    }
    slotIndex = 1;
  }

  const ParsedNumber slotNumber = parseDecimal(arguments[slotIndex]);
  if (!slotNumber.inRange(0, kHighestSlot)) return printUsage(out);
  composePaths(env, static_cast<int>(slotNumber.magnitude), line.slot);

  out << "-- Using slot " << line.slot.slot << " `" << line.slot.saveTreePath << "' for input";
  if (config.updateMode != UpdateMode::ReadOnly) out << ".  Updating it in place";
  out << ".\n";

  if (!platform::pathExists(line.slot.saveTreePath)) {
    errors.reportError("skry");
    out << "skry: cannot access " << line.slot.saveTreePath << ".\n";
    return 2;
  }
  if (config.diagnose) {
    out << "-- Chunk legend:\n-- All base 16, except size, q # (base 10)\n"
           "-- Offset    type (size)   parentID -> chunkID   [q #] type-name\n";
  }
  if (config.option == 'q') {
    out << "-- Quest-related items:\n";
    if (count >= 3) {
      if (!readQuestPair(arguments[2], config)) {
        out << "Can't recognize quest item syntax.\n";
        return printUsage(out);
      }
      out << "-- Mutating item " << config.mutateItem << " from quest master item"
          << config.masterItem << '\n';
    }
  }
  // The arguments after the slot number, without copying them ("-x" may get thousands).
  arguments.erase(arguments.begin(),
                  arguments.begin() + static_cast<std::ptrdiff_t>(slotIndex) + 1);
  line.remainingArguments = std::move(arguments);
  return 0;
}
