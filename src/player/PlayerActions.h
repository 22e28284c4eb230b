#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/ErrorReport.h"
#include "platform/Outcome.h"
#include "savetree/CollectedRecords.h"
#include "store/SlotWrite.h"

namespace savetree {}  // namespace savetree

namespace savetree {
class ChunkReader;
}  // namespace savetree

namespace player {

class FactionSet;
class PlayerRecord;

// The player options' actions, run after the walk when it met the player record.

/// "-t": the sheet's fields as TCL, to file (the TCL file at tclPath).
platform::Outcome exportTcl(std::ostream& file, const platform::ErrorReporter& errors,
                            const std::string& tclPath);

/// What "-p", "-P" and "-u" do with the pairs of the command line.
struct PairChanges {
  const std::vector<std::string>& arguments;
  bool reverseChanges = false;  // "-u"
  bool changeDagger = true;     // not for "-P"
};
/// "-p", "-P", "-u": the pairs applied to the player record, the dagger recomputed from
/// difficultySum, and the record written back through reader. Once per run.
platform::Outcome modifyPlayer(PlayerRecord& player, const PairChanges& changes,
                               std::int32_t& difficultySum, savetree::ChunkReader& reader,
                               std::ostream& out, const platform::ErrorReporter& errors);

/// The slot files that guild revocation changes, and their edits.
struct RevocationFiles {
  savetree::ChunkReader& saveTree;
  store::StagedFile& saveTreeEdit;
  store::StagedFile& saveVarsEdit;
  FactionSet& factions;
};
/// "-g": the memberships of the guild groups set in groups (in the order of "dfkmtu") lose
/// their chunks in SAVETREE.DAT and their faction's membership field in SAVEVARS.DAT. Once per
/// run.
platform::Outcome revokeGuilds(PlayerRecord& player, const savetree::RecordStore& memberships,
                               const std::array<bool, 6>& groups, RevocationFiles files,
                               std::ostream& out, const platform::ErrorReporter& errors);

}  // namespace player
