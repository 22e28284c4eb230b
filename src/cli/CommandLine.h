#pragma once
#include <iosfwd>
#include <string>

#include "platform/Environment.h"
#include "platform/ErrorReport.h"
#include "platform/Outcome.h"
#include "store/SlotSession.h"

namespace cli {

/// The paths of one save slot's files.
struct SaveSlot {
  int slot = 0;
  std::string slotDigit;
  std::string prefix;
  std::string spellsPath;
  std::string slotDirectory;
  std::string saveVarsPath;
  std::string saveTreePath;
};

/// The paths of slot slotNumber's files, each part that does not exist as spelled matched in
/// another letter case.
void composePaths(const platform::Environment& env, int slotNumber, SaveSlot& slot);

/// Prints the usage text, with which the run ends (Refused).
platform::Outcome printUsage(std::ostream& out);

/// "-- Using slot N `SAVETREE.DAT' for input.", with "  Updating it in place" for a command
/// that opens SAVETREE.DAT for update.
void printSlotLine(const SaveSlot& slot, bool updating, std::ostream& out);

/// The run goes on when the slot's SAVETREE.DAT exists; else the two lines of a file that
/// cannot be accessed are printed (the error on errors' error stream, the line on its output)
/// and the run ends (NoSaveTree).
platform::Outcome checkSaveTree(const SaveSlot& slot, const platform::ErrorReporter& errors);

/// The start of every run on the slot, before anything of it is read: its lock (held alone by
/// an edit) and the recovery of what an interrupted run left. When the run cannot go on, the
/// reason is said in one line and the run ends (StoreOrOutputFailed).
platform::Outcome openSlotSession(store::SlotSession& session, const SaveSlot& slot, bool editing,
                                  const platform::ErrorReporter& errors);

/// True when output, a file the run is to write, is one of the files the run reads or keeps
/// beside them, by any spelling or link: SAVETREE.DAT, SAVEVARS.DAT, SPELLS.STD, and every
/// backup and generation of a slot file (.BAK, .B01 ..., .ORG), the lock and the journal; or
/// one of their names in another letter case in their directory; or, even before a file has it,
/// a name that the store keeps in the slot's directory (SKRY.JNL, SAVETREE.T3F, ...). The line
/// that refuses it is written then: the run must write nothing and end (OutputNotOpened).
bool writesOverInput(const std::string& output, const SaveSlot& slot,
                     const platform::ErrorReporter& errors);

}  // namespace cli
