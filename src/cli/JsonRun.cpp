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
/// visit gets every chunk that still holds its bytes after the collector.
template <class Visit>
platform::Outcome walkAgain(const CommandLine& line, std::ostream& quiet, std::ostream& err,
                            Visit visit) {
  SlotContext pass(line.config, line.slot, quiet, err, {});
  return walk(pass.reader, [&](Chunk& chunk) {
    const WalkStep step = pass.collect(chunk);
    if (!step.walkGoesOn()) return step;
    if (chunk.hasData()) visit(pass, chunk);
    return WalkStep::next();
  });
}

}  // namespace

int runJson(const std::string& slotArgument, std::ostream& out, std::ostream& err,
            const platform::Environment& env) {
  const platform::ErrorReporter errors(err, err);
  platform::BinaryFile qbnOutput;
  CommandLine line;
  const platform::Outcome parsed = parseCommandLine({slotArgument}, env, errors, qbnOutput, line);
  if (parsed.ended()) return parsed.status();
  store::SlotSession session;
  if (const int status = openSlotSession(session, line.slot, false, errors)) return status;

  SlotContext context(line.config, line.slot, err, err, {});
  context.spellTable = SpellTable::load(line.slot.spellsPath);
  const platform::Outcome walked = context.walkWith({&SlotContext::collect});
  if (walked.ended()) return walked.status();
  if (!context.saveTreeEdit.commit(context.reader.stream())) return 4;
  // The faction records are looked up before the document starts, as the sheet's
  // affiliations look them up: a SAVEVARS.DAT that cannot be read leaves out empty.
  FactionLookups factions;
  if (context.player) {
    bool ended = false;
    context.guildMemberships.newestFirst([&](const KeptRecord& membership) {
      const std::int16_t id = membership.view.s16At(kMembershipFactionOffset);
      if (factions.count(id) != 0) return true;
      factions.emplace(id, context.factions.find(id));
      ended = context.factions.outcome().ended();
      return !ended;
    });
    if (ended) return context.factions.outcome().status();
  }

  JsonExport document(out);
  document.begin(
      {line.slot.slot, line.slot.saveTreePath, line.slot.saveVarsPath, line.slot.spellsPath});
  document.player(context.player.get(), context.walk.originalClassSeen);

  // Items, then spells: two more walks, so that neither list is ever held whole.
  std::ostream quiet(nullptr);
  document.beginItems();
  const platform::Outcome items =
      walkAgain(line, quiet, err, [&](const SlotContext& pass, const Chunk& chunk) {
        const std::uint8_t type = chunk.type();
        if (type != RecordType::Item && type != RecordType::Potion) return;
        // The player record as the item lines read it: null before the walk met it.
        const RecordView player = pass.player ? pass.player->view() : RecordView();
        document.item(chunk.view(), pass.walk, pass.player ? &player : nullptr, context.spellTable);
      });
  if (items.ended()) return items.status();
  document.beginSpells();
  const platform::Outcome spells =
      walkAgain(line, quiet, err, [&](const SlotContext& pass, const Chunk& chunk) {
        if (chunk.type() == RecordType::Spell) document.spell(chunk.view(), pass.walk);
      });
  if (spells.ended()) return spells.status();
  document.end(context.qbnImages, context.guildMemberships, factions,
               context.bankAccounts ? &*context.bankAccounts : nullptr, context.player.get());
  return 0;
}
