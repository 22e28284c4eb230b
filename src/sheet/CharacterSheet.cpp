#include "sheet/CharacterSheet.h"

#include <ostream>

#include "cli/SlotContext.h"
#include "savetree/TextFormat.h"
#include "sheet/BankBalances.h"
#include "sheet/RaceNames.h"
#include "sheet/RankTitles.h"

namespace {

constexpr std::size_t kNameOffset = 71;
constexpr std::size_t kNameBytes = 32;
constexpr std::size_t kRaceOffset = 138;
constexpr std::size_t kSecondRaceOffset = 569;
constexpr std::size_t kClassNameOffset = 659;
constexpr std::size_t kClassNameBytes = 24;
constexpr std::size_t kHomeOffset = 187;
constexpr std::size_t kShipOffset = 191;

constexpr std::size_t kMembershipRankOffset = 71;
constexpr std::size_t kMembershipFactionOffset = 74;
constexpr std::size_t kFactionNameOffset = 3;
constexpr std::size_t kFactionGuildTypeOffset = 55;

constexpr std::size_t kQuestNumberOffset = 71;
constexpr std::size_t kQuestNameOffset = 77;

constexpr std::string_view kNone = "***  None  ***";

void putHeading(std::ostream& out, std::string_view heading, int width) {
  putRight(out, heading, width);
  out << '\n';
}

}  // namespace

void printTitleLine(const RecordView& player, bool originalClassSeen, std::ostream& out) {
  putRight(out, player.textAt(kNameOffset, kNameBytes), 24);
  out << ", the ";
  const int race = player.s8At(kRaceOffset);
  if (race > 7) {
    out << raceName(player.s8At(kSecondRaceOffset)) << ' ';
  } else if (originalClassSeen) {
    out << raceName(9) << ' ';
  }
  out << raceName(race) << ' ' << player.textAt(kClassNameOffset, kClassNameBytes) << "\n\n";
}

void printTitleLine(const SlotContext& context, std::ostream& out) {
  if (context.player) printTitleLine(context.player->view(), context.walk.originalClassSeen, out);
}

namespace {

/// One line per guild membership; false when reading the faction data ended the run.
bool printAffiliations(SlotContext& context, std::ostream& out) {
  context.labelWidth = 27;
  context.columns.setLayout(40, 2);
  out << '\n';
  putHeading(out, "Affiliations", 39);
  if (context.guildMemberships.empty()) {
    putHeading(out, kNone, 40);
    return true;
  }
  for (GuildMembership& membership : context.guildMemberships) {
    const RecordView record = membership.view();
    const std::int16_t factionId = record.s16At(kMembershipFactionOffset);
    if (!membership.faction && !membership.factionLookedUp) {
      membership.faction = context.factions.find(factionId);
      membership.factionLookedUp = true;
      if (const int status = context.factions.failureStatus()) {
        context.endRun(status);
        return false;
      }
    }
    putSpaces(out, 8);
    if (!membership.faction) {
      putRight(out, "Faction " + std::to_string(factionId), context.labelWidth);
      out << " (missing)\n";
      continue;
    }
    const RecordView faction(membership.faction->data(), membership.faction->size());
    putRight(out, faction.textAt(kFactionNameOffset), context.labelWidth);
    out << " ("
        << rankTitle(faction.s8At(kFactionGuildTypeOffset), record.s16At(kMembershipRankOffset))
        << ")\n";
  }
  if (context.guildMemberships.size() % 2 != 0) context.columns.endRow();
  return true;
}

void printActiveQuests(SlotContext& context, std::ostream& out) {
  out << '\n';
  putHeading(out, "Active Quests", 40);
  if (context.qbnImages.empty()) {
    putHeading(out, kNone, 32);
    return;
  }
  for (const QbnImage& image : context.qbnImages) {
    const RecordView record = image.view();
    std::ostream& cell = context.columns.row();
    putRight(cell, "(", 8);
    putDec(cell, record.s8At(kQuestNumberOffset));
    cell << ')';
    putRight(cell, record.textAt(kQuestNameOffset), context.labelWidth - 10);
    cell << '\n';
    context.columns.endCell();
  }
  if (context.qbnImages.size() % 2 != 0) context.columns.endRow();
}

void printHomeAndShip(const RecordView& player, std::ostream& out) {
  if (player.u32At(kHomeOffset) != 0) {
    out << "   Owns a home (#2=";
    putDec(out, player.s16At(kHomeOffset + 2));
    out << " #3=";
    putDec(out, player.u16At(kHomeOffset));
    out << ")\n";
  }
  if (player.u32At(kShipOffset) != 0) {
    const bool large = player.u16At(kShipOffset) == 1 && player.u16At(kShipOffset + 2) == 993;
    out << "   Owns a " << (large ? "large" : "small") << " ship.\n";
  }
}

}  // namespace

void SlotContext::printCharacterSheet(std::ostream& sheet) {
  if (!player) return;
  const RecordView record = player->view();
  if (!printAffiliations(*this, sheet)) return;
  printActiveQuests(*this, sheet);
  sheet << '\n';
  printBankBalances(bankAccounts ? &*bankAccounts : nullptr, columns, sheet);
  sheet << '\n';
  printHomeAndShip(record, sheet);
}
