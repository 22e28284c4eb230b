#pragma once
#include <iosfwd>
#include <optional>

#include "platform/Outcome.h"
#include "savetree/CollectedRecords.h"
#include "sheet/SheetLayout.h"

namespace player {}  // namespace player

namespace savetree {}  // namespace savetree

namespace player {
class FactionSet;
class PlayerRecord;
}  // namespace player

namespace savetree {
class RecordView;
}  // namespace savetree

namespace sheet {

/// The title line of a player record; originalClassSeen tells whether the walk met an
/// "Original class" record (the character is then a werewolf).
void printTitleLine(const savetree::RecordView& player, bool originalClassSeen, std::ostream& out);

/// What the sheet shows besides the player record: the kept records of the walk and the
/// faction data the memberships are looked up in.
struct SheetRecords {
  const savetree::RecordStore& guildMemberships;  // newest first, as all kept records
  const savetree::RecordStore& qbnImages;
  const std::optional<savetree::BankAccounts>& bankAccounts;
  player::FactionSet& factions;
};

/// The character sheet ("-l", a lone slot number) after its title line. The run ends when the
/// faction data cannot be read.
platform::Outcome printCharacterSheet(player::PlayerRecord& player, SheetRecords records,
                                      SheetLayout layout, std::ostream& sheet);

}  // namespace sheet
