#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "savetree/CollectedRecords.h"

namespace player {}  // namespace player

namespace savetree {}  // namespace savetree

namespace items {}  // namespace items

namespace player {
class PlayerRecord;
struct PlayerField;
}  // namespace player

namespace savetree {
class RecordView;
struct BankAccounts;
struct WalkState;
}  // namespace savetree

namespace items {
class SpellTable;
}  // namespace items

namespace exporting {

struct JsonWriter;

/// The version of the document's form; doc/skry.schema.json describes it.
inline constexpr const char* kJsonFormat = "skry-json-1";

/// True when the sheet shows the field's number with a sign: its value is then written signed.
bool sheetShowsSign(const player::PlayerField& field);

/// The "player" object alone, as a document of its own, for the bytes of a player record:
/// every modifiable field under its key, as JsonExport::player writes them. (The page reads a
/// record that -x dumped with it: the whole document lists every item too.)
void writePlayerFields(std::ostream& out, const savetree::RecordView& record);

/// The slot number and its files as the run resolved them.
struct JsonPaths {
  int slot = 0;
  std::string saveTree;
  std::string saveVars;
  std::string spells;
};

/// Writes one slot as a JSON document, streamed with RapidJSON's PrettyWriter: its parts are
/// written in the order of the calls, and only the part at hand is ever in memory. The calls
/// come in this order: begin, player, beginItems, item..., beginSpells, spell..., end. Every
/// value is the one the character sheet or the item listing shows, through the functions
/// they print with; save texts (code page 437) become UTF-8.
class JsonExport {
 public:
  explicit JsonExport(std::ostream& out);
  ~JsonExport();
  JsonExport(const JsonExport&) = delete;
  JsonExport& operator=(const JsonExport&) = delete;

  /// "format", "slot" and "paths".
  void begin(const JsonPaths& paths);
  /// "player" (every modifiable field under its key) and "character"; both null without a
  /// player record.
  void player(const player::PlayerRecord* player, bool originalClassSeen);
  /// "items": one object per item and potion record, in file order.
  void beginItems();
  /// An item or potion record, as the walk meets it: walk is the walk's state at that chunk
  /// (its chunk number and containers), player the player record once the walk has met it.
  void item(const savetree::RecordView& record, const savetree::WalkState& walk,
            const savetree::RecordView* player, const items::SpellTable& spells);
  /// "spells": one object per spell record, in file order.
  void beginSpells();
  void spell(const savetree::RecordView& record, const savetree::WalkState& walk);
  /// "quests", "guilds", "bank", "home", "ship", "factions", and the end of the document.
  /// The memberships' faction records are looked up before (when a player record exists).
  void end(const savetree::RecordStore& images, const savetree::RecordStore& memberships,
           const savetree::FactionLookups& factions, const savetree::BankAccounts* accounts,
           const player::PlayerRecord* player);

 private:
  std::unique_ptr<JsonWriter> writer_;
};

}  // namespace exporting
