/*
 * Builds the starting inputs for each fuzz target, as pairs of a seed name and the raw input
 * bytes. Fixture records form one sound slot, and variants of it are cut, lengthened or given
 * broken framing. The seed builders then wrap these files in the byte layout their target reads: a
 * selector and words, a length prefix or two fault bytes in front. seedInputs picks the builder
 * for a target, and the fault seeds call it again to get the editing seeds they extend. The sound
 * files are built once and shared, while seeds are built anew on each call.
 */
#include "harness/Seeds.h"

#include <cstdint>

#include "support/SlotBuilder.h"

namespace fuzzing {

namespace {

using fixture::Bytes;
using fixture::Record;
using fixture::SaveTree;

constexpr std::uint32_t kPlayerId = 0x00012713;
// The player's id plus one. The loop over the other containers in soundRecords counts on from this
// value, so changing it moves that whole range.
constexpr std::uint32_t kPlayerContainer = 0x00012714;
constexpr std::uint32_t kCart = 0x00013100;
constexpr std::uint32_t kQuestMasterParent = 700;
// Three fields of the image record repeat this id, so that the quest's master item can be found
// from there.
constexpr std::uint32_t kMasterId = 0x00020001;
// Used only as a parent id. No record in the sound slot has it as its own id.
constexpr std::uint32_t kForeign = 0x00700000;

// Copies by range rather than through a C string, because the file bytes contain zeros that must
// not end the text.
std::string text(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Chunk numbers of the quest item and its master in the sound SAVETREE.DAT (the first record
// is chunk 1).
constexpr int kQuestItemChunk = 9;
// Both numbers must match the order of the push_back calls in soundRecords. A record put in before
// them would shift the chunks, and the pair "9=10" made from these constants would then name other
// records. Literal words in the seeds, such as "10=10" and "9=4", depend on the same order.
constexpr int kMasterChunk = 10;

// The records of the sound slot, in file order.
std::vector<Record> soundRecords() {
  // The number at the end of a line is the record's chunk number. Other seeds refer to records by
  // it, so new records belong at the end.
  std::vector<Record> records;
  records.push_back(fixture::containerRecord(kPlayerContainer, kPlayerId));          // 1
  Record player = fixture::playerRecord("Aldric Vane", "Spellsword", 2, kPlayerId);  // 2
  player.set16(103, 55).set16(119, 60).set8(200, 12).set32(204, 1500);
  player.set16(195, 80).set16(197, 90).set16(635, 0x0403).set8(631, 0x05);
  // The id of the cuirass, which is chunk 4 below. Change the two together.
  player.set32(438, 0x00001001);
  // Fills the twelve bytes 647 to 658 with 0, 3, 6 and so on up to 33, all different, so a shifted
  // or swapped byte shows up.
  for (int i = 0; i < 12; ++i) player.set8(647 + static_cast<std::size_t>(i), i * 3);
  // 65536 is the smallest number that does not fit in 16 bits.
  player.set32(685, 65536);
  records.push_back(player);
  records.push_back(fixture::originalClassRecord(0x00012800));                    // 3
  Record cuirass = fixture::itemRecord(0x00001001, kPlayerContainer, "Cuirass");  // 4
  cuirass.set16(103, 2).set16(105, 1).set16(107, 120).set16(115, 800).set16(117, 1000);
  cuirass.set8(125, 3).set8(126, 0);
  records.push_back(cuirass);
  Record sword = fixture::itemRecord(0x00001002, kPlayerContainer, "Longsword");  // 5
  sword.set16(103, 3).set16(105, 4).set16(115, 40).set16(117, 40).set16(138, 7);
  records.push_back(sword);
  records.push_back(fixture::potionRecord(0x00001003, kPlayerContainer, "Unknown Powers",
                                          0x0027));  // 6
  records.push_back(
      fixture::potionRecord(0x00001004, kPlayerContainer, "Potion of Climbing", 0x001C, 0x0104));
  records.push_back(fixture::spellRecord(0x00001005, kPlayerContainer, "Fireball"));  // 8
  Record questItem = fixture::itemRecord(0x00001006, kPlayerContainer, "Letter");     // 9
  // The item and its master both carry quest number 3, which is what ties chunk 9 to chunk 10.
  questItem.questNumber(3).setText(78, "Q0C00Y00");
  records.push_back(questItem);
  Record master = fixture::itemRecord(kMasterId, kQuestMasterParent, "Sealed letter");  // 10
  master.questNumber(3).set16(27, 0x1234).set8(111, 1);
  records.push_back(master);
  Record image = fixture::qbnImageRecord(0x00020100, 3, 140);  // 11
  // The last of these four-byte fields starts at 136 and ends at 140, so the record needs at least
  // 140 bytes.
  image.set32(90, kMasterId).set32(120, kMasterId).set32(136, kMasterId);
  records.push_back(image);
  records.push_back(fixture::qbnImageRecord(0x00020101, 5, 91));                    // 12
  // The numbers 41, 106, 42 and 43 of these guild records are also faction ids in
  // saveVarsWithFactions. 999 is not among them, which gives a membership without a matching
  // faction.
  records.push_back(fixture::guildRecord(0x00003001, 41, 3).parentId(kPlayerId));   // 13
  records.push_back(fixture::guildRecord(0x00003002, 106, 1).parentId(kPlayerId));  // 14
  records.push_back(fixture::guildRecord(0x00003003, 42, 9).parentId(kPlayerId));   // 15
  records.push_back(fixture::guildRecord(0x00003004, 999, 2).parentId(kPlayerId));  // 16
  records.push_back(fixture::guildRecord(0x00003005, 43).parentId(kPlayerId));      // 17
  records.push_back(fixture::controlPanelRecord(0x00004001, 0x80));                 // 18
  Record bank = fixture::bankAccountsRecord(0x00004002);                            // 19
  fixture::bankAccount(bank, 0, 1200, 300);
  fixture::bankAccount(bank, 5, -20);
  records.push_back(bank);
  records.push_back(fixture::containerRecord(kCart, kPlayerId));  // 20
  records.push_back(fixture::itemRecord(0x00001007, kCart, "Rope").set16(115, 1).set16(117, 5));
  records.push_back(fixture::containerRecord(0x0001271B, kPlayerId));       // 22
  records.push_back(fixture::itemRecord(0x00001008, 0x0001271B, "Torch"));  // 23
  records.push_back(fixture::containerRecord(0x00014000, 0, 22));           // 24
  // An item whose parent is not among the records, so following its parent id leads to no
  // container.
  records.push_back(
      fixture::itemRecord(0x00001009, kForeign, "Foe's axe").set16(115, 2).set16(117, 9));
  Record place = Record(40, 99);  // 26
  place.chunkId(0x00005001).set32(7, 1).set32(11, -2).set32(15, 3).set16(89, 4).set16(95, 0x12);
  place.setText(97, "");
  records.push_back(place);
  records.push_back(Record(40, 98).chunkId(0x00005002).set32(7, 5));  // 27
  records.push_back(Record(41, 120).chunkId(0x00005003).set16(95, -1).setText(97, "Aryn"));
  records.push_back(Record(64, 100).chunkId(0x00005004).set16(75, 0x22).set16(93, 7).set16(95, -1));
  records.push_back(Record(45, 700).chunkId(0x00005005).setText(659, "Merchant"));  // 30
  records.push_back(Record(44, 80).chunkId(0x00005006));                            // 31
  records.push_back(Record(0x0C, 40).chunkId(0));                                   // 32
  records.push_back(fixture::playerRecord("Second Self", "", 0, 0x00012799));       // 33
  // The player's other containers, each holding an item, and the headerless 0x0001271C.
  for (std::uint32_t id = kPlayerContainer + 1; id <= 0x0001271C; ++id) {
    records.push_back(fixture::containerRecord(id, kPlayerId));
    // The sum gives the items the ids 0x00013815 to 0x0001381C, which no other record of the slot
    // uses.
    records.push_back(fixture::itemRecord(0x00001100 + id, id, "Pouch item"));
  }
  // A foe's corpse above 0x00013000 with its loot, and one record of every other named type.
  records.push_back(fixture::containerRecord(0x00013500, 0, 44));
  records.push_back(fixture::itemRecord(0x0000100C, 0x00013500, "Loot").questNumber(-1));
  const int kOtherTypes[] = {0x00, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0B, 0x10, 0x12, 0x16, 0x18,
                             0x1D, 0x20, 0x21, 0x24, 0x27, 0x2A, 0x2B, 0x2E, 0x33, 0x35, 0x3A};
  for (int type : kOtherTypes) {
    // Types 0x12 and 0x2E get 700 bytes because a name is written at offset 659, which would lie
    // outside the 80 bytes the other types get.
    Record record(static_cast<std::uint8_t>(type), type == 0x12 || type == 0x2E ? 700 : 80);
    // Adding the type to the base keeps the ids distinct: type 0x3A becomes 0x0000603A.
    record.chunkId(0x00006000 + static_cast<std::uint32_t>(type)).parentId(kPlayerId);
    if (record.size() == 700) record.setText(659, "Named");
    records.push_back(record);
  }
  return records;
}

SaveTree treeOf(const std::vector<Record>& records) {
  SaveTree tree;
  for (const Record& record : records) tree.add(record);
  // Two more items follow the records, one after each separator. They are not part of the list, so
  // the short and long variants leave them at full length.
  tree.separator().add(fixture::itemRecord(0x0000100A, kPlayerContainer, "Unseen")).separator();
  tree.add(fixture::itemRecord(0x0000100B, kPlayerContainer, "Never read"));
  return tree;
}

// Every record cut to a few bytes, or to just below the fields it holds.
std::string shortRecords(std::size_t size) {
  std::vector<Record> records = soundRecords();
  for (Record& record : records) {
    // Only shortens. A record already within the limit keeps its length: at 75 the 40-byte record
    // stays as it is, while an 80-byte one loses its last five bytes.
    if (record.size() > size) record.resize(size);
  }
  return text(treeOf(records).bytes());
}

std::string longRecords() {
  std::vector<Record> records = soundRecords();
  for (Record& record : records) {
    // The old length must be read before the resize, since the filling starts there. An 80-byte
    // record grows to 380 bytes, with 0x5A in bytes 80 to 379.
    const std::size_t size = record.size();
    record.resize(size + 300).fill(size, 300, 0x5A);
  }
  return text(treeOf(records).bytes());
}

// SAVETREE.DAT variants: sound, short and long records, and the framing cases.
std::vector<std::pair<std::string, std::string>> saveTrees() {
  std::vector<std::pair<std::string, std::string>> trees;
  // faultSeeds selects its inputs by the prefix "sound_", which comes from this name. Renaming it
  // would leave that target without seeds.
  trees.emplace_back("sound", soundSlotFiles().saveTree);
  trees.emplace_back("short8", shortRecords(8));
  trees.emplace_back("short75", shortRecords(75));
  trees.emplace_back("short140", shortRecords(140));
  trees.emplace_back("long", longRecords());
  trees.emplace_back("header_only", text(Bytes(19, 0)));
  trees.emplace_back("first_entry_empty", text(SaveTree()
                                                   .firstEntry({})
                                                   .add(fixture::playerRecord("Lone", "Mage"))
                                                   .add(fixture::guildRecord(1, 41))
                                                   .bytes()));
  // The last entry claims a length of 0x7FFFFFF0 but has only four bytes behind it, so a reader
  // must check the length against what is left of the file.
  trees.emplace_back("past_end", text(SaveTree()
                                          .add(fixture::playerRecord("Cut", "Thief"))
                                          .entry(0x7FFFFFF0, {2, 0, 0, 0})
                                          .bytes()));
  // The file ends right after a four-byte length, with none of the data it announces.
  trees.emplace_back(
      "lone_length",
      text(SaveTree().add(fixture::playerRecord("Lone", "")).raw({0x10, 0, 0, 0}).bytes()));
  return trees;
}

// The selector, the words and the line break, then the file bytes.
std::string framedInput(int selector, const std::string& words, const std::string& bytes) {
  // The selector is added as a counted character because selector 0 is a NUL byte. The words must
  // not contain a line break, since the first one ends them; the file bytes may contain any.
  return std::string(1, static_cast<char>(selector)) + words + "\n" + bytes;
}

// Takes up to the given number of factions from the table, then adds the Daedra records. With 0
// the table is left out but the Daedra records still follow.
std::string saveVarsWithFactions(int records) {
  fixture::SaveVars vars;
  const struct {
    int id;
    const char* name;
    int guildType;
  } kFactions[] = {
      {41, "The Mages Guild", 10}, {106, "The Fighters Guild", 11}, {42, "The Dark Brotherhood", 3},
      {43, "Temple of Arkay", 0},  {44, "The Thieves Guild", 4},    {45, "Order of the Hour", 9},
      {46, "Odd Guild", 12},       {47, "Negative Guild", -1},      {48, "The Cabal", 7}};
  int added = 0;
  for (const auto& faction : kFactions) {
    if (added++ == records) break;
    vars.add(fixture::factionRecord(static_cast<std::int16_t>(faction.id), faction.name,
                                    static_cast<std::int8_t>(faction.guildType))
                 .set16(29, 1));
  }
  // With 9, the table leaves the count at 9 and the limit is 25, so all sixteen ids from 2 to 17
  // are added, making 25 records.
  for (int id = 2; id <= 17 && added++ < records + 16; ++id) {
    vars.add(fixture::factionRecord(static_cast<std::int16_t>(id), "Daedra", 1).set8(37, 5));
  }
  return text(vars.bytes());
}

// The codes 0x0027, 0x001C and 0x0104 also appear in the two potion records of the sound slot, so
// potions and spells have effects in common.
std::string spellList() {
  fixture::SpellList spells;
  spells.add(fixture::spellEntry("Detect Magic", 0xFF27))
      .add(fixture::spellEntry("Plain detect", 0x0027))
      .add(fixture::spellEntry("Third code", 0x0001, 0x0002, 0x001C))
      .add(fixture::spellEntry("No effect", 0x00FF))
      .add(fixture::spellEntry("A spell name that runs to the entry's end", 0x0104));
  return text(spells.bytes());
}

std::string lengthPrefixed(const std::string& saveVars, const std::string& spells) {
  std::string bytes;
  const std::uint32_t length = static_cast<std::uint32_t>(saveVars.size());
  // Writes the low byte first: a length of 300 becomes 2C 01 00 00. Only the first file is
  // counted, and whatever follows it is the spell list, which may be empty.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(length >> (8 * i)));
  return bytes + saveVars + spells;
}

}  // namespace

const SlotFiles& soundSlotFiles() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The builders used here must not call soundSlotFiles themselves, or the initialization
  // would re-enter itself.
  static const SlotFiles files = [] {
    SlotFiles built;
    built.saveTree = text(treeOf(soundRecords()).bytes());
    built.saveVars = saveVarsWithFactions(9);
    built.spells = spellList();
    return built;
  }();
  return files;
}

namespace {

using Seeds = std::vector<std::pair<std::string, std::string>>;

Seeds readOnlySeeds() {
  Seeds seeds;
  // The selectors of "", -l, -i, -I, -X, -q, -x, -Q, -t.
  for (const auto& [name, tree] : saveTrees()) {
    for (int selector = 0; selector < 9; ++selector) {
      // Selector 6 is "-x". Its words mix numbers out of order, a hexadecimal one, a word that is
      // no number, one above 16 bits and a repeated 4.
      const std::string words = selector == 6 ? "4 2 0x1a abc 65537 4" : "";
      seeds.emplace_back(name + "_" + std::to_string(selector), framedInput(selector, words, tree));
    }
  }
  return seeds;
}

Seeds editingSeeds() {
  Seeds seeds;
  // Gives "9=10", the quest item paired with its master. The table also pairs the master with
  // itself and the item with chunk 4, the cuirass.
  const std::string questPair =
      std::to_string(kQuestItemChunk) + "=" + std::to_string(kMasterChunk);
  // The selectors of -p, -P, -u, -d, -r, -R, -g, -q.
  const std::pair<int, std::string> kEdits[] = {
      {0, "gold +100 level 5"},
      {0, "name Zed acuteHearing yes currentHealth 70000"},
      {0, "gold +100 nosuchkey 5 level 5"},
      {0, "className Nightblade forbidTower 1 minor6 3"},
      {1, "gold 1 maxMana -10"},
      {2, "gold +100 acuteHearing yes"},
      {3, ""},
      {4, ""},
      {5, ""},
      {6, "dfkmtu"},
      {6, "f"},
      {6, "ft"},
      {6, ""},
      {7, questPair},
      {7, "10=10"},
      {7, "9=4"},
  };
  for (const auto& [name, tree] : saveTrees()) {
    // Names count the edits rather than the selectors, because several edits share a selector and
    // their names would otherwise collide. Sixteen edits on nine trees make 144 seeds.
    int index = 0;
    for (const auto& [selector, words] : kEdits) {
      seeds.emplace_back(name + "_" + std::to_string(index++), framedInput(selector, words, tree));
    }
  }
  return seeds;
}

Seeds slotFileSeeds() {
  Seeds seeds;
  // The selectors of "", -l, -i, -I, -X, -r, -R, -g, -t, -q.
  const std::pair<std::string, std::string> kVars[] = {
      {"factions", saveVarsWithFactions(9)},
      {"none", saveVarsWithFactions(0)},
      {"odd_size", saveVarsWithFactions(3) + "x"},
      {"too_short", std::string(100, '\0')},
  };
  const std::pair<std::string, std::string> kSpells[] = {
      {"spells", spellList()},
      {"100_bytes", spellList().substr(0, 100)},
      {"empty", ""},
  };
  for (const auto& [varsName, vars] : kVars) {
    for (const auto& [spellsName, spells] : kSpells) {
      // These selectors stay below 16, so bits 6 and 7 are clear and both files are present. Four,
      // three and ten choices make 120 seeds.
      for (int selector = 0; selector < 10; ++selector) {
        const std::string words = selector == 7 ? "dfkmtu" : "";
        seeds.emplace_back(varsName + "_" + spellsName + "_" + std::to_string(selector),
                           framedInput(selector, words, lengthPrefixed(vars, spells)));
      }
    }
  }
  // Leaves out SAVEVARS.DAT for 65 and 71, SPELLS.STD for 130 and both for 197. The low nibble
  // still picks the option, so 71 is "-g" without SAVEVARS.DAT.
  for (int selector : {1 | 0x40, 7 | 0x40, 2 | 0x80, 5 | 0xC0}) {
    seeds.emplace_back("missing_" + std::to_string(selector),
                       framedInput(selector, "dfkmtu", lengthPrefixed(spellList(), "")));
  }
  return seeds;
}

Seeds faultSeeds() {
  Seeds seeds;
  // Faults as {kind + 5 x file, nth - 1}: kinds open, write, flush, close, rename; files
  // SAVETREE.DAT, SAVETREE.BAK.tmp, SAVETREE.NEW, SAVEVARS.DAT, SAVEVARS.BAK.tmp,
  // SAVETREE.BAK.
  const std::pair<int, int> kFaults[] = {{1, 0},  {2, 1},  {6, 0},  {14, 0}, {11, 0},
                                         {16, 1}, {21, 0}, {24, 0}, {3, 1},  {0, 1}};
  for (const auto& [name, input] : seedInputs(Target::Editing)) {
    // Keeps the sixteen edits of the sound tree. With ten faults each, that makes 160 seeds.
    if (name.compare(0, 6, "sound_") != 0) continue;
    // The first number splits into file and kind: 16 is 5 x 3 + 1, a write to SAVEVARS.DAT, and
    // the 1 beside it means the second such write.
    for (const auto& [kind, nth] : kFaults) {
      // The braces build a string of exactly two characters, so a zero in either place is kept as
      // a byte.
      seeds.emplace_back(name + "_fault" + std::to_string(kind) + "_" + std::to_string(nth),
                         std::string{static_cast<char>(kind), static_cast<char>(nth)} + input);
    }
  }
  return seeds;
}

Seeds commandLineSeeds() {
  Seeds seeds;
  const std::string questPair =
      std::to_string(kQuestItemChunk) + "=" + std::to_string(kMasterChunk);
  // Each line break starts a new argument. Where pair-file content follows, the NUL is added as a
  // counted string, because a literal converted to std::string would end at it. 4294967296 is 2 to
  // the power of 32, one more than 32 bits can hold.
  const std::string kLines[] = {
      "0",
      "3",
      "x",
      "-l\n0",
      "-lq\n0",
      "-l\n7",
      "-Q\n7",
      "-i\n0",
      "-I\n0",
      "-X\n0",
      "-q\n0",
      "-q\n0\n" + questPair,
      "-q\n0\n0x10=7",
      "-q\n0\n16:7",
      "-Q\n0",
      "-R\n0",
      "-d\n0",
      "-r\n0",
      "-x\n0\n4\n2\n0x1a\nabc\n65537",
      "-gdm\n0",
      "-gdx\n0",
      "-g\n0",
      "-tout.tcl\n0",
      "--json\n0",
      "--json\n7",
      "--json\n0\n1",
      "--help",
      "--version",
      "-t\n0",
      "-t../escape\n0",
      "-p\n0\ngold\n+100\nlevel\n5",
      "-p\n0\ngold",
      "-p\n0",
      "-P\n0\ngold\n1",
      "-u\n0\ngold\n+100\nacuteHearing\nyes",
      "-p\n0\n@pairs\nlevel\n5" + std::string(1, '\0') +
          "-- a comment line\ngold +100\nacuteHearing yes\n",
      "-p\n0\n@pairs" + std::string(1, '\0') + "gold +100\nacuteHearing yes",
      "-p\n0\n@missing",
      "-p\n0\n@.",
      "-p\n 2\ngold\n-5",
      "-l\n4294967296",
      "-x\n+0\n-1",
      "a\nb\nc",
      "--backups\n0",
      "--backups\n7",
      "--undo\n0",
      "--undo\n0\n01",
      "--dry-run\n-p\n0\ngold\n+100",
      "--dry-run\n-p\n0\nnosuchfield\n1",
      "--dry-run\n-gdm\n0",
      "--dry-run\n-R\n0",
      "--dry-run\n-r\n0",
      "--dry-run\n-i\n0",
      "--dry-run\n-t../escape\n0",
      "--dry-run\n--undo\n0",
      "--dry-run\n--dry-run\n-d\n0"};
  int index = 0;
  // The name is the position in the table, so inserting a line renames all the seeds after it.
  for (const std::string& line : kLines) seeds.emplace_back(std::to_string(index++), line);
  return seeds;
}

}  // namespace

// The fault seeds call back in here with Target::Editing, which does not lead to them again, so
// the nesting ends after one step.
std::vector<std::pair<std::string, std::string>> seedInputs(Target target) {
  switch (target) {
    case Target::ReadOnly:
      return readOnlySeeds();
    case Target::Editing:
      return editingSeeds();
    case Target::SlotFiles:
      return slotFileSeeds();
    case Target::EditingWithFault:
      return faultSeeds();
    case Target::CommandLine:
      return commandLineSeeds();
  }
  // Reached only with a value that is none of the enumerators, and then there are no seeds.
  return {};
}

}  // namespace fuzzing
