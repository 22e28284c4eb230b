#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "cli/SlotContext.h"
#include "platform/BackupFile.h"
#include "platform/Files.h"
#include "player/GuildGroups.h"

namespace {

constexpr std::size_t kFactionMembershipOffset = 29;
constexpr std::size_t kLengthFieldBytes = 4;

/// The bytes of one cut chunk: its length field and its record.
struct Cut {
  std::uint64_t start;
  std::uint64_t end;
};

/// Removes the new file however the revocation leaves before the file takes the old one's
/// name, a failed allocation included.
struct NewFileGuard {
  const std::string& path;
  bool renamed = false;
  ~NewFileGuard() {
    if (renamed) return;
    try {
      platform::removeFile(path);
    } catch (...) {  // nothing may leave a destructor; the file is only left over then
    }
  }
};

}  // namespace

// The save is never at risk: the new file is written whole and synced first, the faction data
// is backed up, and only then does the new file take the old one's name in one rename, the
// old one kept as the backup. A failure before the rename leaves both files untouched; one
// after it puts both back, so that the chunks and the factions never disagree.
void SlotContext::GuildRevocation(std::ostream&) {
  if (!player || player->written()) return;
  if (guildMemberships.empty()) {
    out << "-- There are no affiliations for this player.\n";
    return;
  }

  std::vector<Cut> cuts;
  bool factionsToWrite = false;
  for (GuildMembership& membership : guildMemberships) {
    if (!membership.factionLookedUp) {
      membership.faction =
          factions.findForUpdate(membership.view().s16At(kMembershipFactionOffset));
      membership.factionLookedUp = true;
      if (const int status = factions.failureStatus()) {
        endRun(status);
        return;
      }
    }
    // A membership whose faction is missing keeps its chunk, and nothing is written for it.
    if (!membership.faction) continue;
    factionsToWrite = true;
    const int group = guildGroupOf(factionView(*membership.faction).s8At(kFactionGuildTypeOffset));
    if (group < 0 || !config.guildGroups[static_cast<std::size_t>(group)]) continue;
    putU16At(*membership.faction, kFactionMembershipOffset, 0);
    // Every revoked membership loses its chunk, also when two share a group.
    cuts.push_back(
        Cut{membership.offset - kLengthFieldBytes, membership.offset + membership.bytes.size()});
    out << "-- Removing affiliation for "
        << factionView(*membership.faction).textAt(kFactionNameOffset) << ".\n";
  }
  std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.start < b.start; });

  // (1) The new file, written whole, flushed and synced.
  platform::BinaryFile& tree = reader.stream();
  const std::string& treePath = reader.path();
  const std::string newPath = platform::siblingName(treePath, "new");
  NewFileGuard newFile{newPath};
  platform::BinaryFile fresh;
  auto abandon = [&](const std::string& name) {
    const int error = errno;
    fresh.close();
    platform::removeFile(newPath);
    errors.reportError(name, error);
    endRun(4);
  };
  std::uint64_t treeSize = 0;
  errno = 0;
  if (!tree.size(treeSize)) {
    errors.reportError(treePath);
    endRun(4);
    return;
  }
  if (!fresh.open(newPath, platform::BinaryFile::Mode::Create)) {
    abandon(newPath);
    return;
  }
  std::uint64_t from = 0;
  cuts.push_back(Cut{treeSize, treeSize});  // the rest of the file
  for (const Cut& cut : cuts) {
    bool failedRead = false;
    if (!fresh.copyFrom(tree, from, cut.start, failedRead)) {
      abandon(failedRead ? treePath : newPath);
      return;
    }
    from = cut.end;
  }
  errno = 0;
  if (!fresh.sync() || !fresh.close()) {
    abandon(newPath);
    return;
  }

  // (2) The faction data's backup, before anything changes.
  if (factionsToWrite && !saveVarsBackup.ensure(errors)) {
    platform::removeFile(newPath);
    endRun(4);
    return;
  }

  // (3) The new file takes the old one's name in one step; the old one is kept as the backup
  // first. An open file cannot be renamed everywhere, so the reader lets go of it.
  errno = 0;
  if (!tree.close()) {
    abandon(treePath);
    return;
  }
  if (!saveTreeBackup.ensureBeforeReplace(errors)) {
    platform::removeFile(newPath);
    endRun(4);
    return;
  }
  errno = 0;
  if (!platform::renameReplacing(newPath, treePath)) {
    abandon(treePath);
    return;
  }
  newFile.renamed = true;

  // (4) The faction records, revoked or not, newest first.
  for (const GuildMembership& membership : guildMemberships) {
    if (!membership.faction) continue;
    const std::int16_t id = factionView(*membership.faction).s16At(kFactionIdOffset);
    if (factions.writeRecord(id, *membership.faction) < 0 && factions.failureStatus() != 0) {
      saveTreeBackup.restore(errors);
      endRun(4);
      return;
    }
  }
  if (!factions.close()) {
    saveTreeBackup.restore(errors);
    endRun(4);
  }
}
