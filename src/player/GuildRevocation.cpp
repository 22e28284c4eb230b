#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/Files.h"
#include "player/FactionSet.h"
#include "player/GuildGroups.h"
#include "player/PlayerActions.h"
#include "player/PlayerRecord.h"
#include "savetree/ChunkReader.h"

using namespace savetree;

namespace player {

namespace {

constexpr std::size_t kFactionMembershipOffset = 29;
constexpr std::size_t kLengthFieldBytes = 4;

/// The faction of the memberships that name one faction id: its record as it is to be
/// written, and whether those memberships are revoked.
struct PlannedFaction {
  FactionRecord record;
  bool revoked = false;
  bool written = false;
};

/// What the memberships come to: the faction of each id they name that SAVEVARS.DAT holds
/// (all memberships of one faction share its guild group, so they are revoked together and
/// write the same record), and the ids it lacks, one bit each. A faction is looked up once;
/// what the run keeps is bounded by the faction data, not by the memberships.
struct Plan {
  std::map<std::int16_t, PlannedFaction> factions;
  std::vector<bool> missing = std::vector<bool>(std::size_t{1} << 16);
};

std::int16_t factionIdOf(const KeptRecord& membership) {
  return membership.view.s16At(kMembershipFactionOffset);
}

/// Looks up each membership's faction for update, revokes those of the chosen groups in memory
/// and says so, newest first; every membership of a missing faction says that it is missing,
/// at its place among the others' lines. The outcome of the faction data ends the run when it
/// cannot be read.
platform::Outcome planRevocation(const RecordStore& memberships, const std::array<bool, 6>& groups,
                                 FactionSet& factions, std::ostream& out, Plan& plan) {
  platform::Outcome outcome = platform::Outcome::goOn();
  memberships.newestFirst([&](const KeptRecord& membership) {
    const std::int16_t id = factionIdOf(membership);
    // A membership whose faction is missing keeps its chunk, and nothing is written for it.
    std::vector<bool>::reference missing = plan.missing[static_cast<std::uint16_t>(id)];
    if (missing) {
      factions.reportMissing();
      return true;
    }
    auto planned = plan.factions.find(id);
    if (planned == plan.factions.end()) {
      std::optional<FactionRecord> record = factions.findForUpdate(id);
      if (factions.outcome().ended()) {
        outcome = factions.outcome();
        return false;
      }
      if (!record) {
        missing = true;
        return true;
      }
      PlannedFaction faction{*record};
      const int group = guildGroupOf(factionView(faction.record).s8At(kFactionGuildTypeOffset));
      faction.revoked = group >= 0 && groups[static_cast<std::size_t>(group)];
      if (faction.revoked) putU16At(faction.record, kFactionMembershipOffset, 0);
      planned = plan.factions.emplace(id, faction).first;
    }
    // Every revoked membership loses its chunk, also when two share a group.
    const PlannedFaction& faction = planned->second;
    if (faction.revoked) {
      out << "-- Removing affiliation for "
          << factionView(faction.record).textAt(kFactionNameOffset) << ".\n";
    }
    return true;
  });
  return outcome;
}

/// Everything of tree but the chunks of the revoked memberships (each its length field and its
/// record), copied to fresh in file order. The error of a failed read is tree's.
platform::Result<void> copyKeptChunks(platform::BinaryFile& tree, const RecordStore& memberships,
                                      const Plan& plan, platform::BinaryFile& fresh) {
  const platform::Result<std::uint64_t> treeSize = tree.size();
  if (!treeSize) return treeSize.error();
  std::uint64_t from = 0;
  platform::Result<void> copied = platform::done();
  memberships.oldestFirst([&](const KeptRecord& membership) {
    const auto planned = plan.factions.find(factionIdOf(membership));
    if (planned == plan.factions.end() || !planned->second.revoked) return true;
    copied = fresh.copyFrom(tree, from, membership.offset - kLengthFieldBytes);
    from = membership.offset + membership.view.size();
    return copied.has_value();
  });
  if (!copied) return copied;
  return fresh.copyFrom(tree, from, *treeSize);  // the rest of the file
}

/// The faction records, revoked or not, newest first, each once; the slot's edit is abandoned
/// when they cannot all be written.
platform::Outcome writeFactions(const RecordStore& memberships, FactionSet& factions, Plan& plan,
                                store::StagedFile& saveTreeEdit) {
  platform::Outcome written = platform::Outcome::goOn();
  memberships.newestFirst([&](const KeptRecord& membership) {
    const auto planned = plan.factions.find(factionIdOf(membership));
    if (planned == plan.factions.end() || planned->second.written) return true;
    PlannedFaction& faction = planned->second;
    faction.written = true;
    const std::int16_t id = factionView(faction.record).s16At(kFactionIdOffset);
    written = factions.writeRecord(id, faction.record);
    return !written.ended();
  });
  if (!written.ended()) written = factions.close();
  if (written.ended()) saveTreeEdit.abandonTransaction();
  return written;
}

}  // namespace

// The new SAVETREE.DAT is written whole as the file's new content, then the faction records
// into SAVEVARS.DAT's; the slot's edit commits both together or neither, so that the chunks
// and the factions never disagree. A failure on the way abandons the edit: both files stay
// as they were.
platform::Outcome revokeGuilds(PlayerRecord& player, const RecordStore& memberships,
                               const std::array<bool, 6>& groups, RevocationFiles files,
                               std::ostream& out, const platform::ErrorReporter& errors) {
  const platform::Outcome failed =
      platform::Outcome::end(platform::ExitStatus::StoreOrOutputFailed);
  if (player.written()) return platform::Outcome::goOn();
  if (memberships.empty()) {
    out << "-- There are no affiliations for this player.\n";
    return platform::Outcome::goOn();
  }
  Plan plan;
  const platform::Outcome planned = planRevocation(memberships, groups, files.factions, out, plan);
  if (planned.ended()) return planned;

  // (1) The new SAVETREE.DAT, written whole and flushed.
  platform::BinaryFile& tree = files.saveTree.stream();
  const std::string& treePath = files.saveTree.path();
  const bool written = files.saveTreeEdit.writeReplacement(
      [&](platform::BinaryFile& fresh) { return copyKeptChunks(tree, memberships, plan, fresh); },
      errors);
  if (!written) return failed;

  // (2) SAVEVARS.DAT can be read, before anything more is written.
  if (!plan.factions.empty() && !files.saveVarsEdit.begin(errors)) {
    files.saveTreeEdit.abandon();
    return failed;
  }

  // (3) An open file cannot be replaced everywhere, so the reader lets go of SAVETREE.DAT.
  if (const platform::Result<void> closed = tree.close(); !closed) {
    files.saveTreeEdit.abandon();
    errors.reportError(treePath, closed.error().number);
    return failed;
  }

  // (4) The faction records.
  return writeFactions(memberships, files.factions, plan, files.saveTreeEdit);
}

}  // namespace player
