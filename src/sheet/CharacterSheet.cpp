/*
 * Writes the character sheet section by section from the player record and the records collected
 * with it. Headings go straight to the output stream while most values go through the column
 * printer, so both must end in the same stream, and a row of cells must be complete or ended
 * before the next direct write. Flag entries add to the layout's difficulty sum on the way, which
 * the dagger near the end uses. Looking up factions can end the run, and the sheet then stops at
 * that point.
 */
#include "sheet/CharacterSheet.h"

#include <ostream>

#include "player/Dagger.h"
#include "player/EntryPrinter.h"
#include "player/FactionSet.h"
#include "player/PlayerRecord.h"
#include "player/SheetTable.h"
#include "sheet/AdvantageGrids.h"
#include "sheet/BankBalances.h"
#include "sheet/RankTitles.h"
#include "sheet/SheetCells.h"
#include "sheet/SheetLines.h"
#include "sheet/SheetValues.h"
#include "sheet/SkillPrintOrder.h"
#include "text/TextFormat.h"

using namespace text;
using namespace savetree;
using namespace player;

namespace sheet {

namespace {

/// The affiliations' faction names, and the quest names after their "(n)".
constexpr int kFactionNameWidth = 27;
constexpr int kQuestNameWidth = 17;

constexpr std::string_view kNone = "***  None  ***";

}  // namespace

// Not part of printCharacterSheet, so a caller that wants the title writes it first. The
// originalClassSeen flag affects the race text alone.
void printTitleLine(const RecordView& player, bool originalClassSeen, std::ostream& out) {
  putRight(out, characterName(player), 24);
  out << ", the " << raceText(player, originalClassSeen) << ' ' << characterClass(player) << "\n\n";
}

namespace {

/// One cell, its label right-aligned in width.
void printCell(SheetLayout& context, int width, const RecordView& player, const SheetCell& cell) {
  std::ostream& out = context.columns.row();
  const SheetEntry& entry = SheetTable[cell.row];
  // The kind of cell decides width and sign of the value: bytes FF FF read as -1 for Number, while
  // FF read as Byte is 255. Entry is the one kind here that can change the difficulty sum.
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
  // Ends the cell for every kind, as the column printer counts cells to fill its rows.
  context.columns.endCell();
}

template <std::size_t N>
void printCells(SheetLayout& context, int width, const RecordView& player,
                const SheetCell (&cells)[N]) {
  for (const SheetCell& cell : cells) printCell(context, width, player, cell);
}

/// A skill's level cell; a skill number outside 0 to 34 has no label of its own.
void printSkillCell(SheetLayout& context, int width, const RecordView& player, int skill) {
  std::ostream& out = context.columns.row();
  // Tested while still signed: a skill of -1 cast to size_t would index far outside SheetTable. It
  // gets the label "Unknown skill -1" instead, and still fills its cell.
  if (skill >= 0 && skill < static_cast<int>(kSkillCount)) {
    writeSkillLine(SheetTable[kFirstSkillRow + static_cast<std::size_t>(skill)].label, out, width,
                   player, skill);
  } else {
    writeSkillLine("Unknown skill " + std::to_string(skill), out, width, player, skill);
  }
  context.columns.endCell();
}

void printAttributes(SheetLayout& context, const RecordView& player) {
  context.columns.setLayout(40, 2);
  printCells(context, 18, player, kAttributeCells);
  // Ends a partly filled row before the next section writes its heading and changes the layout.
  context.columns.endRow();
}

void printReputation(SheetLayout& context, const RecordView& player, std::ostream& out) {
  out << '\n';
  writeHeadingLine(out, "Reputation", 44);
  context.columns.setLayout(26, 3);
  printCells(context, 18, player, kReputationCells);
  context.columns.endRow();
}

void printSkillLevels(SheetLayout& context, const RecordView& player, std::ostream& out) {
  out << '\n';
  writeHeadingLine(out, "Player skill levels", 48);
  out << '\n';
  context.columns.setLayout(26, 3);
  for (const int skill : kSkillPrintOrder) printSkillCell(context, 16, player, skill);
  context.columns.endRow();
}

void printClassSkills(SheetLayout& context, const RecordView& player, std::ostream& out) {
  // One layout serves all the groups; it relies on each group's count being a multiple of three,
  // since there is no endRow between a group and the next heading.
  context.columns.setLayout(26, 3);
  for (const SkillGroup& group : kSkillGroups) {
    out << '\n';
    writeHeadingLine(out, group.heading, group.headingWidth);
    // Whole rows of three cells each, so no row is left pending.
    for (std::size_t i = 0; i < group.count; ++i) {
      // Read as a signed byte, so a stored FF arrives as -1 and is caught by the range check in
      // printSkillCell.
      printSkillCell(context, 16, player, player.s8At(group.offset + i));
    }
  }
  out << '\n';
}

void printStartingStats(SheetLayout& context, const RecordView& player, std::ostream& out) {
  context.columns.setLayout(40, 2);
  out << '\n';
  writeHeadingLine(out, "Starting stats", 40);
  printCells(context, 18, player, kStartingStatCells);
  // Written to out directly as a line of its own, so the cells before it must fill whole rows of
  // two.
  writeNumberLine(SheetTable[kHitPointsLine.row].label, out, 38,
                  player.s16At(kHitPointsLine.offset));
}

/// One line per guild membership; reading the faction data may end the run.
platform::Outcome printAffiliations(SheetLayout& context, SheetRecords& records,
                                    std::ostream& out) {
  context.columns.setLayout(40, 2);
  out << '\n';
  writeHeadingLine(out, "Affiliations", 39);
  if (records.guildMemberships.empty()) {
    writeHeadingLine(out, kNone, 40);
    return platform::Outcome::goOn();
  }
  // The callback can only say whether to go on, so a run that ended during a lookup is carried out
  // through this variable.
  platform::Outcome outcome = platform::Outcome::goOn();
  records.guildMemberships.newestFirst([&](const KeptRecord& membership) {
    const RecordView& record = membership.view;
    const std::int16_t factionId = record.s16At(kMembershipFactionOffset);
    const std::optional<FactionRecord> found = records.factions.find(factionId);
    // Checked before found is looked at: after a failed read, an empty result would otherwise be
    // printed as a missing faction.
    if (records.factions.outcome().ended()) {
      outcome = records.factions.outcome();
      return false;
    }
    putSpaces(out, 8);
    // A membership whose faction is not in the data keeps its line, with the number in place of
    // the name, and the walk goes on.
    if (!found) {
      putRight(out, "Faction " + std::to_string(factionId), kFactionNameWidth);
      out << " (missing)\n";
      return true;
    }
    const RecordView faction = factionView(*found);
    putRight(out, faction.textAt(kFactionNameOffset), kFactionNameWidth);
    // The title needs both records: the guild type comes from the faction, the rank from the
    // membership.
    out << " (" << rankTitle(faction.s8At(kFactionGuildTypeOffset), membershipRank(record))
        << ")\n";
    return true;
  });
  if (outcome.ended()) return outcome;
  if (records.guildMemberships.size() % 2 != 0) context.columns.endRow();
  return platform::Outcome::goOn();
}

// Sets no layout of its own but uses the two columns of 40 that printAffiliations sets, so it has
// to run after it.
void printActiveQuests(SheetLayout& context, const RecordStore& qbnImages, std::ostream& out) {
  out << '\n';
  writeHeadingLine(out, "Active Quests", 40);
  if (qbnImages.empty()) {
    writeHeadingLine(out, kNone, 32);
    return;
  }
  qbnImages.newestFirst([&](const KeptRecord& image) {
    const RecordView& record = image.view;
    std::ostream& cell = context.columns.row();
    putRight(cell, "(", 8);
    putDec(cell, questNumber(record));
    cell << ')';
    putRight(cell, questName(record), kQuestNameWidth);
    cell << '\n';
    context.columns.endCell();
    return true;
  });
  // Each image makes exactly one cell, so an odd number of them leaves half a row.
  if (qbnImages.size() % 2 != 0) context.columns.endRow();
}

void printHomeAndShip(const RecordView& player, std::ostream& out) {
  // The home and the ship are tested independently, so there can be two lines, one or none.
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

// The order of the calls is the order of the sheet, and some sections depend on those before them
// for the layout or the difficulty sum.
platform::Outcome printCharacterSheet(PlayerRecord& player, SheetRecords records,
                                      SheetLayout layout, std::ostream& sheet) {
  const RecordView record = player.view();
  printAttributes(layout, record);
  printReputation(layout, record, sheet);
  printSkillLevels(layout, record, sheet);
  printAdvantages(layout, record, sheet);
  printClassSkills(layout, record, sheet);
  printStartingStats(layout, record, sheet);
  const platform::Outcome affiliations = printAffiliations(layout, records, sheet);
  // The sections already written stay in the stream; the caller learns from the outcome that the
  // sheet is incomplete.
  if (affiliations.ended()) return affiliations;
  printActiveQuests(layout, records.qbnImages, sheet);
  sheet << '\n';
  // The optional record becomes a pointer, null when the slot has none, which leaves the block
  // out.
  printBankBalances(records.bankAccounts ? &*records.bankAccounts : nullptr, layout.columns, sheet);
  sheet << '\n';
  printHomeAndShip(record, sheet);
  layout.columns.setLayout(40, 2);
  // Must come after all the sections with flag entries, as it takes the finished difficulty sum;
  // printed earlier, it would miss their weights. It reads the hit points from the same place as
  // the starting stats.
  printDifficultyDagger(sheet, player, record.s16At(kHitPointsLine.offset), false,
                        layout.difficultySum);
  // The dagger's second line is ended by the line break the next level starts with.
  player.printNextLevel(sheet);
  return platform::Outcome::goOn();
}

}  // namespace sheet
