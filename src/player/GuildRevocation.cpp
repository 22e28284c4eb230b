#include <algorithm>
#include <cerrno>
#include <ostream>
#include <vector>

#include "platform/Files.h"
#include "player/FactionSet.h"
#include "player/GuildGroups.h"
#include "player/PlayerActions.h"
#include "player/PlayerRecord.h"
#include "savetree/ChunkReader.h"

namespace {

constexpr std::size_t kFactionMembershipOffset = 29;
constexpr std::size_t kLengthFieldBytes = 4;

/// The bytes of one cut chunk: its length field and its record.
struct Cut {
  std::uint64_t start;
  std::uint64_t end;
};

/// What the memberships come to: the chunks to cut, in file order, and whether any faction
/// record is to be written (revoked or not).
struct Plan {
  std::vector<Cut> cuts;
  bool factionsToWrite = false;
};

/// Looks up each membership's faction for update, revokes those of the chosen groups in memory
/// and says so. The outcome of the faction data ends the run when it cannot be read.
platform::Outcome planRevocation(std::deque<GuildMembership>& memberships,
                                 const std::array<bool, 6>& groups, FactionSet& factions,
                                 std::ostream& out, Plan& plan) {
  for (GuildMembership& membership : memberships) {
    if (!membership.factionLookedUp) {
      membership.faction =
          factions.findForUpdate(membership.view().s16At(kMembershipFactionOffset));
      membership.factionLookedUp = true;
      if (factions.outcome().ended()) return factions.outcome();
    }
    // A membership whose faction is missing keeps its chunk, and nothing is written for it.
    if (!membership.faction) continue;
    plan.factionsToWrite = true;
    const int group = guildGroupOf(factionView(*membership.faction).s8At(kFactionGuildTypeOffset));
    if (group < 0 || !groups[static_cast<std::size_t>(group)]) continue;
    putU16At(*membership.faction, kFactionMembershipOffset, 0);
    // Every revoked membership loses its chunk, also when two share a group.
    plan.cuts.push_back(
        Cut{membership.offset - kLengthFieldBytes, membership.offset + membership.bytes.size()});
    out << "-- Removing affiliation for "
        << factionView(*membership.faction).textAt(kFactionNameOffset) << ".\n";
  }
  std::sort(plan.cuts.begin(), plan.cuts.end(),
            [](const Cut& a, const Cut& b) { return a.start < b.start; });
  return platform::Outcome::goOn();
}

/// Everything of tree but the cuts, copied to fresh.
bool copyKeptChunks(platform::BinaryFile& tree, const std::string& treePath, std::vector<Cut> cuts,
                    platform::BinaryFile& fresh, std::string& failedName) {
  std::uint64_t treeSize = 0;
  if (!tree.size(treeSize)) {
    failedName = treePath;
    return false;
  }
  std::uint64_t from = 0;
  cuts.push_back(Cut{treeSize, treeSize});  // the rest of the file
  for (const Cut& cut : cuts) {
    bool failedRead = false;
    if (!fresh.copyFrom(tree, from, cut.start, failedRead)) {
      if (failedRead) failedName = treePath;
      return false;
    }
    from = cut.end;
  }
  return true;
}

/// The faction records, revoked or not, newest first; SAVETREE.DAT is put back when they
/// cannot all be written.
bool writeFactions(const std::deque<GuildMembership>& memberships, FactionSet& factions,
                   platform::FileEdit& saveTreeEdit) {
  for (const GuildMembership& membership : memberships) {
    if (!membership.faction) continue;
    const std::int16_t id = factionView(*membership.faction).s16At(kFactionIdOffset);
    if (factions.writeRecord(id, *membership.faction) < 0 && factions.outcome().ended()) {
      saveTreeEdit.abandon();
      return false;
    }
  }
  if (!factions.close()) {
    saveTreeEdit.abandon();
    return false;
  }
  return true;
}

}  // namespace

// The save is never at risk: the new file is written whole and synced first, the faction data
// is backed up, and only then does the new file take the old one's name in one rename, the
// old one kept as the backup. A failure before the rename leaves both files untouched; one
// after it puts both back, so that the chunks and the factions never disagree.
platform::Outcome revokeGuilds(PlayerRecord& player, std::deque<GuildMembership>& memberships,
                               const std::array<bool, 6>& groups, RevocationFiles files,
                               std::ostream& out, const platform::ErrorReporter& errors) {
  const platform::Outcome failed = platform::Outcome::end(4);
  if (player.written()) return platform::Outcome::goOn();
  if (memberships.empty()) {
    out << "-- There are no affiliations for this player.\n";
    return platform::Outcome::goOn();
  }
  Plan plan;
  const platform::Outcome planned = planRevocation(memberships, groups, files.factions, out, plan);
  if (planned.ended()) return planned;

  // (1) The new file, written whole, flushed and synced.
  platform::BinaryFile& tree = files.saveTree.stream();
  const std::string& treePath = files.saveTree.path();
  const bool written = files.saveTreeEdit.writeReplacement(
      [&](platform::BinaryFile& fresh, std::string& failedName) {
        errno = 0;
        return copyKeptChunks(tree, treePath, std::move(plan.cuts), fresh, failedName);
      });
  if (!written) return failed;

  // (2) The faction data's backup, before anything changes.
  if (plan.factionsToWrite && !files.saveVarsEdit.begin()) {
    files.saveTreeEdit.dropReplacement();
    return failed;
  }

  // (3) The new file takes the old one's name in one step; the old one is kept as the backup
  // first. An open file cannot be renamed everywhere, so the reader lets go of it.
  errno = 0;
  if (!tree.close()) {
    const int error = errno;
    files.saveTreeEdit.dropReplacement();
    errors.reportError(treePath, error);
    return failed;
  }
  if (!files.saveTreeEdit.commitReplacement()) return failed;

  // (4) The faction records.
  if (!writeFactions(memberships, files.factions, files.saveTreeEdit)) return failed;
  return platform::Outcome::goOn();
}
