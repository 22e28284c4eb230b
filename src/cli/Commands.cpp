// The table of commands and what each command of the walk does. Adding an option is adding its
// entry here and its functions.
#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "cli/Backups.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/JsonRun.h"
#include "cli/LongOptions.h"
#include "cli/Run.h"
#include "cli/SlotContext.h"
#include "items/ItemHandlers.h"
#include "platform/FileOpening.h"
#include "player/PlayerActions.h"
#include "sheet/CharacterSheet.h"

using namespace savetree;
using namespace player;
using namespace items;
using namespace sheet;

namespace cli {

namespace {

using commandline::Invocation;
using commandline::SlotRule;
using commandline::Syntax;
using platform::ExitStatus;
using platform::Outcome;

// ---- How each command writes.

Writes reads(const Invocation&) {
  return Writes::Nothing;
}
Writes writesOwnFile(const Invocation&) {
  return Writes::OwnFile;
}
Writes writesInWalk(const Invocation&) {
  return Writes::InWalk;
}
Writes writesAfterWalk(const Invocation&) {
  return Writes::AfterWalk;
}
Writes writesSaveVars(const Invocation&) {
  return Writes::SaveVars;
}
/// "-q": with item#1=item#2, the mutation after the walk.
Writes writesWithPair(const Invocation& invocation) {
  // An operand that isn't a valid pair still counts as one here; printQuestHead deals with it
  // before the walk.
  return invocation.operands.empty() ? Writes::Nothing : Writes::AfterWalk;
}

// ---- Before the walk.

/// "-Q": player.qbn, created or emptied before the slot number is looked at; but not even
/// emptied when it is one of the files of the slot that the slot argument names. A dry run only
/// finds out whether it could be opened, and leaves it closed.
Outcome openQbnOutput(Setup& setup) {
  if (setup.invocation.slot) {
    SaveSlot slot;
    // The slot isn't set up yet at this stage, so its paths are composed into a local SaveSlot
    // just for this comparison. Without a slot argument there is nothing to compare, and the
    // output is opened straight away.
    composePaths(setup.env, *setup.invocation.slot, slot);
    if (writesOverInput("player.qbn", slot, setup.errors)) {
      return Outcome::end(ExitStatus::OutputNotOpened);
    }
  }
  Outputs& outputs = setup.outputs;
  // Create empties an existing file, so the check above has to come first, or a slot file of that
  // name would lose its contents.
  const platform::Result<void> opened =
      outputs.dryRun ? platform::couldOpenForWriting("player.qbn")
                     : outputs.qbn.open("player.qbn", platform::BinaryFile::Mode::Create);
  if (!opened) {
    setup.errors.report(opened.error());
    return Outcome::end(ExitStatus::StoreOrOutputFailed);
  }
  return Outcome::goOn();
}

/// "-X": the legend of the diagnostic lines.
Outcome printChunkLegend(Setup& setup) {
  setup.errors.out() << "-- Chunk legend:\n-- All base 16, except size, q # (base 10)\n"
                        "-- Offset    type (size)   parentID -> chunkID   [q #] type-name\n";
  return Outcome::goOn();
}

/// "-q": the listing's head, and with a pair the item to mutate.
Outcome printQuestHead(Setup& setup) {
  std::ostream& out = setup.errors.out();
  out << "-- Quest-related items:\n";
  if (setup.invocation.operands.empty()) return Outcome::goOn();
  const std::optional<commandline::ItemPair>& pair = setup.invocation.pair;
  // Operands were given, so a missing pair means that they could not be read as item#1=item#2, not
  // that a plain listing was asked for.
  if (!pair) {
    out << "Can't recognize quest item syntax.\n";
    return printUsage(out);
  }
  out << "-- Mutating item " << pair->first << " from quest master item" << pair->second << '\n';
  return Outcome::goOn();
}

/// "-t": the TCL file, created or emptied; but not when it is one of the run's own files. A dry
/// run only finds out whether it could be.
Outcome openTclOutput(Setup& setup) {
  Outputs& outputs = setup.outputs;
  outputs.tclPath = setup.invocation.attached;
  // Here setup.slot already holds the slot's paths, unlike in openQbnOutput. The check precedes
  // the opening because the opening empties the file.
  if (writesOverInput(outputs.tclPath, setup.slot, setup.errors))
    return Outcome::end(ExitStatus::OutputNotOpened);
  const platform::Result<void> opened =
      outputs.dryRun ? platform::couldOpenForWriting(outputs.tclPath)
                     : platform::openTextOutput(outputs.tcl, outputs.tclPath);
  if (!opened) {
    setup.errors.report(opened.error());
    return Outcome::end(ExitStatus::OutputNotOpened);
  }
  return Outcome::goOn();
}

/// "--item": N must be a chunk number.
Outcome checkItemNumber(Setup& setup) {
  // This temporary ItemEdit only checks the operands, so that a bad number is reported before the
  // walk. The item itself is captured and changed through the one that the context holds.
  return ItemEdit(setup.invocation.operands).checkNumber(setup.errors.out());
}

// ---- Each chunk.

WalkStep listPossessions(SlotContext& context, Chunk& chunk) {
  // "-i" and "-I" share this handler; what sets them apart is the allItems flag in their
  // WalkSettings.
  return listItems(context.items(), chunk, Diagnose::Off);
}
WalkStep diagnoseItems(SlotContext& context, Chunk& chunk) {
  return listItems(context.items(), chunk, Diagnose::On);
}
WalkStep repair(SlotContext& context, Chunk& chunk) {
  return repairItem(context.items(), chunk, context.reader().chunks());
}
WalkStep dump(SlotContext& context, Chunk& chunk) {
  return dumpChunk(context.dump(), context.reader().state().chunkNumber, chunk, context.out());
}
WalkStep setRenderingDetail(SlotContext& context, Chunk&) {
  SlotReader& reader = context.reader();
  // The chunk at hand is not looked at: each call passes on the control panel as the collector has
  // it so far, and the returned step tells the walk how to go on.
  return updateControlPanel(reader.records().controlPanel(), reader.chunks(), context.out());
}
WalkStep captureItem(SlotContext& context, Chunk& chunk) {
  return context.itemEdit().capture(context.items(), chunk);
}
/// "-q": quest items listed, or with a pair the two items kept.
WalkStep questItems(SlotContext& context, Chunk& chunk) {
  // This test must stay the same as in writesWithPair. Without operands the run is declared
  // read-only and may only list; with them the walk just gathers the two items, and
  // mutateQuestItemOnce changes them afterwards.
  if (context.invocation().operands.empty()) return listQuestItem(context.items(), chunk);
  return captureQuestItem(context.questMutation(), context.reader().state().chunkNumber, chunk);
}

// ---- After the walk.

Outcome printSheet(SlotContext& context) {
  SlotReader& reader = context.reader();
  PlayerRecord* player = reader.player();
  // A walk that met no player record leaves no sheet to print, and that is not treated as a
  // failure.
  if (player == nullptr) return Outcome::goOn();
  std::ostream& out = context.out();
  out << '\n';
  printTitleLine(player->view(), reader.state().originalClassSeen, out);
  const Collector& records = reader.records();
  return printCharacterSheet(
      *player,
      {records.guildMemberships(), records.qbnImages(), records.bankAccounts(), context.factions()},
      {context.columns(), context.difficultySum()}, out);
}

Outcome printTcl(SlotContext& context) {
  if (context.reader().player() == nullptr) return Outcome::goOn();
  Outputs& outputs = context.outputs();
  std::ostringstream unwritten;  // a dry run's TCL text, which goes to no file
  // The conditional needs one common type, hence the cast to the base stream. A dry run goes
  // through the same export, and its text is dropped with unwritten on return.
  std::ostream& file = outputs.dryRun ? static_cast<std::ostream&>(unwritten) : outputs.tcl;
  return exportTcl(file, context.errors(), outputs.tclPath);
}

/// How "-p", "-P" and "-u" apply their pairs.
enum class Pairs { Apply, KeepDagger, Reverse };

template <Pairs kPairs>
Outcome modifyPlayerRecord(SlotContext& context) {
  // The mode is a template argument because the table and editAfterWalk are handed bare function
  // addresses, which carry no extra value. The two flags are false and true for Apply, false and
  // false for KeepDagger, true and true for Reverse. The player is dereferenced below without a
  // test, so editPlayer has to check it first.
  const PairChanges changes{context.invocation().operands, kPairs == Pairs::Reverse,
                            kPairs != Pairs::KeepDagger};
  return modifyPlayer(*context.reader().player(), changes, context.difficultySum(),
                      context.reader().chunks(), context.out(), context.errors());
}

template <Pairs kPairs>
Outcome editPlayer(SlotContext& context) {
  // An edit of the player that finds no player record to edit has failed.
  if (context.reader().player() == nullptr) return Outcome::goOnFailed(ExitStatus::Refused);
  return context.editAfterWalk(&modifyPlayerRecord<kPairs>);
}

Outcome revokeMemberships(SlotContext& context) {
  std::array<bool, 6> groups{};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Bit i of letters selects group i: a value of 5, binary 101, sets groups[0] and groups[2] and
    // leaves the other four false.
    groups[i] = (context.invocation().letters >> i & 1) != 0;
  }
  SlotReader& reader = context.reader();
  return revokeGuilds(
      *reader.player(), reader.records().guildMemberships(), groups,
      {reader.chunks(), context.saveTreeEdit(), context.saveVarsEdit(), context.factions()},
      context.out(), context.errors());
}

Outcome revokeGuildGroups(SlotContext& context) {
  // revokeMemberships dereferences the player, so a missing one must be caught here. The run then
  // simply goes on, where editPlayer would report Refused.
  if (context.reader().player() == nullptr) return Outcome::goOn();
  return context.editAfterWalk(&revokeMemberships);
}

Outcome mutateQuestRecords(SlotContext& context) {
  SlotReader& reader = context.reader();
  return mutateQuestItem(context.questMutation(), reader.records().qbnImages(), reader.chunks(),
                         context.out());
}

Outcome mutateQuestItemOnce(SlotContext& context) {
  // Without a pair "-q" has only listed, so no edit may be started; the same goes for a slot in
  // which no player record was met.
  if (context.invocation().operands.empty() || context.reader().player() == nullptr) {
    return Outcome::goOn();
  }
  return context.editAfterWalk(&mutateQuestRecords);
}

Outcome changeItemRecord(SlotContext& context) {
  // Runs within editAfterWalk and relies on captureItem having seen the chunks during the walk.
  return context.itemEdit().apply(context.items(), context.reader().chunks());
}

Outcome changeItem(SlotContext& context) {
  return context.editAfterWalk(&changeItemRecord);
}

Outcome resetDaedra(SlotContext& context) {
  // The set is built over saveVarsEdit() instead of taking context.factions(), which the sheet
  // uses. That is why "-R" is listed with writesSaveVars, and it needs no player record.
  FactionSet daedra(context.saveVarsEdit(), context.out(), context.errors());
  return resetSummonedDaedra(daedra);
}

// ---- The long options.

/// "--help": the usage text, then a line for each long option of the table.
Outcome help(Run& run, Invocation&, RunMode&);

Outcome version(Run& run, Invocation&, RunMode&) {
  printVersion(run.out());
  return Outcome::goOn();
}

/// "--dry-run": the command line after it, run up to the commit of its edit; the dry run's
/// line after one that writes.
Outcome dryRun(Run& run, Invocation& invocation, RunMode&) {
  // The inner command line gets its own RunMode, so the mode passed in stays as it was. The
  // closing line depends on inner.writes alone and is printed even if the inner run failed; its
  // outcome is returned unchanged.
  RunMode inner;
  inner.dryRun = true;
  const Outcome ran = run.run(*invocation.then, inner);
  if (inner.writes) run.out() << "-- Dry run: nothing was written.\n";
  return ran;
}

// ---- The table.

constexpr Syntax option(const char* name) {
  // Value initialization leaves the other fields at their defaults, so each builder below sets
  // only what differs for its kind of option.
  Syntax syntax{};
  syntax.name = name;
  return syntax;
}
constexpr Syntax lone() {
  Syntax syntax = option("");
  syntax.slot = SlotRule::LoneNumber;
  syntax.most = 0;
  return syntax;
}
constexpr Syntax longOption(const char* name, SlotRule slot, std::size_t least, std::size_t most) {
  Syntax syntax = option(name);
  syntax.slot = slot;
  syntax.least = least;
  syntax.most = most;
  return syntax;
}
constexpr Syntax guildGroups() {
  Syntax syntax = option("-g");
  syntax.attached = commandline::Attached::Letters;
  // There are as many letters here as groups in revokeMemberships, six; a letter added here needs
  // a larger array there.
  syntax.letters = "dfkmtu";
  syntax.letterName = "guild-group";
  return syntax;
}
constexpr Syntax withFile(const char* name) {
  Syntax syntax = option(name);
  syntax.attached = commandline::Attached::Text;
  return syntax;
}
constexpr Syntax withPair(const char* name) {
  Syntax syntax = option(name);
  syntax.pairOperand = true;
  return syntax;
}
constexpr Syntax commandLine(const char* name) {
  // At least one argument is demanded because dryRun dereferences invocation.then without testing
  // it.
  Syntax syntax = longOption(name, SlotRule::None, 1, SIZE_MAX);
  syntax.commandLine = true;
  return syntax;
}

// What the walk keeps and lists: {{diagnose, keepChunkData, extractQuests}, allItems, listsItems}.
constexpr WalkSettings kPlain{};
constexpr WalkSettings kPossessions{{}, false, true};
constexpr WalkSettings kAllItems{{}, true, true};
constexpr WalkSettings kDiagnosis{{true, false, false}, true, true};
constexpr WalkSettings kKeptChunks{{false, true, false}, true, false};
// "-Q" has neither a chunk handler nor a step after the walk, so its work during the walk hangs on
// the extractQuests flag.
constexpr WalkSettings kQbnImages{{false, false, true}, false, false};

/// A command of the walk.
constexpr Command onSlot(Syntax syntax, Writes (*writes)(const Invocation&), WalkSettings walk,
                         Outcome (*beforeSlot)(Setup&), Outcome (*beforeWalk)(Setup&),
                         ChunkHandler eachChunk, Outcome (*afterWalk)(SlotContext&),
                         HelpLine help = {}) {
  // The values go in by position and must follow the order of Command's fields. A null function
  // marks a stage at which the command does nothing of its own. An empty help line, the default,
  // keeps the entry out of the list that help prints.
  return {syntax, &runOnSlot, writes, walk, beforeSlot, beforeWalk, eachChunk, afterWalk, help};
}
/// A command that runs alone.
constexpr Command alone(Syntax syntax, Outcome (*run)(Run&, Invocation&, RunMode&), HelpLine help) {
  // The writes function and the four stage functions are null, so they must not be called for such
  // a command; run does all of its work.
  return Command{syntax, run, nullptr, kPlain, nullptr, nullptr, nullptr, nullptr, help};
}

// clang-format off
constexpr Command kCommands[] = {
  //     syntax          writes            walk          before slot     before walk        each chunk           after walk
  onSlot(lone(),         &reads,           kPlain,       nullptr,        nullptr,           nullptr,             &printSheet),
  onSlot(option("-d"),   &writesInWalk,    kPlain,       nullptr,        nullptr,           &setRenderingDetail, nullptr),
  onSlot(guildGroups(),  &writesAfterWalk, kPlain,       nullptr,        nullptr,           nullptr,             &revokeGuildGroups),
  onSlot(option("-i"),   &reads,           kPossessions, nullptr,        nullptr,           &listPossessions,    nullptr),
  onSlot(option("-I"),   &reads,           kAllItems,    nullptr,        nullptr,           &listPossessions,    nullptr),
  onSlot(option("-l"),   &reads,           kPlain,       nullptr,        nullptr,           nullptr,             &printSheet),
  onSlot(option("-p"),   &writesAfterWalk, kPlain,       nullptr,        nullptr,           nullptr,             &editPlayer<Pairs::Apply>),
  onSlot(option("-P"),   &writesAfterWalk, kPlain,       nullptr,        nullptr,           nullptr,             &editPlayer<Pairs::KeepDagger>),
  onSlot(withPair("-q"), &writesWithPair,  kAllItems,    nullptr,        &printQuestHead,   &questItems,         &mutateQuestItemOnce),
  onSlot(option("-Q"),   &writesOwnFile,   kQbnImages,   &openQbnOutput, nullptr,           nullptr,             nullptr),
  onSlot(option("-r"),   &writesInWalk,    kPlain,       nullptr,        nullptr,           &repair,             nullptr),
  onSlot(option("-R"),   &writesSaveVars,  kPlain,       nullptr,        nullptr,           nullptr,             &resetDaedra),
  onSlot(withFile("-t"), &writesOwnFile,   kPlain,       nullptr,        &openTclOutput,    nullptr,             &printTcl),
  onSlot(option("-u"),   &writesAfterWalk, kPlain,       nullptr,        nullptr,           nullptr,             &editPlayer<Pairs::Reverse>),
  onSlot(option("-x"),   &reads,           kKeptChunks,  nullptr,        nullptr,           &dump,               nullptr),
  onSlot(option("-X"),   &reads,           kDiagnosis,   nullptr,        &printChunkLegend, &diagnoseItems,      nullptr),
  //    syntax: name, slot, least and most arguments after the option      run
  alone(longOption("--help", SlotRule::None, 0, SIZE_MAX),                  &help,
        {"", "to print this text"}),
  alone(longOption("--version", SlotRule::None, 0, SIZE_MAX),               &version,
        {"", "to print the version and the build"}),
  alone(longOption("--json", SlotRule::LoneNumber, 1, 1),                   &runJson,
        {"slot#", "to print the slot as one JSON document"}),
  alone(longOption("--backups", SlotRule::Number, 1, 1),                    &runBackups,
        {"slot#", "to list the slot's backups, newest first"}),
  alone(longOption("--undo", SlotRule::Number, 1, 2),                       &runUndo,
        {"slot# [backup]", "to step back one edit, or put back the backup named"}),
  alone(longOption("--redo", SlotRule::Number, 1, 1),                       &runRedo,
        {"slot#", "to step forward again over an edit undone"}),
  alone(commandLine("--dry-run"),                                           &dryRun,
        {"option slot# ...", "to run an edit up to its commit, writing nothing"}),
  onSlot(longOption("--item", SlotRule::Number, 3, SIZE_MAX), &writesAfterWalk, kPlain, nullptr,
         &checkItemNumber, &captureItem, &changeItem,
         {"slot# item# key value ...", "to change an item's value, uses or maxUses"}),
};
// clang-format on

constexpr std::size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

template <std::size_t... kIndex>
constexpr std::array<Syntax, kCommandCount> syntaxesOf(std::index_sequence<kIndex...>) {
  // Expands to kCommands[0].syntax, kCommands[1].syntax and so on, so index i means the same
  // command in both arrays. commandOf depends on this when it applies the parser's index to
  // kCommands.
  return {kCommands[kIndex].syntax...};
}
constexpr std::array<Syntax, kCommandCount> kSyntaxes =
    syntaxesOf(std::make_index_sequence<kCommandCount>());

Outcome help(Run& run, Invocation&, RunMode&) {
  std::ostream& out = run.out();
  static_cast<void>(printUsage(out));  // here the run goes on after it
  // Measuring and printing both go through this function, so the column width fits the text. An
  // entry without arguments gets no trailing space.
  auto shown = [](const Command& command) {
    return std::string(command.syntax.name) +
           (command.help.arguments.empty() ? "" : " " + std::string(command.help.arguments));
  };
  std::size_t width = 0;
  for (const Command& command : kCommands) {
    // Only entries that will be printed count. The longest is "--item" with its arguments, at 32
    // characters.
    if (!command.help.summary.empty()) width = std::max(width, shown(command).size());
  }
  out << "\nLong options, each the first argument:\n";
  for (const Command& command : kCommands) {
    if (command.help.summary.empty()) continue;
    const std::string name = shown(command);
    // The padding starts every summary in the same column: with a width of 32, "--help" is
    // followed by 28 spaces and the "--item" entry by 2. The width is at least name.size(),
    // without which the unsigned subtraction would wrap around.
    out << "       " << name << std::string(width + 2 - name.size(), ' ') << command.help.summary
        << '\n';
  }
  return Outcome::goOn();
}

}  // namespace

commandline::SyntaxTable commandSyntaxes() {
  // The table points into kSyntaxes, which has static storage and so outlives every use of the
  // result.
  return {kSyntaxes.data(), kSyntaxes.size()};
}

const Command& commandOf(const Invocation& invocation) {
  // The invocation must hold a command, since an empty one is dereferenced here without a test;
  // longOptionOf checks for that before it calls.
  return kCommands[*invocation.command];
}

}  // namespace cli
