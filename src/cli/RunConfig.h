#pragma once
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "platform/Outcome.h"

class SlotContext;
class WalkStep;
struct Chunk;

/// A per-chunk operation of the SlotContext.
using SlotHandler = WalkStep (SlotContext::*)(Chunk&);
/// The one operation of the SlotContext that may run after the walk.
using Action = platform::Outcome (SlotContext::*)(std::ostream&);

/// How a run writes to SAVETREE.DAT: not at all, records written back during the walk, or
/// writes by the action after it.
enum class UpdateMode { ReadOnly, InWalk, AfterWalk };

/// What one run does, as the command line chose it.
struct RunConfig {
  char option = 0;  // the option letter, 0 for a bare slot number
  UpdateMode updateMode = UpdateMode::ReadOnly;
  bool showReport = false;
  bool itemReport = false;
  bool allItems = false;
  bool keepChunkData = false;
  bool diagnose = false;
  bool extractQuests = false;
  bool resetDaedra = false;
  bool reverseChanges = false;
  bool changeDagger = true;
  /// In the order of the letters "dfkmtu".
  std::array<bool, 6> guildGroups{};
  std::int16_t mutateItem = 0;
  std::int16_t masterItem = 0;
  bool tclOutput = false;
  std::string tclPath;
  /// "--dry-run": the edit stops just before its commit, and nothing is written; "-t" and "-Q"
  /// make, empty and write no file.
  bool dryRun = false;
  /// The handler after the collector, if any.
  SlotHandler handler = nullptr;
  Action action = nullptr;

  /// True when the run edits the slot (it holds the slot's lock alone).
  bool edits() const { return updateMode != UpdateMode::ReadOnly || resetDaedra; }
  /// True when the run writes a file of its own: the TCL file ("-t") or player.qbn ("-Q").
  bool writesOutput() const { return tclOutput || extractQuests; }
};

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
