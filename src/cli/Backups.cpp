#include "cli/Backups.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/CommandLine.h"
#include "cli/History.h"
#include "cli/Run.h"
#include "cli/SlotReader.h"
#include "platform/Environment.h"
#include "platform/ErrorReport.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "player/FactionSet.h"
#include "sheet/SheetValues.h"
#include "store/Generations.h"
#include "store/SlotBackups.h"
#include "store/SlotSession.h"
#include "store/SlotWrite.h"
#include "text/TextFormat.h"

using namespace text;
using namespace savetree;
using namespace player;
using namespace sheet;

namespace cli {

namespace {

// The backup's name and its files are padded to these widths, so that the columns line up.
constexpr int kNameWidth = 3;
constexpr int kFilesWidth = 25;

/// The character that a SAVETREE.DAT holds, or why it cannot be read.
struct SavedCharacter {
  // When false, why holds the reason and the fields below keep their defaults.
  bool read = false;
  std::string why;
  std::string name;
  unsigned level = 0;
  std::int32_t gold = 0;
};

/// Walks saveTree as the sheet's run walks a slot, quietly, and takes the player record's name,
/// level and gold.
SavedCharacter readCharacter(const std::string& saveTree) {
  std::ostream quiet(nullptr);
  std::ostringstream errors;
  const platform::ErrorReporter reporter(quiet, errors);
  store::StagedFile file(saveTree, nullptr, false);  // read only
  SlotReader reader(file, platform::BinaryFile::Mode::Read, quiet, reporter, {}, nullptr);
  const platform::Outcome walked = reader.walk([](Chunk&) { return WalkStep::next(); });
  SavedCharacter character;
  if (walked.ended()) {
    // The reader said why on the error stream; its last line is the reason.
    std::string text = errors.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t lineStart = text.rfind('\n');
    character.why = lineStart == std::string::npos ? text : text.substr(lineStart + 1);
    if (character.why.empty()) character.why = platform::fileNameOf(saveTree);
    return character;
  }
  if (reader.player() == nullptr) {
    character.why = "no player record";
    return character;
  }
  const RecordView record = reader.player()->view();
  character.read = true;
  character.name = std::string(characterName(record));
  character.level = characterLevel(record);
  character.gold = characterGold(record);
  return character;
}

// The order matters: backup.files and the files of the SlotEdit are indexed alike, and index 0 is
// taken for SAVETREE.DAT throughout.
std::vector<std::string> slotFilesOf(const SaveSlot& slot) {
  return {slot.saveTreePath, slot.saveVarsPath};
}

std::string slotDirectoryOf(const SaveSlot& slot) {
  return platform::directoryOf(slot.saveTreePath);
}

/// The slot that the invocation names, its SAVETREE.DAT there: as the option letters' run, the
/// usage text (Refused) or the two lines of a file that cannot be accessed (NoSaveTree).
platform::Outcome findSlot(const commandline::Invocation& invocation,
                           const platform::Environment& env, const platform::ErrorReporter& errors,
                           SaveSlot& slot) {
  if (!invocation.slot) return printUsage(errors.out());
  composePaths(env, *invocation.slot, slot);
  return checkSaveTree(slot, errors);
}

void printBackupLine(const store::SlotBackup& backup, const store::SlotHistory& history,
                     std::ostream& out) {
  std::string files;
  for (const std::string& file : backup.files) {
    if (file.empty()) continue;
    if (!files.empty()) files += ' ';
    files += platform::fileNameOf(file);
  }
  out << "-- ";
  putLeft(out, backup.name, kNameWidth);
  out << "  ";
  putLeft(out, files, kFilesWidth);
  out << "  ";
  putDateTime(out, store::backupTime(backup));
  out << "  ";
  const store::SlotHistory::Generation* made =
      backup.number != 0 ? history.generation(backup.number) : nullptr;
  const std::string command =
      made != nullptr && !made->command.empty() ? "  before `" + made->command + "`" : "";
  if (backup.files[0].empty()) {
    out << "SAVEVARS.DAT only" << command << '\n';
    return;
  }
  const std::string refused = store::backupFileRefusal(backup.files[0]);
  if (!refused.empty()) {
    out << "cannot be read: " << refused << command << '\n';
    return;
  }
  const SavedCharacter character = readCharacter(backup.files[0]);
  if (!character.read) {
    out << "cannot be read: " << character.why << command << '\n';
    return;
  }
  out << character.name << ", level " << character.level << ", " << character.gold << " gold"
      << command << '\n';
}

/// Why the faction reader refuses saveVars, or empty when it reads its records.
std::string unreadableFactions(const std::string& saveVars) {
  std::ostringstream lines;
  const platform::ErrorReporter quiet(lines, lines);
  store::StagedFile file(saveVars, nullptr, false);  // read only
  FactionSet factions(file, lines, quiet);
  if (!factions.load(FactionSet::Mode::ReadOnly).ended()) return {};
  // The reader said why; its last line is the reason.
  std::string text = lines.str();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  text.erase(0, text.rfind('\n') + 1);
  return text.empty() ? platform::fileNameOf(saveVars) : text;
}

/// Why the backup cannot be put back, or empty when it can: each of its files must be one the
/// store puts back, its SAVETREE.DAT must hold a character, its SAVEVARS.DAT faction records.
std::string unreadable(const store::SlotBackup& backup) {
  for (const std::string& file : backup.files) {
    if (file.empty()) continue;
    std::string refused = store::backupFileRefusal(file);
    if (!refused.empty()) return refused;
  }
  if (!backup.files[0].empty()) {
    const SavedCharacter character = readCharacter(backup.files[0]);
    if (!character.read) return character.why;
  }
  return backup.files[1].empty() ? std::string() : unreadableFactions(backup.files[1]);
}

/// The backup that "--undo" puts back: the newest, or the one the invocation names, when it is
/// there and can be read; null after the line that refuses it.
std::optional<store::SlotBackup> chooseBackup(const std::vector<store::SlotBackup>& backups,
                                              const std::vector<std::string>& slotFiles,
                                              const commandline::Invocation& invocation, int slot,
                                              std::ostream& out) {
  store::SlotBackup original;
  const store::SlotBackup* backup = nullptr;
  if (invocation.operands.empty()) {
    if (backups.empty()) {
      out << "skry: slot " << slot << " has no backups; nothing was changed.\n";
      return std::nullopt;
    }
    backup = &backups.front();
  } else {
    const std::string& name = invocation.operands[0];
    backup = store::findBackup(backups, name);
    // The oldest state can be put back whenever it is there, also while --backups leaves it out
    // as a second name of a generation or of the slot file.
    if (backup == nullptr && platform::sameIgnoringAsciiCase(name, "ORG")) {
      original = store::SlotBackup{"ORG", 0, std::vector<std::string>(slotFiles.size())};
      for (std::size_t i = 0; i < slotFiles.size(); ++i) {
        const std::string path = store::originalPath(slotFiles[i]);
        if (platform::pathExists(path).has_value()) original.files[i] = path;
      }
      if (!original.files[0].empty() || !original.files[1].empty()) backup = &original;
    }
    if (backup == nullptr) {
      out << "skry: slot " << slot << " has no backup `" << name << "'; nothing was changed.\n";
      return std::nullopt;
    }
  }
  const std::string why = unreadable(*backup);
  if (!why.empty()) {
    out << "skry: backup " << backup->name << " of slot " << slot << " cannot be read (" << why
        << "); nothing was changed.\n";
    return std::nullopt;
  }
  return *backup;
}

/// The backup's files in place of the slot's, as one edit of the slot; a failure ends the run
/// (StoreOrOutputFailed).
platform::Outcome restore(const store::SlotBackup& backup, store::SlotEdit& edit,
                          const std::vector<std::string>& slotFiles, bool dryRun,
                          const platform::ErrorReporter& errors) {
  const platform::Outcome failed =
      platform::Outcome::end(platform::ExitStatus::StoreOrOutputFailed);
  for (std::size_t i = 0; i < slotFiles.size(); ++i) {
    if (backup.files[i].empty()) continue;
    if (!edit.file(i).copyOf(backup.files[i], errors)) return failed;
  }
  // Unchanged, a dry run and a commit go on alike; a failure has been reported.
  return edit.commit(errors, dryRun) ? platform::Outcome::goOn() : failed;
}

}  // namespace

platform::Outcome runBackups(Run& run, commandline::Invocation& invocation, RunMode&) {
  std::ostream& out = run.out();
  const platform::ErrorReporter errors(out, run.err());
  SaveSlot slot;
  if (const platform::Outcome found = findSlot(invocation, run.env(), errors, slot);
      found.ended()) {
    return found;
  }
  const std::string directory = slotDirectoryOf(slot);
  const std::vector<std::string> slotFiles = slotFilesOf(slot);
  store::SlotSession session;
  if (const platform::Outcome opened = openSlotSession(session, slot, false, errors);
      opened.ended()) {
    return opened;
  }
  const std::vector<store::SlotBackup> backups = store::slotBackups(slotFiles);
  store::SlotHistory history;
  readHistory(history, directory, slotFiles, errors);
  if (backups.empty()) {
    out << "-- Slot " << slot.slot << " `" << directory << "' has no backups.\n";
  } else {
    out << "-- Backups of slot " << slot.slot << " `" << directory << "', newest first:\n";
    printBackupLine(store::SlotBackup{"now", 0, slotFiles}, history, out);
    for (const store::SlotBackup& backup : backups) printBackupLine(backup, history, out);
  }
  out << "-- Done.\n";
  return platform::Outcome::goOn();
}

namespace {

/// The state index of the history's chain, as a backup of the slot: for each slot file the
/// first generation from index on that holds it (the later edits left it as it was until
/// then); none where no generation does, and the file stays as it is.
store::SlotBackup chainState(const store::SlotHistory& history, std::size_t index,
                             const std::vector<store::SlotBackup>& backups) {
  store::SlotBackup state{"", history.chainNumber(index), std::vector<std::string>(2)};
  for (std::size_t file = 0; file < state.files.size(); ++file) {
    for (std::size_t at = index; at < history.chainLength(); ++at) {
      const unsigned number = history.chainNumber(at);
      const auto found = std::find_if(
          backups.begin(), backups.end(),
          [number](const store::SlotBackup& backup) { return backup.number == number; });
      if (found == backups.end() || found->files[file].empty()) continue;
      state.files[file] = found->files[file];
      break;
    }
  }
  state.name = store::twoDigits(state.number);
  return state;
}

/// What a step of --undo or --redo does: the state it puts back and how the chain moves.
struct Step {
  store::SlotBackup state;
  HistoryStep move;
  bool keepsGeneration = false;
  bool outsideChange = false;  // the slot's files are not what the history last recorded
};

/// The step back of "--undo SLOT"; the run ends (Refused) after the line that refuses it.
platform::Outcome stepBack(store::SlotHistory& history,
                           const std::vector<store::SlotBackup>& backups,
                           const std::vector<std::string>& slotFiles, int slot, std::ostream& out,
                           Step& step) {
  const platform::Outcome refused = platform::Outcome::end(platform::ExitStatus::Refused);
  std::vector<std::size_t>& chain = history.chain();
  if (chain.empty()) {
    // No history to step through: the newest generation, as a new start of one.
    if (backups.empty() || backups.front().number == 0) {
      out << "skry: slot " << slot << " has no backups; nothing was changed.\n";
      return refused;
    }
    history.addGeneration(backups.front().number, slotFiles, "", 0);
    chain.assign(1, history.indexOf(backups.front().number));
    history.at().reset();
    step.move = HistoryStep{0, 1};
    step.keepsGeneration = true;
    step.state = chainState(history, 0, backups);
    return platform::Outcome::goOn();
  }
  step.outsideChange = !history.filesAsRecorded(slotFiles);
  const std::optional<std::size_t> at = history.at();
  if (!step.outsideChange && at && *at == 0) {
    out << "skry: slot " << slot << " has no earlier edit to undo; nothing was changed.\n";
    return refused;
  }
  std::size_t to = 0;
  if (step.outsideChange) {
    to = at ? *at : chain.size() - 1;
    step.move.keepAfter = to + 1;
    step.keepsGeneration = true;
  } else if (!at) {
    to = chain.size() - 1;
    step.move.keepAfter = chain.size();
    step.keepsGeneration = true;
  } else {
    to = *at - 1;
  }
  step.move.to = to;
  step.state = chainState(history, to, backups);
  return platform::Outcome::goOn();
}

/// The step forward of "--redo SLOT"; the run ends (Refused) after the line that refuses it.
platform::Outcome stepForward(store::SlotHistory& history,
                              const std::vector<store::SlotBackup>& backups,
                              const std::vector<std::string>& slotFiles, int slot,
                              std::ostream& out, Step& step) {
  const platform::Outcome refused = platform::Outcome::end(platform::ExitStatus::Refused);
  const std::optional<std::size_t> at = history.at();
  if (!at || *at + 1 >= history.chain().size()) {
    out << "skry: slot " << slot << " has no undone edit to redo; nothing was changed.\n";
    return refused;
  }
  if (!history.filesAsRecorded(slotFiles)) {
    out << "skry: the files of slot " << slot
        << " changed since skry's last edit; there is nothing to redo, and nothing was "
           "changed.\n";
    return refused;
  }
  step.move.to = *at + 1;
  step.state = chainState(history, *at + 1, backups);
  return platform::Outcome::goOn();
}

/// The state that "--undo" or "--redo" puts back, into step: the backup named, or the next
/// state along the history; the run ends (Refused) after the line that refuses it.
platform::Outcome chooseStep(store::SlotHistory& history,
                             const std::vector<store::SlotBackup>& backups,
                             const std::vector<std::string>& slotFiles,
                             const commandline::Invocation& invocation, int slot, bool forward,
                             std::ostream& out, Step& step) {
  const platform::Outcome refused = platform::Outcome::end(platform::ExitStatus::Refused);
  if (!forward && !invocation.operands.empty()) {
    std::optional<store::SlotBackup> chosen =
        chooseBackup(backups, slotFiles, invocation, slot, out);
    if (!chosen) return refused;
    step.state = std::move(*chosen);
    step.keepsGeneration = true;
    return platform::Outcome::goOn();
  }
  const platform::Outcome stepped =
      (forward ? stepForward : stepBack)(history, backups, slotFiles, slot, out, step);
  if (stepped.ended()) return stepped;
  const std::string why = unreadable(step.state);
  if (!why.empty()) {
    out << "skry: backup " << step.state.name << " of slot " << slot << " cannot be read (" << why
        << "); nothing was changed.\n";
    return refused;
  }
  return platform::Outcome::goOn();
}

/// "--undo" and "--redo": the slot's lock, the backup or the step chosen, the commit.
platform::Outcome runStep(Run& run, commandline::Invocation& invocation, RunMode& mode,
                          bool forward) {
  std::ostream& out = run.out();
  const platform::ErrorReporter errors(out, run.err());
  SaveSlot slot;
  const platform::Outcome found = findSlot(invocation, run.env(), errors, slot);
  mode.writes = found.status() != platform::ExitStatus::Refused;  // the usage text writes nothing
  if (found.ended()) return found;
  const std::string directory = slotDirectoryOf(slot);
  const std::vector<std::string> slotFiles = slotFilesOf(slot);
  store::SlotSession session;
  if (const platform::Outcome opened = openSlotSession(session, slot, true, errors);
      opened.ended()) {
    return opened;
  }
  const std::vector<store::SlotBackup> backups = store::slotBackups(slotFiles);
  store::SlotHistory history;
  readHistory(history, directory, slotFiles, errors);
  Step step;
  if (const platform::Outcome chosen =
          chooseStep(history, backups, slotFiles, invocation, slot.slot, forward, out, step);
      chosen.ended()) {
    return chosen;
  }
  const store::SlotBackup& backup = step.state;
  store::SlotEdit edit(directory, slotFiles);
  unsigned kept = 0;
  if (!mode.dryRun) {
    recordEdit(edit, history, slotFiles, run.commandLine(), step.move, step.keepsGeneration, &kept);
  }
  if (const platform::Outcome restored = restore(backup, edit, slotFiles, mode.dryRun, errors);
      restored.ended()) {
    return restored;
  }
  if (step.outsideChange && kept != 0) {
    out << "-- The files of slot " << slot.slot
        << " changed since skry's last edit: kept them as backup " << store::twoDigits(kept)
        << ".\n";
  }
  for (std::size_t i = 0; i < slotFiles.size(); ++i) {
    if (backup.files[i].empty()) continue;
    out << "-- Restored `" << slotFiles[i] << "' from backup " << backup.name << " ("
        << platform::fileNameOf(backup.files[i]) << ").\n";
  }
  out << "-- Done.\n";
  return platform::Outcome::goOn();
}

}  // namespace

platform::Outcome runUndo(Run& run, commandline::Invocation& invocation, RunMode& mode) {
  return runStep(run, invocation, mode, false);
}

platform::Outcome runRedo(Run& run, commandline::Invocation& invocation, RunMode& mode) {
  return runStep(run, invocation, mode, true);
}

}  // namespace cli
