#include "cli/JsonRun.h"

#include <deque>
#include <ostream>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Run.h"
#include "cli/SlotContext.h"
#include "export/JsonExport.h"
#include "savetree/RecordHeader.h"
#include "savetree/Walk.h"

using namespace savetree;
using namespace player;
using namespace exporting;

namespace cli {

namespace {

/// Where the walk met the records of one list of the document, and what the walk's state was
/// at each that its entry shows: the chunk number and the containers. The document is written
/// after the walk (its head needs all of it), each record read again from its offset; the
/// index keeps each entry as the difference from the one before, a few bytes a record, so that
/// no list is ever held whole.
class EntryIndex {
 public:
  struct Entry {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
    WalkState walk;  // chunkNumber, currentContainer and cartContainer
    bool playerSeen = false;
  };

  void add(const Entry& entry) {
    const bool container = entry.walk.currentContainer != last_.walk.currentContainer;
    const bool cart = entry.walk.cartContainer != last_.walk.cartContainer;
    bytes_.push_back(static_cast<std::uint8_t>((entry.playerSeen ? kPlayerSeen : 0) |
                                               (container ? kContainer : 0) | (cart ? kCart : 0)));
    put(entry.offset - (last_.offset + last_.size));  // each record lies after the one before
    put(entry.size);
    put(entry.walk.chunkNumber - last_.walk.chunkNumber);
    if (container) put(entry.walk.currentContainer);
    if (cart) put(entry.walk.cartContainer);
    last_ = entry;
  }

  /// Hands each entry to visit, in file order, until visit returns false.
  template <class Visit>
  void each(Visit visit) const {
    Entry entry;
    for (auto at = bytes_.begin(); at != bytes_.end();) {
      const std::uint8_t flags = *at++;
      entry.playerSeen = (flags & kPlayerSeen) != 0;
      entry.offset += entry.size + take(at);
      entry.size = static_cast<std::uint32_t>(take(at));
      entry.walk.chunkNumber += static_cast<std::uint32_t>(take(at));
      if ((flags & kContainer) != 0)
        entry.walk.currentContainer = static_cast<std::uint32_t>(take(at));
      if ((flags & kCart) != 0) entry.walk.cartContainer = static_cast<std::uint32_t>(take(at));
      if (!visit(static_cast<const Entry&>(entry))) return;
    }
  }

 private:
  static constexpr std::uint8_t kPlayerSeen = 1, kContainer = 2, kCart = 4;
  using Bytes = std::deque<std::uint8_t>;  // grows without copying what it holds

  /// Seven bits a byte, the lowest first; the high bit tells that another byte follows.
  void put(std::uint64_t value) {
    for (; value >= 0x80; value >>= 7) bytes_.push_back(static_cast<std::uint8_t>(value | 0x80));
    bytes_.push_back(static_cast<std::uint8_t>(value));
  }
  static std::uint64_t take(Bytes::const_iterator& at) {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
      const std::uint8_t byte = *at++;
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return value;
    }
  }

  Bytes bytes_;
  Entry last_;
};

/// The items and potions, and the spells, as the walk meets them.
struct DocumentLists {
  EntryIndex items;
  EntryIndex spells;

  WalkStep note(const Chunk& chunk, const SlotReader& reader) {
    if (!chunk.hasData()) return WalkStep::next();  // a record the collector kept
    const std::uint8_t type = chunk.type();
    EntryIndex* list = type == RecordType::Item || type == RecordType::Potion ? &items
                       : type == RecordType::Spell                            ? &spells
                                                                              : nullptr;
    if (list != nullptr) {
      list->add({chunk.offset, chunk.size, reader.state(), reader.player() != nullptr});
    }
    return WalkStep::next();
  }
};

/// The faction records of the memberships, looked up before the document starts, as the
/// sheet's affiliations look them up; the run ends when SAVEVARS.DAT cannot be read.
platform::Outcome lookUpFactions(SlotContext& context, FactionLookups& factions) {
  const SlotReader& reader = context.reader();
  if (reader.player() == nullptr) return platform::Outcome::goOn();
  FactionSet& set = context.factions();
  reader.records().guildMemberships().newestFirst([&](const KeptRecord& membership) {
    const std::int16_t id = membership.view.s16At(kMembershipFactionOffset);
    if (factions.count(id) != 0) return true;
    factions.emplace(id, set.find(id));
    return !set.outcome().ended();
  });
  return set.outcome();
}

/// Reads each record of list again from file and hands it to write with its entry; the list
/// ends, as a walk does, at a record that cannot be read whole.
template <class Write>
void readAgain(const EntryIndex& list, platform::BinaryFile& file, Write write) {
  std::vector<std::uint8_t> bytes;
  list.each([&](const EntryIndex::Entry& entry) {
    bytes.resize(entry.size);
    if (!file.seek(entry.offset)) return false;
    const platform::Result<std::size_t> got = file.read(bytes.data(), bytes.size());
    if (!got || *got != bytes.size()) return false;
    write(RecordView(bytes), entry);
    return true;
  });
}

platform::Outcome writeDocument(std::ostream& out, SlotContext& context, const DocumentLists& lists,
                                const FactionLookups& factions) {
  const SaveSlot& slot = context.slot();
  const SlotReader& reader = context.reader();
  const PlayerRecord* player = reader.player();
  JsonExport document(out);
  document.begin({slot.slot, slot.saveTreePath, slot.saveVarsPath, slot.spellsPath});
  document.player(player, reader.state().originalClassSeen);
  document.beginItems();
  platform::BinaryFile file;
  if (const platform::Result<void> opened =
          file.open(slot.saveTreePath, platform::BinaryFile::Mode::Read);
      !opened) {
    context.errors().report(opened.error());
    return platform::Outcome::end(platform::ExitStatus::SlotFileUnreadable);
  }
  // The player record as the item lines read it: null where the walk had not met it yet.
  const RecordView playerView = player != nullptr ? player->view() : RecordView();
  readAgain(lists.items, file, [&](const RecordView& record, const EntryIndex::Entry& entry) {
    document.item(record, entry.walk, entry.playerSeen ? &playerView : nullptr, context.spells());
  });
  document.beginSpells();
  readAgain(lists.spells, file, [&](const RecordView& record, const EntryIndex::Entry& entry) {
    document.spell(record, entry.walk);
  });
  const Collector& records = reader.records();
  document.end(records.qbnImages(), records.guildMemberships(), factions,
               records.bankAccounts() ? &*records.bankAccounts() : nullptr, player);
  return platform::Outcome::goOn();
}

}  // namespace

platform::Outcome runJson(Run& run, commandline::Invocation& invocation, RunMode&) {
  std::ostream& err = run.err();
  const platform::ErrorReporter errors(err, err);
  if (!invocation.slot) return printUsage(err);
  SaveSlot slot;
  composePaths(run.env(), *invocation.slot, slot);
  printSlotLine(slot, false, err);
  if (const platform::Outcome found = checkSaveTree(slot, errors); found.ended()) return found;
  store::SlotSession session;
  if (const platform::Outcome opened = openSlotSession(session, slot, false, errors);
      opened.ended()) {
    return opened;
  }

  Outputs outputs;
  SlotContext context(slot, invocation, Writes::Nothing, WalkSettings(), err, err, outputs);
  context.loadSpells();
  DocumentLists lists;
  SlotReader& reader = context.reader();
  const platform::Outcome walked =
      reader.walk([&](const Chunk& chunk) { return lists.note(chunk, reader); });
  if (walked.ended()) return walked;
  if (const platform::Outcome closed = context.closeSaveTree(); closed.ended()) return closed;
  FactionLookups factions;
  if (const platform::Outcome looked = lookUpFactions(context, factions); looked.ended()) {
    return looked;
  }
  return writeDocument(run.out(), context, lists, factions);
}

}  // namespace cli
