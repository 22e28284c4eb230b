#include "cli/CommandLine.h"

#include <cerrno>
#include <optional>
#include <ostream>

#include "cli/SlotContext.h"
#include "platform/FileIdentity.h"
#include "platform/FileOpening.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "player/FieldList.h"
#include "store/SlotLock.h"
#include "store/SlotNames.h"
#include "store/SlotWrite.h"
#include "text/ColumnPrinter.h"
#include "text/Numbers.h"
#include "text/TextFormat.h"

namespace {

constexpr int kHighestSlot = 5;
constexpr char kGuildLetters[] = "dfkmtu";

bool beginsWithDigit(const std::string& text) {
  return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

/// What an option letter chooses: its per-chunk handler, its action (none: the character sheet,
/// shown only where showReport is set), how it writes and the flags it sets.
struct OptionRule {
  char letter;
  SlotHandler handler;
  Action action;
  UpdateMode updateMode;
  bool showReport, itemReport, allItems, keepChunkData, diagnose, extractQuests, resetDaedra,
      tclOutput;
};

constexpr UpdateMode kReadOnly = UpdateMode::ReadOnly;
constexpr UpdateMode kInWalk = UpdateMode::InWalk;
constexpr UpdateMode kAfterWalk = UpdateMode::AfterWalk;

// clang-format off
constexpr OptionRule kOptionRules[] = {
  //      handler                          action                             update      show   items  all    keep   diag   Qbn    daedra tcl
  {'d', &SlotContext::ControlPanelUpdate, nullptr,                          kInWalk,    false, false, false, false, false, false, false, false},
  {'g', nullptr,                          &SlotContext::GuildRevocation,    kAfterWalk, false, false, false, false, false, false, false, false},
  {'i', &SlotContext::ItemListing,        nullptr,                          kReadOnly,  false, true,  false, false, false, false, false, false},
  {'I', &SlotContext::ItemListing,        nullptr,                          kReadOnly,  false, true,  true,  false, false, false, false, false},
  {'l', nullptr,                          &SlotContext::printCharacterSheet, kReadOnly, true,  false, false, false, false, false, false, false},
  {'p', nullptr,                          &SlotContext::PlayerModification, kAfterWalk, false, false, false, false, false, false, false, false},
  {'P', nullptr,                          &SlotContext::PlayerModification, kAfterWalk, false, false, false, false, false, false, false, false},
  {'u', nullptr,                          &SlotContext::PlayerModification, kAfterWalk, false, false, false, false, false, false, false, false},
  {'Q', nullptr,                          nullptr,                          kReadOnly,  false, false, false, false, false, true,  false, false},
  {'r', &SlotContext::ItemRepair,         nullptr,                          kInWalk,    false, false, false, false, false, false, false, false},
  {'R', nullptr,                          nullptr,                          kReadOnly,  false, false, false, false, false, false, true,  false},
  {'t', nullptr,                          &SlotContext::TclExport,          kReadOnly,  true,  false, false, false, false, false, false, true},
  {'x', &SlotContext::ChunkDump,          nullptr,                          kReadOnly,  false, false, true,  true,  false, false, false, false},
  {'X', &SlotContext::ItemListing,        nullptr,                          kReadOnly,  false, true,  true,  false, true,  false, false, false},
};
// clang-format on

// Sets the option's handler, action and flags. False for a letter that is not an option.
bool chooseOption(char letter, bool hasPair, RunConfig& config) {
  if (letter == 'q') {
    // Quest items: listed, or with item#1=item#2 the first mutated into a copy of the second.
    config.itemReport = true;
    config.allItems = true;
    config.handler = hasPair ? &SlotContext::QuestItemCapture : &SlotContext::QuestItemListing;
    if (hasPair) {
      config.action = &SlotContext::QuestItemMutation;
      config.updateMode = UpdateMode::AfterWalk;
    }
    return true;
  }
  for (const OptionRule& rule : kOptionRules) {
    if (rule.letter != letter) continue;
    config.handler = rule.handler;
    if (rule.action != nullptr) config.action = rule.action;
    config.updateMode = rule.updateMode;
    config.showReport = rule.showReport;
    config.itemReport = rule.itemReport;
    config.allItems = rule.allItems;
    config.keepChunkData = rule.keepChunkData;
    config.diagnose = rule.diagnose;
    config.extractQuests = rule.extractQuests;
    config.resetDaedra = rule.resetDaedra;
    config.tclOutput = rule.tclOutput;
    config.changeDagger = letter != 'P';
    config.reverseChanges = letter == 'u';
    return true;
  }
  return false;
}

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

bool slotOf(const std::string& argument, const platform::Environment& env, SaveSlot& slot) {
  const ParsedNumber slotNumber = parseDecimal(argument);
  if (!slotNumber.inRange(0, kHighestSlot)) return false;
  composePaths(env, static_cast<int>(slotNumber.magnitude), slot);
  return true;
}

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

namespace {

platform::Outcome usage(std::ostream& out) {
  return platform::Outcome::end(printUsage(out));
}

/// The first of two or more arguments: the option letter and what follows it in the same
/// argument (the guild groups of "-g", the file of "-t"). count is the number of arguments.
platform::Outcome readOption(const std::string& first, std::size_t count,
                             const platform::ErrorReporter& errors, RunConfig& config) {
  std::ostream& out = errors.out();
  // Two or more arguments must begin with an option.
  if (first.size() < 2 || first[0] != '-') return usage(out);
  config.option = first[1];
  config.action = &SlotContext::printCharacterSheet;
  if (!chooseOption(config.option, count >= 3, config)) return usage(out);
  if (config.option == 'g') {
    for (std::size_t i = 2; i < first.size(); ++i) {
      const std::string_view letters(kGuildLetters);
      const std::size_t group = letters.find(first[i]);
      if (group == std::string_view::npos) {
        out << '`' << first[i] << "' is an unknown guild-group.\n";
        return usage(out);
      }
      config.guildGroups[group] = true;
    }
  }
  if (config.option == 't') config.tclPath = first.substr(2);
  return platform::Outcome::goOn();
}

/// "-Q": player.qbn, created or emptied before the slot number is looked at; but not even
/// emptied when it is one of the files of the slot that slotArgument names. A dry run only
/// finds out whether it could be opened, and leaves qbnOutput closed.
platform::Outcome openQbnOutput(const platform::Environment& env, const std::string& slotArgument,
                                bool dryRun, const platform::ErrorReporter& errors,
                                platform::BinaryFile& qbnOutput) {
  const ParsedNumber slotNumber = parseDecimal(slotArgument);
  if (slotNumber.inRange(0, kHighestSlot)) {
    SaveSlot slot;
    composePaths(env, static_cast<int>(slotNumber.magnitude), slot);
    if (writesOverInput("player.qbn", slot, errors)) return platform::Outcome::end(5);
  }
  errno = 0;
  if (dryRun ? !platform::couldOpenForWriting("player.qbn")
             : !qbnOutput.open("player.qbn", platform::BinaryFile::Mode::Create)) {
    errors.reportError("player.qbn");
    return platform::Outcome::end(4);
  }
  return platform::Outcome::goOn();
}

}  // namespace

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

platform::Outcome parseCommandLine(std::vector<std::string> arguments,
                                   const platform::Environment& env,
                                   const platform::ErrorReporter& errors,
                                   platform::BinaryFile& qbnOutput, CommandLine& line) {
  std::ostream& out = errors.out();
  RunConfig& config = line.config;
  const std::size_t count = arguments.size();
  std::size_t slotIndex = 0;
  if (count == 0) return usage(out);
  if (count == 1) {
    if (!beginsWithDigit(arguments[0])) return usage(out);
    config.showReport = true;
    config.action = &SlotContext::printCharacterSheet;
  } else {
    const platform::Outcome option = readOption(arguments[0], count, errors, config);
    if (option.ended()) return option;
    if (config.option == 'Q') {
      const platform::Outcome opened =
          openQbnOutput(env, arguments[1], config.dryRun, errors, qbnOutput);
      if (opened.ended()) return opened;
    }
    slotIndex = 1;
  }

  if (!slotOf(arguments[slotIndex], env, line.slot)) return usage(out);

  out << "-- Using slot " << line.slot.slot << " `" << line.slot.saveTreePath << "' for input";
  if (config.updateMode != UpdateMode::ReadOnly) out << ".  Updating it in place";
  out << ".\n";

  if (!platform::pathExists(line.slot.saveTreePath)) {
    errors.reportError("skry");
    out << "skry: cannot access " << line.slot.saveTreePath << ".\n";
    return platform::Outcome::end(2);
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
        return usage(out);
      }
      out << "-- Mutating item " << config.mutateItem << " from quest master item"
          << config.masterItem << '\n';
    }
  }
  // The arguments after the slot number, without copying them ("-x" may get thousands).
  arguments.erase(arguments.begin(),
                  arguments.begin() + static_cast<std::ptrdiff_t>(slotIndex) + 1);
  line.remainingArguments = std::move(arguments);
  return platform::Outcome::goOn();
}
