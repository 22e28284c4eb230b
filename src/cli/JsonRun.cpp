#include "cli/JsonRun.h"

#include <ostream>

#include "cli/CommandLine.h"
#include "cli/SlotContext.h"
#include "export/JsonExport.h"
#include "savetree/RecordHeader.h"
#include "savetree/Walk.h"

namespace {

/// Walks the slot's chunks once more, with a collector of its own, so that the walk state
/// and the player record seen so far are at each chunk what the item listing sees there.
/// visit gets every chunk that still holds its bytes. The run's status when the walk failed.
template <class Visit>
std::optional<int> walkAgain(const CommandLine& line, std::ostream& quiet, std::ostream& err,
                             Visit visit) {
  SlotContext pass(line.config, line.slot, quiet, err, {});
  while (Chunk* chunk = pass.reader.next()) {
    pass.collect(*chunk);
    if (pass.ended()) break;
    if (chunk->hasData()) visit(pass, *chunk);
  }
  if (pass.ended()) return pass.endStatus;
  return std::nullopt;
}

}  // namespace

int runJson(const std::string& slotArgument, std::ostream& out, std::ostream& err,
            const platform::Environment& env) {
  const platform::ErrorReporter errors(err, err);
  platform::BinaryFile qbnOutput;
  CommandLine line;
  if (const int status = parseCommandLine({slotArgument}, env, errors, qbnOutput, line)) {
    return status;
  }

  SlotContext context(line.config, line.slot, err, err, {});
  context.spellTable = SpellTable::load(line.slot.spellsPath);
  walk(context.reader, context, {&SlotContext::collect});
  if (context.ended()) return *context.endStatus;
  if (!context.reader.stream().close()) {
    errors.reportError(line.slot.saveTreePath);
    return 4;
  }
  // The faction records are looked up before the document starts, as the sheet's
  // affiliations look them up: a SAVEVARS.DAT that cannot be read leaves out empty.
  if (context.player) {
    for (GuildMembership& membership : context.guildMemberships) {
      if (membership.faction || membership.factionLookedUp) continue;
      membership.faction = context.factions.find(membership.view().s16At(kMembershipFactionOffset));
      membership.factionLookedUp = true;
      if (const int status = context.factions.failureStatus()) return status;
    }
  }

  JsonExport document(out);
  document.begin(
      {line.slot.slot, line.slot.saveTreePath, line.slot.saveVarsPath, line.slot.spellsPath});
  document.player(context.player.get(), context.walk.originalClassSeen);

  // Items, then spells: two more walks, so that neither list is ever held whole.
  std::ostream quiet(nullptr);
  document.beginItems();
  if (auto status = walkAgain(line, quiet, err, [&](const SlotContext& pass, const Chunk& chunk) {
        const std::uint8_t type = chunk.type();
        if (type == RecordType::Item || type == RecordType::Potion) {
          document.item(chunk.view(), pass.walk, pass.player.get(), context.spellTable);
        }
      })) {
    return *status;
  }
  document.beginSpells();
  if (auto status = walkAgain(line, quiet, err, [&](const SlotContext& pass, const Chunk& chunk) {
        if (chunk.type() == RecordType::Spell) document.spell(chunk.view(), pass.walk);
      })) {
    return *status;
  }
  document.end(context.qbnImages, context.guildMemberships,
               context.bankAccounts ? &*context.bankAccounts : nullptr, context.player.get());
  return 0;
}
