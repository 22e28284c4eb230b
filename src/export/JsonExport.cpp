#include "export/JsonExport.h"

#include <rapidjson/encodings.h>
#include <rapidjson/ostreamwrapper.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "items/ItemLine.h"
#include "items/ItemNames.h"
#include "items/ItemRecord.h"
#include "items/SpellTable.h"
#include "player/Dagger.h"
#include "player/EntryPrinter.h"
#include "player/FieldTable.h"
#include "player/GuildGroups.h"
#include "player/PlayerRecord.h"
#include "player/SheetTable.h"
#include "savetree/CollectedRecords.h"
#include "savetree/RecordHeader.h"
#include "savetree/RecordView.h"
#include "sheet/BankBalances.h"
#include "sheet/RankTitles.h"
#include "sheet/RegionNames.h"
#include "sheet/SheetCells.h"
#include "sheet/SheetLines.h"
#include "sheet/SheetValues.h"
#include "text/Cp437.h"

using namespace text;
using namespace savetree;
using namespace player;
using namespace items;
using namespace sheet;

namespace exporting {

namespace {

// Indexed by the result of guildGroupOf, so the order of the letters must follow its numbering:
// group 2 gives "k". A negative group has no letter and must be caught before the lookup.
constexpr char kGroupLetters[] = "dfkmtu";
/// The keys of the primary, major and minor skill lists, in the order of kSkillGroups.
constexpr const char* kSkillGroupKeys[] = {"primarySkills", "majorSkills", "minorSkills"};
// writeCharacter indexes both arrays with one counter, so a skill group added without a key must
// stop the build.
static_assert(sizeof kSkillGroupKeys / sizeof kSkillGroupKeys[0] ==
              sizeof kSkillGroups / sizeof kSkillGroups[0]);

/// The sheet row that shows field, or nullptr.
const SheetEntry* sheetRowOf(const PlayerField& field) {
  // Compares addresses, not keys, so field has to be the FieldTable element itself; a copy of it
  // would match no row.
  for (const SheetEntry& entry : SheetTable) {
    if (fieldOf(entry) == &field) return &entry;
  }
  return nullptr;
}

bool isSpellPointRow(const SheetEntry& entry) {
  // The row number comes from the distance to the table's first element, which holds only for a
  // reference into SheetTable. An entry built on the spot, like the one writePlayerField makes,
  // must not be passed here.
  const std::size_t row = static_cast<std::size_t>(&entry - SheetTable.data());
  return row >= kFirstSpellPointRow && row < kFirstSpellPointRow + kSpellPointRowCount;
}

template <std::size_t N>
bool signedIn(const SheetCell (&cells)[N], std::size_t offset) {
  // A cell at this offset with another kind of show does not count, so its field is written
  // unsigned. The search goes on after such a cell, as a later one may show the same offset as a
  // number.
  for (const SheetCell& cell : cells) {
    if (cell.offset == offset && (cell.show == Show::Number || cell.show == Show::Long)) {
      return true;
    }
  }
  return false;
}

std::string daggerFigure(std::int32_t value) {
  std::ostringstream text;
  putDaggerFigure(text, value);
  return text.str();
}

}  // namespace

// A number or long cell; the race, which the title line reads signed; the dagger in use, which
// the dagger line reads signed.
bool sheetShowsSign(const PlayerField& field) {
  if (field.key == "race" || field.key == "difficultyDagger") return true;
  return signedIn(kAttributeCells, field.offset) || signedIn(kReputationCells, field.offset) ||
         signedIn(kStartingStatCells, field.offset) ||
         (kHitPointsLine.offset == field.offset && kHitPointsLine.show == Show::Number);
}

/// RapidJSON's PrettyWriter on the output stream, two spaces a level, with the kinds of text
/// the document holds.
struct JsonWriter {
  explicit JsonWriter(std::ostream& out) : stream(out), json(stream) { json.SetIndent(' ', 2); }

  void key(const char* name) { json.Key(name); }
  /// A save text, in code page 437.
  bool text(std::string_view bytes) {
    // The length is passed along with the data, so the text needs no terminating zero and may be
    // empty.
    const std::string utf8 = cp437ToUtf8(bytes);
    return json.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
  }
  /// A text of our own tables (ASCII).
  bool name(std::string_view ascii) {
    // The bytes go out without conversion, so a save text must go through text() instead.
    return json.String(ascii.data(), static_cast<rapidjson::SizeType>(ascii.size()));
  }
  /// A path as the platform gave it: UTF-8 when it is, else its bytes read as code page 437.
  void path(const std::string& bytes) {
    // Each Validate call takes one code point from the stream; the copy it makes is thrown away.
    // Tell counts the bytes taken, which ends the loop at the string's size, and an empty path
    // counts as valid. A lone byte 0x82, for example, cannot start a UTF-8 sequence, so the whole
    // path is then read as code page 437, where it is "é".
    rapidjson::StringStream in(bytes.c_str());
    rapidjson::StringBuffer ignored;
    bool valid = true;
    while (valid && in.Tell() < bytes.size()) {
      valid = rapidjson::UTF8<>::Validate(in, ignored);
    }
    if (valid) {
      name(bytes);
    } else {
      text(bytes);
    }
  }
  // The writers of text and names return bool as RapidJSON's own calls do, which lets them share a
  // conditional expression with json.Null() here and in the callers.
  bool optionalName(std::optional<std::string_view> ascii) {
    return ascii ? name(*ascii) : json.Null();
  }

  // The order of these two members matters: json keeps a reference to stream, so stream has to be
  // constructed first and destroyed last.
  rapidjson::OStreamWrapper stream;
  rapidjson::PrettyWriter<rapidjson::OStreamWrapper> json;
};

JsonExport::JsonExport(std::ostream& out) : writer_(std::make_unique<JsonWriter>(out)) {}
// Defined here because the header only declares JsonWriter, and the unique_ptr needs the complete
// type to delete it.
JsonExport::~JsonExport() = default;

void JsonExport::begin(const JsonPaths& paths) {
  auto& json = writer_->json;
  // This object stays open when begin returns; end closes it.
  json.StartObject();
  writer_->key("format");
  writer_->name(kJsonFormat);
  writer_->key("slot");
  json.Int(paths.slot);
  writer_->key("paths");
  json.StartObject();
  writer_->key("saveTree");
  writer_->path(paths.saveTree);
  writer_->key("saveVars");
  writer_->path(paths.saveVars);
  writer_->key("spells");
  writer_->path(paths.spells);
  json.EndObject();
}

namespace {

/// One modifiable field under its key: a number as the sheet reads it, a flag as the sheet's
/// "Yes" or "No", a text.
void writePlayerField(JsonWriter& w, const RecordView& record, const PlayerField& field) {
  auto& json = w.json;
  w.json.Key(field.key.data(), static_cast<rapidjson::SizeType>(field.key.size()));
  const std::int16_t size = field.size;
  // The size also tells the kind of field: 1, 2 and 4 are numbers, other positive sizes are texts
  // of that many bytes, and the rest are flags whose mask is the negated size. A text of 1, 2 or 4
  // bytes would come out as a number.
  if (size == 1 || size == 2 || size == 4) {
    // The sign changes the value written: a byte 0xFF becomes -1 for a signed field and 255 for an
    // unsigned one.
    const bool sign = sheetShowsSign(field);
    if (size == 1) {
      sign ? json.Int(record.s8At(field.offset)) : json.Uint(record.u8At(field.offset));
    } else if (size == 2) {
      sign ? json.Int(record.s16At(field.offset)) : json.Uint(record.u16At(field.offset));
    } else {
      sign ? json.Int(record.s32At(field.offset)) : json.Uint(record.u32At(field.offset));
    }
  } else if (size > 0) {
    w.text(record.textAt(field.offset, static_cast<std::size_t>(size)));
  } else {
    const SheetEntry* row = sheetRowOf(field);
    // A flag is tested in a 16-bit word, and several flags may share one offset with different
    // masks. A size of -8, for example, stands for mask 0x0008.
    const std::uint16_t word = record.u16At(field.offset);
    if (row == nullptr) {
      // Every flag has its row; a field without one reads as its own mask.
      const SheetEntry own{"", -1, 0, static_cast<std::uint16_t>(-size)};
      json.Bool(readsYes(own, word));
    } else if (isSpellPointRow(*row)) {
      // The one row the advantage word's code selects reads "Yes"; the others are not shown.
      const int selected = spellPointRow(word);
      // The test for a negative selection comes first, because the cast would turn it into a huge
      // index. Comparing addresses then leaves at most one spell point row true.
      json.Bool(selected >= 0 && &SheetTable[static_cast<std::size_t>(selected)] == row &&
                readsYes(*row, spellPointTestValue(word)));
    } else {
      json.Bool(readsYes(*row, word));
    }
  }
}

/// "skills" (every skill's number, name, level and second figure), then the primary, major and
/// minor lists of skill numbers.
void writeSkills(JsonWriter& w, const RecordView& record) {
  auto& json = w.json;
  w.key("skills");
  json.StartArray();
  for (std::size_t skill = 0; skill < kSkillCount; ++skill) {
    const SkillEntry entry = skillEntry(record, static_cast<int>(skill));
    json.StartObject();
    w.key("number");
    json.Uint(static_cast<unsigned>(skill));
    w.key("name");
    w.name(SheetTable[kFirstSkillRow + skill].label);
    w.key("level");
    json.Uint(entry.level);
    w.key("second");
    json.Uint(entry.second);
    json.EndObject();
  }
  json.EndArray();
  for (std::size_t g = 0; g < sizeof kSkillGroups / sizeof kSkillGroups[0]; ++g) {
    w.key(kSkillGroupKeys[g]);
    json.StartArray();
    for (std::size_t i = 0; i < kSkillGroups[g].count; ++i) {
      json.Int(record.s8At(kSkillGroups[g].offset + i));
    }
    json.EndArray();
  }
}

/// A dagger's "value" and the "figure" the sheet draws for it, in the object at hand.
void writeDaggerValue(JsonWriter& w, std::int32_t value) {
  w.key("value");
  w.json.Int(value);
  w.key("figure");
  w.name(daggerFigure(value));
}

/// "difficultySum", "daggerInUse" and "calculatedDagger" (with its distance from the one in use).
void writeDaggers(JsonWriter& w, const PlayerRecord& player, const RecordView& record) {
  auto& json = w.json;
  std::int32_t sum = kDifficultySumStart;
  applyAdvantageWeights(record, sum);
  const std::int32_t inUse = record.s32At(kDaggerOffset);
  const std::int32_t calculated =
      calculatedDagger(player, record.s16At(kHitPointsLine.offset), sum);
  w.key("difficultySum");
  json.Int(sum);
  w.key("daggerInUse");
  json.StartObject();
  writeDaggerValue(w, inUse);
  json.EndObject();
  w.key("calculatedDagger");
  json.StartObject();
  writeDaggerValue(w, calculated);
  w.key("delta");
  json.Int64(static_cast<std::int64_t>(inUse) - calculated);
  json.EndObject();
}

/// "nextLevel": the level and the skill increases it needs, or null at the last level.
void writeNextLevel(JsonWriter& w, const PlayerRecord& player, const RecordView& record) {
  auto& json = w.json;
  w.key("nextLevel");
  const std::int16_t needed = player.skillIncreasesNeeded();
  if (needed < 0) {
    json.Null();
    return;
  }
  json.StartObject();
  w.key("level");
  json.Int(record.s8At(kLevelOffset) + 1);
  w.key("skillIncreases");
  json.Int(needed);
  json.EndObject();
}

/// What the sheet shows beyond the fields.
void writeCharacter(JsonWriter& w, const PlayerRecord& player, bool originalClassSeen) {
  auto& json = w.json;
  const RecordView record = player.view();
  json.StartObject();
  w.key("name");
  w.text(characterName(record));
  w.key("race");
  w.name(raceText(record, originalClassSeen));
  w.key("class");
  w.text(characterClass(record));
  w.key("level");
  json.Uint(record.u8At(kLevelOffset));
  writeSkills(w, record);
  writeDaggers(w, player, record);
  writeNextLevel(w, player, record);
  json.EndObject();
}

// The chunk number, chunk ID and parent ID that open every item, potion and spell entry.
void writeChunkHeader(JsonWriter& w, const RecordView& record, const WalkState& walk) {
  w.key("chunk");
  w.json.Uint(walk.chunkNumber);
  w.key("chunkId");
  w.json.Uint(record.u32At(kChunkIdOffset));
  w.key("parentId");
  w.json.Uint(record.u32At(kParentIdOffset));
}

}  // namespace

void JsonExport::player(const PlayerRecord* player, bool originalClassSeen) {
  JsonWriter& w = *writer_;
  w.key("player");
  // Both keys are written even without a record, and the root object is left ready for the next
  // key.
  if (player == nullptr) {
    w.json.Null();
    w.key("character");
    w.json.Null();
    return;
  }
  const RecordView record = player->view();
  w.json.StartObject();
  // Only the entries before kFieldLookupEnd are exported. The table element is passed by reference
  // because sheetRowOf looks it up by address.
  for (std::size_t i = 0; i < kFieldLookupEnd; ++i) writePlayerField(w, record, FieldTable[i]);
  w.json.EndObject();
  w.key("character");
  writeCharacter(w, *player, originalClassSeen);
}

void writePlayerFields(std::ostream& out, const RecordView& record) {
  JsonWriter w(out);
  w.json.StartObject();
  for (std::size_t i = 0; i < kFieldLookupEnd; ++i) writePlayerField(w, record, FieldTable[i]);
  w.json.EndObject();
  out.flush();
}

void JsonExport::beginItems() {
  writer_->key("items");
  writer_->json.StartArray();
}

namespace {

/// "container": the container the walk is in, by its ID and category.
void writeContainer(JsonWriter& w, const WalkState& walk) {
  w.key("container");
  w.json.StartObject();
  w.key("id");
  w.json.Uint(walk.currentContainer);
  w.key("category");
  w.name(categoryName(containerCategory(walk, walk.currentContainer)));
  w.json.EndObject();
}

/// "name" to "value": what the item listing shows of an item or potion, null where a potion or
/// an item of its group shows nothing.
void writeItemFigures(JsonWriter& w, const RecordView& record, bool potion) {
  auto& json = w.json;
  const std::uint16_t group = record.u16At(ItemField::kGroup);
  w.key("name");
  w.text(record.textAt(potion ? PotionField::kName : ItemField::kName));
  w.key("description");
  w.text(itemDescription(record));
  w.key("group");
  potion ? json.Null() : json.Uint(group);
  const bool material = !potion && (group == kArmourGroup || group == kWeaponGroup);
  w.key("material");
  material ? w.name(materialName(materialIndex(record))) : json.Null();
  w.key("armour");
  !potion&& group == kArmourGroup ? json.Int(armourValue(record)) : json.Null();
  w.key("uses");
  showsUses(record) ? json.Uint(record.u16At(ItemField::kUses)) : json.Null();
  w.key("maxUses");
  showsUses(record) ? json.Uint(record.u16At(ItemField::kMaxUses)) : json.Null();
  w.key("value");
  json.Uint(resaleValue(record));
}

/// "enchanted", "quest", "equipped" and "marked": the listing's markers, as booleans.
void writeMarkers(JsonWriter& w, const std::string& markers) {
  const auto marked = [&](char marker) { return markers.find(marker) != std::string::npos; };
  w.key("enchanted");
  w.json.Bool(marked('+'));
  w.key("quest");
  w.json.Bool(marked('-'));
  w.key("equipped");
  w.json.Bool(marked('*'));
  w.key("marked");
  w.json.Bool(marked('!'));
}

/// "effects": a potion's spell codes, each with its name in the spell table; empty for an item.
void writeEffects(JsonWriter& w, const RecordView& record, bool potion, const SpellTable& spells) {
  auto& json = w.json;
  w.key("effects");
  json.StartArray();
  if (potion) {
    for (const std::uint16_t code : PotionEffects(record)) {
      json.StartObject();
      w.key("code");
      json.Uint(code);
      w.key("name");
      w.optionalName(lookupSpellName(spells, code));
      json.EndObject();
    }
  }
  json.EndArray();
}

}  // namespace

void JsonExport::item(const RecordView& record, const WalkState& walk, const RecordView* player,
                      const SpellTable& spells) {
  JsonWriter& w = *writer_;
  auto& json = w.json;
  const bool potion = isPotion(record);
  const std::string markers = markerField(record, player);

  json.StartObject();
  writeChunkHeader(w, record, walk);
  w.key("kind");
  w.name(potion ? "potion" : "item");
  writeContainer(w, walk);
  writeItemFigures(w, record, potion);
  writeMarkers(w, markers);
  w.key("questFile");
  if (const std::optional<std::string_view> file = questFileName(record)) {
    w.text(*file);
  } else {
    json.Null();
  }
  w.key("possession");
  json.Bool(isPossession(walk, false, record));
  w.key("unlisted");
  json.Bool(isUnlisted(record));
  writeEffects(w, record, potion, spells);
  json.EndObject();
}

void JsonExport::beginSpells() {
  // Closes the array that beginItems opened, so no item may follow.
  writer_->json.EndArray();
  writer_->key("spells");
  writer_->json.StartArray();
}

void JsonExport::spell(const RecordView& record, const WalkState& walk) {
  JsonWriter& w = *writer_;
  auto& json = w.json;
  json.StartObject();
  writeChunkHeader(w, record, walk);
  w.key("name");
  w.text(record.textAt(SpellField::kName));
  w.key("active");
  json.Bool(record.u32At(kParentIdOffset) == kActiveSpellParent);
  w.key("possession");
  json.Bool(isPossession(walk, false, record));
  json.EndObject();
}

namespace {

/// "quests": each quest image's number and name, newest first.
void writeQuests(JsonWriter& w, const RecordStore& images) {
  auto& json = w.json;
  w.key("quests");
  json.StartArray();
  images.newestFirst([&](const KeptRecord& image) {
    json.StartObject();
    w.key("number");
    json.Int(questNumber(image.view));
    w.key("name");
    w.text(questName(image.view));
    json.EndObject();
    return true;
  });
  json.EndArray();
}

/// The faction record in factions once, under the first membership that names its ID.
void keepFaction(std::vector<const FactionRecord*>& factions, const FactionRecord& faction) {
  const std::int16_t id = factionView(faction).s16At(kFactionIdOffset);
  const bool seen = std::any_of(factions.begin(), factions.end(), [&](const FactionRecord* kept) {
    return factionView(*kept).s16At(kFactionIdOffset) == id;
  });
  if (!seen) factions.push_back(&faction);
}

/// A membership's "name", "guildType", "title" and "group", from its faction record.
void writeGuildOfFaction(JsonWriter& w, const RecordView& faction, std::int16_t rank) {
  auto& json = w.json;
  const std::int8_t type = faction.s8At(kFactionGuildTypeOffset);
  const int group = guildGroupOf(type);
  w.key("name");
  w.text(faction.textAt(kFactionNameOffset));
  w.key("guildType");
  json.Int(type);
  w.key("title");
  w.name(rankTitle(type, rank));
  w.key("group");
  group < 0 ? json.Null() : w.name(std::string_view(kGroupLetters + group, 1));
}

/// One membership: its faction ID and rank, then what its faction record says (all null when
/// the faction has no record). The record joins factions for "factions".
void writeMembership(JsonWriter& w, const RecordView& record, const FactionLookups& lookups,
                     std::vector<const FactionRecord*>& factions) {
  auto& json = w.json;
  const std::int16_t rank = membershipRank(record);
  const std::int16_t factionId = record.s16At(kMembershipFactionOffset);
  json.StartObject();
  w.key("factionId");
  json.Int(factionId);
  w.key("rank");
  json.Int(rank);
  const auto looked = lookups.find(factionId);
  const std::optional<FactionRecord>* found = looked == lookups.end() ? nullptr : &looked->second;
  if (found != nullptr && *found) {
    writeGuildOfFaction(w, factionView(**found), rank);
    keepFaction(factions, **found);
  } else {
    for (const char* key : {"name", "guildType", "title", "group"}) {
      w.key(key);
      json.Null();
    }
  }
  json.EndObject();
}

/// "guilds": each membership, newest first; factions gains their faction records.
void writeGuilds(JsonWriter& w, const RecordStore& memberships, const FactionLookups& lookups,
                 std::vector<const FactionRecord*>& factions) {
  w.key("guilds");
  w.json.StartArray();
  memberships.newestFirst([&](const KeptRecord& membership) {
    writeMembership(w, membership.view, lookups, factions);
    return true;
  });
  w.json.EndArray();
}

/// "bank": each region's account that the sheet shows, or null without the accounts.
void writeBank(JsonWriter& w, const BankAccounts* accounts) {
  auto& json = w.json;
  w.key("bank");
  if (accounts == nullptr) {
    json.Null();
    return;
  }
  json.StartArray();
  for (std::size_t region = 0; region < kRegionCount; ++region) {
    const BankAccount account = bankAccount(*accounts, region);
    if (!account.shown()) continue;
    json.StartObject();
    w.key("region");
    json.Uint(static_cast<unsigned>(region));
    w.key("name");
    w.name(regionName(region));
    w.key("balance");
    json.Int(account.balance);
    w.key("loan");
    json.Int(account.loan);
    json.EndObject();
  }
  json.EndArray();
}

/// "home" and "ship", each null when the player has none (or there is no player record).
void writeHomeAndShip(JsonWriter& w, const PlayerRecord* player) {
  auto& json = w.json;
  const std::optional<Home> home = player ? homeOf(player->view()) : std::nullopt;
  w.key("home");
  if (home) {
    json.StartObject();
    w.key("number2");
    json.Int(home->number2);
    w.key("number3");
    json.Uint(home->number3);
    json.EndObject();
  } else {
    json.Null();
  }
  const std::optional<Ship> ship = player ? shipOf(player->view()) : std::nullopt;
  w.key("ship");
  ship ? w.name(shipName(*ship)) : json.Null();
}

/// "factions": the faction records of the memberships, each once, in the order first met.
void writeFactions(JsonWriter& w, const std::vector<const FactionRecord*>& factions) {
  auto& json = w.json;
  w.key("factions");
  json.StartArray();
  for (const FactionRecord* faction : factions) {
    const RecordView view = factionView(*faction);
    json.StartObject();
    w.key("id");
    json.Int(view.s16At(kFactionIdOffset));
    w.key("name");
    w.text(view.textAt(kFactionNameOffset));
    w.key("guildType");
    json.Int(view.s8At(kFactionGuildTypeOffset));
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace

void JsonExport::end(const RecordStore& images, const RecordStore& memberships,
                     const FactionLookups& lookups, const BankAccounts* accounts,
                     const PlayerRecord* player) {
  JsonWriter& w = *writer_;
  w.json.EndArray();
  writeQuests(w, images);
  std::vector<const FactionRecord*> factions;
  writeGuilds(w, memberships, lookups, factions);
  writeBank(w, accounts);
  writeHomeAndShip(w, player);
  writeFactions(w, factions);
  w.json.EndObject();
  w.stream.Put('\n');
  w.stream.Flush();
}

}  // namespace exporting
