#include "sheet/CharacterSheet.h"

#include <ostream>

#include "cli/SlotContext.h"
#include "player/Dagger.h"
#include "player/EntryPrinter.h"
#include "player/SheetTable.h"
#include "sheet/AdvantageGrids.h"
#include "sheet/BankBalances.h"
#include "sheet/RankTitles.h"
#include "sheet/SheetCells.h"
#include "sheet/SheetLines.h"
#include "sheet/SheetValues.h"
#include "sheet/SkillPrintOrder.h"
#include "text/TextFormat.h"

namespace {

constexpr std::string_view kNone = "***  None  ***";

}  // namespace

void printTitleLine(const RecordView& player, bool originalClassSeen, std::ostream& out) {
  putRight(out, characterName(player), 24);
  out << ", the " << raceText(player, originalClassSeen) << ' ' << characterClass(player) << "\n\n";
}

void printTitleLine(const SlotContext& context, std::ostream& out) {
  if (context.player) printTitleLine(context.player->view(), context.walk.originalClassSeen, out);
}

namespace {

void printCell(SlotContext& context, const RecordView& player, const SheetCell& cell) {
  std::ostream& out = context.columns.row();
  const SheetEntry& entry = SheetTable[cell.row];
  const int width = context.labelWidth;
  switch (cell.show) {
    case Show::Pair:
      writePairLine(entry.label, out, width, player.u16At(cell.offset), player.u16At(cell.second));
      break;
    case Show::Entry:
      printEntryLine(entry, out, player.u16At(cell.offset), width, context.difficultySum);
      break;
    case Show::Number:
      writeNumberLine(entry.label, out, width, player.s16At(cell.offset));
      break;
    case Show::Byte:
      writeNumberLine(entry.label, out, width, player.u8At(cell.offset));
      break;
    case Show::Long:
      writeLongLine(entry.label, out, width, player.s32At(cell.offset));
      break;
  }
  context.columns.endCell();
}

template <std::size_t N>
void printCells(SlotContext& context, const RecordView& player, const SheetCell (&cells)[N]) {
  for (const SheetCell& cell : cells) printCell(context, player, cell);
}

/// A skill's level cell; a skill number outside 0 to 34 has no label of its own.
void printSkillCell(SlotContext& context, const RecordView& player, int skill) {
  std::ostream& out = context.columns.row();
  if (skill >= 0 && skill < static_cast<int>(kSkillCount)) {
    writeSkillLine(SheetTable[kFirstSkillRow + static_cast<std::size_t>(skill)].label, out,
                   context.labelWidth, player, skill);
  } else {
    writeSkillLine("Unknown skill " + std::to_string(skill), out, context.labelWidth, player,
                   skill);
  }
  context.columns.endCell();
}

void printAttributes(SlotContext& context, const RecordView& player) {
  context.labelWidth = 18;
  context.columns.setLayout(40, 2);
  printCells(context, player, kAttributeCells);
  context.columns.endRow();
}

void printReputation(SlotContext& context, const RecordView& player, std::ostream& out) {
  out << '\n';
  writeHeadingLine(out, "Reputation", 44);
  context.labelWidth = 18;
  context.columns.setLayout(26, 3);
  printCells(context, player, kReputationCells);
  context.columns.endRow();
}

void printSkillLevels(SlotContext& context, const RecordView& player, std::ostream& out) {
  out << '\n';
  writeHeadingLine(out, "Player skill levels", 48);
  out << '\n';
  context.labelWidth = 16;
  context.columns.setLayout(26, 3);
  for (const int skill : kSkillPrintOrder) printSkillCell(context, player, skill);
  context.columns.endRow();
}

void printClassSkills(SlotContext& context, const RecordView& player, std::ostream& out) {
  context.labelWidth = 16;
  context.columns.setLayout(26, 3);
  for (const SkillGroup& group : kSkillGroups) {
    out << '\n';
    writeHeadingLine(out, group.heading, group.headingWidth);
    // Whole rows of three cells each, so no row is left pending.
    for (std::size_t i = 0; i < group.count; ++i) {
      printSkillCell(context, player, player.s8At(group.offset + i));
    }
  }
  out << '\n';
}

void printStartingStats(SlotContext& context, const RecordView& player, std::ostream& out) {
  context.labelWidth = 18;
  context.columns.setLayout(40, 2);
  out << '\n';
  writeHeadingLine(out, "Starting stats", 40);
  printCells(context, player, kStartingStatCells);
  context.labelWidth = 38;
  writeNumberLine(SheetTable[kHitPointsLine.row].label, out, context.labelWidth,
                  player.s16At(kHitPointsLine.offset));
}

/// One line per guild membership; false when reading the faction data ended the run.
bool printAffiliations(SlotContext& context, std::ostream& out) {
  context.labelWidth = 27;
  context.columns.setLayout(40, 2);
  out << '\n';
  writeHeadingLine(out, "Affiliations", 39);
  if (context.guildMemberships.empty()) {
    writeHeadingLine(out, kNone, 40);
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
    const RecordView faction = factionView(*membership.faction);
    putRight(out, faction.textAt(kFactionNameOffset), context.labelWidth);
    out << " (" << rankTitle(faction.s8At(kFactionGuildTypeOffset), membershipRank(record))
        << ")\n";
  }
  if (context.guildMemberships.size() % 2 != 0) context.columns.endRow();
  return true;
}

void printActiveQuests(SlotContext& context, std::ostream& out) {
  out << '\n';
  writeHeadingLine(out, "Active Quests", 40);
  if (context.qbnImages.empty()) {
    writeHeadingLine(out, kNone, 32);
    return;
  }
  for (const QbnImage& image : context.qbnImages) {
    const RecordView record = image.view();
    std::ostream& cell = context.columns.row();
    putRight(cell, "(", 8);
    putDec(cell, questNumber(record));
    cell << ')';
    putRight(cell, questName(record), context.labelWidth - 10);
    cell << '\n';
    context.columns.endCell();
  }
  if (context.qbnImages.size() % 2 != 0) context.columns.endRow();
}

void printHomeAndShip(const RecordView& player, std::ostream& out) {
  if (const std::optional<Home> home = homeOf(player)) {
    out << "   Owns a home (#2=";
    putDec(out, home->number2);
    out << " #3=";
    putDec(out, home->number3);
    out << ")\n";
  }
  if (const std::optional<Ship> ship = shipOf(player)) {
    out << "   Owns a " << shipName(*ship) << " ship.\n";
  }
}

}  // namespace

void SlotContext::printCharacterSheet(std::ostream& sheet) {
  if (!player) return;
  const RecordView record = player->view();
  printAttributes(*this, record);
  printReputation(*this, record, sheet);
  printSkillLevels(*this, record, sheet);
  printAdvantages(*this, record, sheet);
  printClassSkills(*this, record, sheet);
  printStartingStats(*this, record, sheet);
  if (!printAffiliations(*this, sheet)) return;
  printActiveQuests(*this, sheet);
  sheet << '\n';
  printBankBalances(bankAccounts ? &*bankAccounts : nullptr, columns, sheet);
  sheet << '\n';
  printHomeAndShip(record, sheet);
  labelWidth = 32;
  columns.setLayout(40, 2);
  printDifficultyDagger(sheet, *player, record.s16At(kHitPointsLine.offset), false, difficultySum);
  // The dagger's second line is ended by the line break the next level starts with.
  player->printNextLevel(sheet);
}
