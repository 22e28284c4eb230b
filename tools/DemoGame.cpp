#include "DemoGame.h"

#include <array>
#include <string>

namespace demo {

namespace {

using fixture::Record;

// Item groups and the material bytes (low at 125, high at 126).
constexpr int kArmour = 2;
constexpr int kWeapon = 3;
constexpr int kClothing = 4;
constexpr int kJewellery = 5;

// Chunk IDs of the items the player wears or wields.
constexpr std::uint32_t kLongsword = 0x00020101;
constexpr std::uint32_t kCuirass = 0x00020102;
constexpr std::uint32_t kKiteShield = 0x00020103;
constexpr std::uint32_t kHelm = 0x00020104;
constexpr std::uint32_t kRing = 0x00020105;
constexpr std::uint32_t kCloak = 0x00020301;
constexpr std::uint32_t kLetter = 0x00020108;

// An item of a group with its index in the group, resale value, uses and material bytes.
Record item(std::uint32_t chunkId, std::uint32_t parentId, const std::string& name, int group,
            int index, int value, int uses, int maxUses, int materialLow, int materialHigh) {
  Record record = fixture::itemRecord(chunkId, parentId, name);
  record.set16(103, group).set16(105, index).set16(107, value);
  record.set16(115, uses).set16(117, maxUses).set8(125, materialLow).set8(126, materialHigh);
  return record;
}

// A quest item: its name, then after the name's terminating zero the associated quest file.
Record questItem(std::uint32_t chunkId, std::uint32_t parentId, const std::string& name,
                 const std::string& questFile, int questNumber) {
  Record record = item(chunkId, parentId, name, 6, 0, 0, 0, 0, 0, 0);
  record.setText(71, name).setText(71 + name.size() + 1, questFile).questNumber(questNumber);
  return record;
}

Record player() {
  Record record = fixture::playerRecord("Isolde Marrowick", "Runeblade", 4, kPlayerId);
  record.parentId(0x00012712);
  // Current and maximum Strength, Intelligence, Will, Agility, Endurance, Personality, Speed,
  // Luck; then the starting values of the same eight.
  const std::array<int, 8> current{58, 71, 62, 55, 49, 44, 60, 52};
  const std::array<int, 8> maximum{62, 75, 64, 57, 53, 46, 63, 54};
  const std::array<int, 8> starting{50, 68, 58, 50, 45, 40, 55, 50};
  for (std::size_t i = 0; i < 8; ++i) {
    record.set16(103 + 2 * i, current[i]).set16(119 + 2 * i, maximum[i]);
    record.set16(689 + 2 * i, starting[i]);
  }
  record.set8(135, 1);                      // female
  record.set16(136, 0x05);                  // horse and cart
  record.set16(159, 212);                   // starting skill total
  record.set16(163, 34);                    // base health
  record.set16(187, 0x0215).set16(189, 3);  // a home
  record.set16(191, 1).set16(193, 993);     // a large ship
  record.set16(195, 88).set16(197, 102);    // health
  record.set8(200, 7).set8(201, 0x02);      // level, reflex
  record.set32(204, 2731);                  // gold
  record.set16(212, 96).set16(214, 131);    // mana
  const std::array<int, 5> reputation{12, 5, 18, -3, 0};
  for (std::size_t i = 0; i < reputation.size(); ++i) record.set16(216 + 2 * i, reputation[i]);
  // All 35 skills: level and the second word of each six-byte entry.
  for (std::size_t skill = 0; skill < 35; ++skill) {
    const int level = 5 + static_cast<int>((skill * 37 + 11) % 61);
    record.set16(228 + 6 * skill, level).set16(230 + 6 * skill, (skill * 13) % 40);
  }
  record.set16(228 + 6 * 29, 64);  // Long Blade
  record.set16(228 + 6 * 22, 58);  // Destruction
  record.set16(228 + 6 * 25, 49);  // Alteration
  // The equipped items (27 chunk IDs; unused slots hold 0).
  const std::array<std::uint32_t, 6> equipped{kLongsword, kCuirass, kKiteShield,
                                              kHelm,      kRing,    kCloak};
  for (std::size_t i = 0; i < equipped.size(); ++i) record.set32(438 + 4 * i, equipped[i]);
  record.set8(569, 4);  // second race
  // Advantages: resists fire and frost, immune to paralysis, low tolerance to shock, critical
  // weakness to poison; acute hearing and athleticism, spell points 1.75x (code 2); rapid
  // healing in darkness, regeneration in water, spell absorption in general, bonus to hit
  // undead, dread of animals; forbidden orcish and daedric, expertise in long blades, no
  // tower shields.
  record.set8(631, 0x08 | 0x10).set8(632, 0x01).set8(633, 0x20).set8(634, 0x04);
  record.set16(635, 0x0001 | 0x0002 | (2 << 10));
  record.set8(637, 0x02).set8(638, 0x08).set8(640, 0x04).set8(641, 0x01 | 0x80);
  record.set16(642, 0x0100 | 0x0200).set8(644, 0x02).set16(645, 0x1000);
  // Primary, major and minor skills: Long Blade, Destruction, Alteration; Dodging, Running,
  // Restoration; Etiquette, Mysticism, Climb, Swim, Medical, Jump.
  record.setBytes(647, {29, 22, 25, 20, 21, 23, 1, 27, 18, 17, 0, 3});
  record.set16(683, 12);            // hit points per level
  record.set32(685, 65536 + 9830);  // difficulty dagger 1.15
  return record;
}

}  // namespace

std::vector<fixture::Record> qbnImages() {
  Record letterQuest = fixture::qbnImageRecord(0x00031201, 3, 140);
  letterQuest.questNumber(3).setText(77, "Q0301").set32(95, kLetterMasterId);
  letterQuest.set32(120, kLetterMasterId).set32(130, 0x00031101);
  Record idolQuest = fixture::qbnImageRecord(0x00031202, 5, 112);
  idolQuest.questNumber(5).setText(77, "Q0502").set32(99, kIdolMasterId);
  return {letterQuest, idolQuest};
}

fixture::SaveTree saveTree() {
  fixture::SaveTree tree;
  tree.firstEntry({'D', 'E', 'M', 'O', 0, 1, 0, 0});
  tree.add(Record(0x04, 80).chunkId(0x00012712));  // player parent 1
  tree.add(player());

  // The inventory: what the player wears and carries.
  tree.add(fixture::containerRecord(kInventory, kPlayerId));
  tree.add(item(kLongsword, kInventory, "Longsword", kWeapon, 3, 240, 870, 1000, 0, 1));
  tree.add(item(kCuirass, kInventory, "Cuirass", kArmour, 0, 410, 1100, 1100, 3, 0));
  tree.add(item(kKiteShield, kInventory, "Kite shield", kArmour, 9, 95, 640, 800, 0, 0));
  tree.add(item(kHelm, kInventory, "Helm", kArmour, 1, 35, 180, 400, 0, 1));
  tree.add(item(kRing, kInventory, "Ring of Embers", kJewellery, 2, 1250, 0, 0, 0, 0)
               .set16(138, 4)
               .set16(140, 17));
  tree.add(item(0x00020106, kInventory, "Dagger", kWeapon, 0, 60, 120, 400, 0, 2));
  tree.add(item(0x00020107, kInventory, "Lockpick set", 6, 1, 25, 7, 10, 0, 0).set16(134, 1));
  tree.add(questItem(kLetter, kInventory, "Sealed letter", "Q0301", 3));
  tree.add(fixture::potionRecord(0x00020109, kInventory, "Mistwalking", 0x0119).set16(79, 80));
  tree.add(fixture::potionRecord(0x0002010A, kInventory, "Unknown Powers", 0x0027, 0x0104)
               .set16(79, 45));
  tree.add(fixture::spellRecord(0x0002010B, kInventory, "Kindled Ward"));

  // The weapons container, the clothing container and the spellbook.
  tree.add(fixture::containerRecord(kWeaponsContainer, kPlayerId));
  tree.add(item(0x00020201, kWeaponsContainer, "War axe", kWeapon, 8, 310, 500, 900, 0, 4));
  tree.add(item(0x00020202, kWeaponsContainer, "Short bow", kWeapon, 14, 150, 300, 300, 0, 3));
  tree.add(item(0x00020203, kWeaponsContainer, "Gauntlets", kArmour, 5, 520, 95, 700, 7, 0));
  tree.add(fixture::containerRecord(kClothingContainer, kPlayerId));
  tree.add(item(kCloak, kClothingContainer, "Travel cloak", kClothing, 2, 18, 0, 0, 0, 0));
  tree.add(item(0x00020302, kClothingContainer, "Silk gloves", kClothing, 7, 30, 0, 0, 0, 0));
  tree.add(fixture::containerRecord(0x00012718, kPlayerId));
  tree.add(fixture::spellRecord(0x00020401, 0x00012718, "Lanternlight"));
  tree.add(fixture::spellRecord(0x00020402, 0x00012718, "Stonefist"));

  // The cart, with a heavy mace and a spare potion.
  tree.add(fixture::containerRecord(kCart, kPlayerId));
  tree.add(item(0x00020501, kCart, "Mace", kWeapon, 5, 880, 1400, 2000, 0, 7));
  tree.add(fixture::potionRecord(0x00020502, kCart, "Stonehide", 0x0408, 0x001A).set16(79, 120));

  // Guild memberships: the mages and a knightly order.
  tree.add(fixture::guildRecord(0x00030001, 41, 4).parentId(kPlayerId));
  tree.add(fixture::guildRecord(0x00030002, 368, 2).parentId(kPlayerId));

  // Two open quests: their master items, places and people, and their Qbn images, which
  // refer to the master items by chunk ID.
  tree.add(questItem(kLetterMasterId, kQuestMasterParent, "Sealed letter", "Q0301", 3));
  tree.add(questItem(kIdolMasterId, kQuestMasterParent, "Obsidian idol", "Q0502", 5).set8(111, 1));
  tree.add(Record(0x28, 120)
               .chunkId(0x00031101)
               .questNumber(3)
               .set32(7, 1204)
               .set32(11, -77)
               .set32(15, 3051)
               .set16(89, 12)
               .set16(95, 0x01c4)
               .setText(97, "Whitlow Manor"));
  tree.add(Record(0x29, 98).chunkId(0x00031102).questNumber(5).set32(7, 8).set32(11, 9));
  for (const Record& image : qbnImages()) tree.add(image);

  // A fallen foe and what it carried.
  tree.add(fixture::containerRecord(kCorpse, 0x00701A00, 44));
  tree.add(item(0x00701A21, kCorpse, "Helm", kArmour, 1, 22, 60, 300, 8, 0));
  tree.add(item(0x00701A22, kCorpse, "Claymore", kWeapon, 4, 190, 410, 800, 0, 8));

  // Odds and ends the game keeps.
  tree.add(Record(0x40, 100).chunkId(0x00040001).set16(75, 0x0a3c).set16(93, 412).set16(95, -1));
  tree.add(fixture::controlPanelRecord(0x00040002, 0x80));
  Record bank = fixture::bankAccountsRecord(0x00040003);
  fixture::bankAccount(bank, 17, 12000);
  fixture::bankAccount(bank, 20, 0, 1500);
  fixture::bankAccount(bank, 23, 450, 2000);
  tree.add(bank);
  tree.add(Record(0x20, 40).chunkId(0x00040004));
  tree.separator();
  tree.add(Record(0x18, 60).chunkId(0x00040005));
  tree.separator();
  return tree;
}

fixture::SaveVars saveVars() {
  fixture::SaveVars vars;
  // The daedra princes, ids 2 to 16, none summoned yet (byte 37 is 0).
  const std::array<const char*, 15> daedra{"Vessarine",     "Ulthrak",          "Morvane the Pale",
                                           "Quenthis",      "Azrobal",          "Sythe",
                                           "Drummarc",      "Ilvessa",          "Koth",
                                           "Nareth of Ash", "The Lantern King", "Oszmire",
                                           "Ghel",          "Pyrrane",          "Tavolin"};
  vars.add(fixture::factionRecord(1, "The Wandering Court", 1));
  for (std::size_t i = 0; i < daedra.size(); ++i) {
    vars.add(fixture::factionRecord(static_cast<std::int16_t>(2 + i), daedra[i], 1));
  }
  vars.add(fixture::factionRecord(17, "Hollow Choir", 2));
  // The guilds, one of each guild type; the player belongs to the two with byte 29 set.
  vars.add(fixture::factionRecord(82, "Order of the Pale Flame", 0));
  vars.add(fixture::factionRecord(108, "The Quiet Knives", 3));
  vars.add(fixture::factionRecord(42, "Lockwardens", 4));
  vars.add(fixture::factionRecord(368, "Knights of the Ashen Gate", 9).set16(29, 1));
  vars.add(fixture::factionRecord(41, "Conclave of Lanterns", 10).set16(29, 1));
  vars.add(fixture::factionRecord(40, "Ironhand Company", 11));
  return vars;
}

fixture::SpellList spells() {
  fixture::SpellList list;
  list.add(fixture::spellEntry("Lanternlight", 0x0127));
  list.add(fixture::spellEntry("Mistwalk", 0x0119));
  list.add(fixture::spellEntry("Stonefist", 0x0008, 0x0408));
  list.add(fixture::spellEntry("Kindled Ward", 0x0013, 0x0216, 0xFF1C));
  list.add(fixture::spellEntry("Far Sight", 0xFF27));
  return list;
}

void writeGame(const std::filesystem::path& root) {
  fixture::GameDirectory game(root);
  game.writeSaveTree(0, saveTree());
  game.writeSaveVars(0, saveVars());
  game.writeSpells(spells());
}

}  // namespace demo
