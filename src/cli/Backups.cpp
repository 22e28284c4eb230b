#include "cli/Backups.h"

#include <ostream>
#include <sstream>

#include "cli/CommandLine.h"
#include "cli/Run.h"
#include "cli/SlotReader.h"
#include "platform/Environment.h"
#include "platform/ErrorReport.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "player/FactionSet.h"
#include "sheet/SheetValues.h"
#include "store/SlotBackups.h"
#include "store/SlotSession.h"
#include "store/SlotWrite.h"
#include "text/TextFormat.h"

namespace {

// The backup's name and its files are padded to these widths, so that the columns line up.
constexpr int kNameWidth = 3;
constexpr int kFilesWidth = 25;

/// The character that a SAVETREE.DAT holds, or why it cannot be read.
struct SavedCharacter {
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

std::vector<std::string> slotFilesOf(const SaveSlot& slot) {
  return {slot.saveTreePath, slot.saveVarsPath};
}

std::string slotDirectoryOf(const SaveSlot& slot) {
  return platform::directoryOf(slot.saveTreePath);
}

/// The slot that the invocation names, its SAVETREE.DAT there: as the option letters' run, the
/// usage text (status 1) or the two lines of a file that cannot be accessed (status 2).
int findSlot(const commandline::Invocation& invocation, const platform::Environment& env,
             const platform::ErrorReporter& errors, SaveSlot& slot) {
  if (!invocation.slot) return printUsage(errors.out());
  composePaths(env, *invocation.slot, slot);
  return checkSaveTree(slot, errors);
}

void printBackupLine(const store::SlotBackup& backup, std::ostream& out) {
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
  if (backup.files[0].empty()) {
    out << "SAVEVARS.DAT only\n";
    return;
  }
  const std::string refused = store::backupFileRefusal(backup.files[0]);
  if (!refused.empty()) {
    out << "cannot be read: " << refused << '\n';
    return;
  }
  const SavedCharacter character = readCharacter(backup.files[0]);
  if (!character.read) {
    out << "cannot be read: " << character.why << '\n';
    return;
  }
  out << character.name << ", level " << character.level << ", " << character.gold << " gold\n";
}

/// Why the faction reader refuses saveVars, or empty when it reads its records.
std::string unreadableFactions(const std::string& saveVars) {
  std::ostringstream lines;
  const platform::ErrorReporter quiet(lines, lines);
  store::StagedFile file(saveVars, nullptr, false);  // read only
  FactionSet factions(file, lines, quiet);
  if (factions.load(FactionSet::Mode::ReadOnly)) return {};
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
const store::SlotBackup* chooseBackup(const std::vector<store::SlotBackup>& backups,
                                      const commandline::Invocation& invocation, int slot,
                                      std::ostream& out) {
  const store::SlotBackup* backup = nullptr;
  if (invocation.operands.empty()) {
    if (backups.empty()) {
      out << "skry: slot " << slot << " has no backups; nothing was changed.\n";
      return nullptr;
    }
    backup = &backups.front();
  } else {
    const std::string& name = invocation.operands[0];
    backup = store::findBackup(backups, name);
    if (backup == nullptr) {
      out << "skry: slot " << slot << " has no backup `" << name << "'; nothing was changed.\n";
      return nullptr;
    }
  }
  const std::string why = unreadable(*backup);
  if (!why.empty()) {
    out << "skry: backup " << backup->name << " of slot " << slot << " cannot be read (" << why
        << "); nothing was changed.\n";
    return nullptr;
  }
  return backup;
}

/// The backup's files in place of the slot's, as one edit of the slot; 0, or 4 after a failure.
int restore(const store::SlotBackup& backup, const std::string& directory,
            const std::vector<std::string>& slotFiles, bool dryRun,
            const platform::ErrorReporter& errors) {
  store::SlotEdit edit(directory, slotFiles);
  for (std::size_t i = 0; i < slotFiles.size(); ++i) {
    if (backup.files[i].empty()) continue;
    if (!edit.file(i).copyOf(backup.files[i], errors)) return 4;
  }
  switch (edit.commit(errors, dryRun)) {
    case store::SlotEdit::Outcome::Unchanged:
    case store::SlotEdit::Outcome::DryRun:
    case store::SlotEdit::Outcome::Committed:
      return 0;
    case store::SlotEdit::Outcome::Failed:
    case store::SlotEdit::Outcome::Unfinished:
      break;
  }
  return 4;
}

}  // namespace

int runBackups(Run& run, commandline::Invocation& invocation, RunMode&) {
  std::ostream& out = run.out();
  const platform::ErrorReporter errors(out, run.err());
  SaveSlot slot;
  if (const int status = findSlot(invocation, run.env(), errors, slot)) return status;
  const std::string directory = slotDirectoryOf(slot);
  store::SlotSession session;
  if (const int status = session.open(directory, slotFilesOf(slot), false, directory, errors)) {
    return status;
  }
  const std::vector<store::SlotBackup> backups = store::slotBackups(slotFilesOf(slot));
  if (backups.empty()) {
    out << "-- Slot " << slot.slot << " `" << directory << "' has no backups.\n";
  } else {
    out << "-- Backups of slot " << slot.slot << " `" << directory << "', newest first:\n";
    for (const store::SlotBackup& backup : backups) printBackupLine(backup, out);
  }
  out << "-- Done.\n";
  return 0;
}

int runUndo(Run& run, commandline::Invocation& invocation, RunMode& mode) {
  std::ostream& out = run.out();
  const platform::ErrorReporter errors(out, run.err());
  SaveSlot slot;
  const int found = findSlot(invocation, run.env(), errors, slot);
  mode.writes = found != 1;
  if (found != 0) return found;
  const std::string directory = slotDirectoryOf(slot);
  const std::vector<std::string> slotFiles = slotFilesOf(slot);
  store::SlotSession session;
  if (const int status = session.open(directory, slotFiles, true, directory, errors)) {
    return status;
  }
  const std::vector<store::SlotBackup> backups = store::slotBackups(slotFiles);
  const store::SlotBackup* backup = chooseBackup(backups, invocation, slot.slot, out);
  if (backup == nullptr) return 1;
  if (const int status = restore(*backup, directory, slotFiles, mode.dryRun, errors)) {
    return status;
  }
  for (std::size_t i = 0; i < slotFiles.size(); ++i) {
    if (backup->files[i].empty()) continue;
    out << "-- Restored `" << slotFiles[i] << "' from backup " << backup->name << " ("
        << platform::fileNameOf(backup->files[i]) << ").\n";
  }
  out << "-- Done.\n";
  return 0;
}
