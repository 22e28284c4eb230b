// Writes a large synthetic game directory for the benchmarks in bench/run.sh:
//
//   <dir>/SAVE0/SAVETREE.DAT  a chunk file of about the size asked for, or with the number of
//                             chunks asked for: the player's containers and records, guild
//                             memberships, bank accounts, a control panel, Qbn images, and then
//                             the world: containers, corpses and foes full of items, potions and
//                             spells, with locations, creatures, NPCs and visited places between
//   <dir>/SAVE0/SAVEVARS.DAT  6096 bytes of other state and 320 faction records
//   <dir>/ARENA2/SPELLS.STD   64 spell entries
//
// usage: bench_gen <dir> --mib <N> | --worn <N> | --chunks <N> | --tiny-guilds <N> | --tiny-qbn <N>
//
// --worn makes a slot of N MiB like --mib in which every item needs repair: its uses are below
// its maximum (weapons, armour and the rest alike), and it is the player's or in a chest, so
// that "-r" writes every item record back.
//
// The last two make the slots that try to make skry keep more than the file holds: a player
// record, then N MiB of chunks whose records are one byte each, all guild memberships (type
// 10) or all Qbn images (type 14), five bytes a chunk.
//
// Prints one line: "chunks <n> bytes <file size> kept <bytes of the records skry keeps>". The
// content is the same for the same arguments (a fixed seed).

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "support/SlotBuilder.h"

namespace {

using fixture::Bytes;
using fixture::Record;

/// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // The state moves by a fixed step and only the returned value is mixed, so the output depends on
  // the seed and on how many draws came before. Adding, removing or moving one draw changes all
  // content drawn after it from the same generator.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// A number from 0 to bound - 1.
  std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(next() % bound); }
  // percent(20) is true for the draws 0 to 19 of 0 to 99; a chance of 0 never holds and one of 100
  // always does. Even then it uses up a draw.
  bool percent(std::uint32_t chance) { return below(100) < chance; }
  // The array is taken by reference so that its length N is deduced; a table can grow without a
  // count to update here.
  template <class T, std::size_t N>
  const T& pick(const T (&table)[N]) {
    return table[below(N)];
  }

 private:
  std::uint64_t state_;
};

// item() stores the position in this table as the index of the record, so the order matters, and
// its draw below(18) has to match the length.
constexpr const char* kWeapons[] = {"Dagger",  "Tanto",     "Shortsword", "Wakazashi", "Broadsword",
                                    "Saber",   "Longsword", "Katana",     "Claymore",  "Dai-Katana",
                                    "Staff",   "Mace",      "Flail",      "Warhammer", "Battle Axe",
                                    "War Axe", "Short Bow", "Long Bow"};
// As with the weapons, the position is written into the record, and item() draws it with
// below(11).
constexpr const char* kArmour[] = {"Cuirass",        "Gauntlets",   "Greaves",     "Left Pauldron",
                                   "Right Pauldron", "Helm",        "Boots",       "Buckler",
                                   "Round Shield",   "Kite Shield", "Tower Shield"};
// The name is picked apart from the group and index that item() writes, so the order here carries
// no meaning.
constexpr const char* kThings[] = {
    "Ruby",         "Emerald",         "Diamond",    "Gold ring",    "Silver necklace",
    "Torc",         "Bracelet",        "Mark",       "Amulet",       "Holy water",
    "Parchment",    "Book of Lore",    "Arrow",      "Wolf's heart", "Giant blood",
    "Elixir vitae", "Nectar",          "Ichor",      "Oil of Amber", "Green leaves",
    "Red flowers",  "Black robe",      "Plain robe", "Straps",       "Casual pants",
    "Formal cloak", "Reversible tunic"};
// Used twice: spell() picks from it at random for records of the save tree, and spells() walks it
// in order for SPELLS.STD.
constexpr const char* kSpells[] = {"Fireball",
                                   "Ice Storm",
                                   "Heal",
                                   "Levitate",
                                   "Water Breathing",
                                   "Light",
                                   "Invisibility",
                                   "Recall",
                                   "Shield",
                                   "Resist Fire",
                                   "Wizard Lock",
                                   "Open",
                                   "Balyna's Balm",
                                   "Shalidor's Mirror",
                                   "Lightning"};
constexpr const char* kPotionNames[] = {"Unknown Powers", "Healing",      "Orc Strength",
                                        "Free Action",    "Waterwalking", "Cure Poison",
                                        "Invisibility",   "Resist Fire",  "Stamina"};
// Shared by potion() and spells(). The 64 spell entries go round these 14 values, so each effect a
// potion draws from here also occurs in SPELLS.STD.
constexpr std::uint16_t kEffects[] = {0x0027, 0x0127, 0x0227, 0x001A, 0x001C, 0x0104, 0x0216,
                                      0x0408, 0x0008, 0x0108, 0x0010, 0x0011, 0x0012, 0x0013};
constexpr const char* kPlaces[] = {"Daggerfall",       "Wayrest",         "Sentinel", "Shedungent",
                                   "Privateer's Hold", "Castle Llugwych", "Orsinium", "Lainlyn",
                                   "Anticlere",        "Mournoth"};
constexpr const char* kClasses[] = {"Archer",     "Barbarian",  "Monk",  "Nightblade",
                                    "Spellsword", "Battlemage", "Bard",  "Burglar",
                                    "Rogue",      "Acrobat",    "Thief", "Assassin"};

// Parent of the player's containers, guild memberships, bank accounts and control panel; those
// records belong to the player only through this ID.
constexpr std::uint32_t kPlayerId = 0x00012700;
// The first of seven consecutive IDs, 0x00012714 to 0x0001271A, one for each category in
// saveTree().
constexpr std::uint32_t kFirstPlayerContainer = 0x00012714;
// No record written here has this ID; it appears only as the parent of four items.
constexpr std::uint32_t kQuestMasterParent = 700;
// Parent of the world containers and scenery. newId() starts one above it, so no generated record
// takes this ID.
constexpr std::uint32_t kFirstWorldId = 0x00700000;

// Faction ids of the player's guild memberships (guild types 0, 11, 10 and 9: a temple, the
// Fighters guild, the Mages guild and a knightly order; none of them Dark Brotherhood).
struct Membership {
  // The key that ties both files together: guild() writes it into the membership record, and
  // saveVars() looks for the faction with the same ID.
  std::uint16_t factionId;
  // Goes only into the faction record, not into the membership record of the save tree.
  std::int8_t guildType;
  const char* name;
};
// The IDs have to stay within the 1 to 400 that saveVars() loops over, or a membership would point
// at a faction that is not written.
constexpr Membership kMemberships[] = {
    {82, 0, "The Temple of Stendarr"},
    {91, 11, "The Fighters Guild"},
    {40, 10, "The Mages Guild"},
    {368, 9, "The Order of the Hour"},
};

class SaveTreeWriter {
 public:
  SaveTreeWriter(std::uint64_t seed, bool worn) : random_(seed), worn_(worn) {
    Bytes first(256);
    for (auto& byte : first) byte = static_cast<std::uint8_t>(random_.next());
    tree_.firstEntry(first);
    bytes_ = fixture::kSaveTreeHeaderBytes + 4 + first.size();
  }

  std::uint64_t bytes() const { return bytes_; }
  std::uint32_t chunks() const { return chunks_; }
  std::uint64_t kept() const { return kept_; }
  // What is added directly through this reference is missing from bytes() and chunks(); the caller
  // has to account for it, as saveTree() does for the closing entries.
  fixture::SaveTree& tree() { return tree_; }

  /// A record with the common header: type, chunk ID, quest number and parent ID, and random
  /// bytes elsewhere in the header.
  Record record(std::uint8_t type, std::size_t size, std::uint32_t id, std::uint32_t parent,
                std::int8_t quest = 0) {
    Record bytes(type, size);
    // Starts at 1 to leave byte 0 as the constructor set it, and stops at the size for records
    // shorter than the header.
    for (std::size_t i = 1; i < 31 && i < size; ++i) bytes.set8(i, random_.below(256));
    // Set after the random fill, which would otherwise overwrite these fields.
    bytes.chunkId(id).questNumber(quest).parentId(parent);
    return bytes;
  }

  void entry(const Record& bytes) {
    tree_.add(bytes);
    // Each entry is its record behind a 4-byte length: a 90-byte control panel adds 94 to the file
    // size.
    bytes_ += 4 + bytes.size();
    ++chunks_;
  }

  // For records that skry keeps whole. Only the record counts as kept, without its 4-byte length.
  void keptEntry(const Record& bytes) {
    kept_ += bytes.size();
    entry(bytes);
  }

  // IDs rise from 0x00700001, clear of the fixed player IDs and of the inventory IDs from
  // 0x00600001.
  std::uint32_t newId() { return nextId_++; }

  void player(const std::vector<std::uint32_t>& equipped) {
    // The parent is the ID of the type 4 record that saveTree() writes just before.
    Record bytes = record(3, 1080, kPlayerId, 0x00012600);
    bytes.setText(71, "Bench Marker");
    for (int i = 0; i < 8; ++i) {
      const std::uint16_t value = static_cast<std::uint16_t>(40 + random_.below(50));
      bytes.set16(103 + 2 * i, value);
      // The second block of eight values lies 16 bytes after the first and is always 5 higher: 40
      // to 89 becomes 45 to 94.
      bytes.set16(119 + 2 * i, static_cast<std::uint16_t>(value + 5));
    }
    bytes.set8(135, 1);
    bytes.set8(138, 3);
    bytes.set16(159, 210);
    bytes.set16(163, 25);
    bytes.set16(195, 180);
    bytes.set16(197, 210);
    bytes.set8(200, 17);
    bytes.set8(201, 2);
    bytes.set32(204, 123456);
    bytes.set16(212, 95);
    bytes.set16(214, 140);
    for (int i = 0; i < 5; ++i) bytes.set16(216 + 2 * i, static_cast<std::uint16_t>(i * 7));
    // Six bytes a skill, of which four are set here. 228 + 6 * 35 = 438, so the table ends exactly
    // where the equipped IDs begin.
    for (int skill = 0; skill < 35; ++skill) {
      bytes.set16(228 + 6 * skill, static_cast<std::uint16_t>(10 + random_.below(80)));
      bytes.set16(230 + 6 * skill, static_cast<std::uint16_t>(random_.below(400)));
    }
    // At most 27 IDs are written, up to offset 545; a longer list is cut and a shorter one leaves
    // the remaining slots untouched.
    for (std::size_t i = 0; i < 27 && i < equipped.size(); ++i) {
      bytes.set32(438 + 4 * i, equipped[i]);
    }
    bytes.set8(569, 3);
    bytes.set8(631, 0x05);
    bytes.set8(633, 0x10);
    bytes.set16(635, 0x0402);
    bytes.set16(642, 0x0003);
    bytes.set8(644, 0x21);
    // Twelve bytes from 647 to 658, filling the space right up to the text at 659.
    bytes.setBytes(647, {20, 1, 17, 22, 14, 26, 7, 8, 29, 30, 31, 33});
    bytes.setText(659, "Spellsword");
    keptEntry(bytes);
  }

  void container(std::uint8_t type, std::uint32_t id, std::uint32_t parent) {
    const bool withText = type == 44;  // corpses carry a name at 659 like creatures
    // The text at 659 needs the long record; the other types get 52 to 111 bytes.
    Record bytes = record(type, withText ? 700 : 52 + random_.below(60), id, parent);
    if (withText) bytes.setText(659, random_.pick(kClasses));
    if (type == 40) {
      // Three 32-bit values at 7, 11 and 15, inside the header that record() filled at random, so
      // they have to be set after it. Type 41 in scenery() gets the same.
      for (int i = 0; i < 3; ++i) bytes.set32(7 + 4 * i, random_.below(200000));
    }
    entry(bytes);
  }

  void item(std::uint32_t id, std::uint32_t parent) {
    const std::uint32_t kind = random_.below(100);
    const std::int8_t quest =
        random_.percent(2) ? static_cast<std::int8_t>(1 + random_.below(5)) : 0;
    Record bytes = record(2, 178, id, parent, quest);
    std::uint16_t group = 0;
    std::int16_t index = 0;
    std::string name;
    if (kind < 35) {
      group = 3;
      index = static_cast<std::int16_t>(random_.below(18));
      name = kWeapons[index];
    } else if (kind < 65) {
      group = 2;
      index = static_cast<std::int16_t>(random_.below(11));
      name = kArmour[index];
    } else {
      group = static_cast<std::uint16_t>(random_.below(2) ? 0 : 5 + random_.below(20));
      index = static_cast<std::int16_t>(random_.below(30));
      name = random_.pick(kThings);
    }
    bytes.setText(71, name);
    if (quest != 0) bytes.setText(71 + name.size() + 1, "S0000977");
    bytes.set16(103, group);
    bytes.set16(105, static_cast<std::uint16_t>(index));
    bytes.set16(107, static_cast<std::uint16_t>(random_.percent(20) ? 0 : random_.below(6000)));
    bytes.set8(111, random_.percent(2) ? 1 : 0);
    if (group == 2 || group == 3 || worn_) {
      const std::uint16_t max = static_cast<std::uint16_t>(200 + random_.below(2000));
      const bool whole = random_.percent(40) && !worn_;
      const std::uint16_t uses = whole ? max : static_cast<std::uint16_t>(random_.below(max));
      bytes.set16(115, uses);
      bytes.set16(117, max);
    }
    if (group == 2 || group == 3) {
      if (random_.percent(50)) {
        bytes.set8(125, static_cast<std::uint8_t>(random_.below(10)));
      } else {
        bytes.set8(126, static_cast<std::uint8_t>(random_.below(3)));
      }
    }
    bytes.set16(134, random_.percent(3) ? 1 : 0);
    bytes.set16(138, random_.percent(12) ? static_cast<std::uint16_t>(random_.below(40)) : 0xFFFF);
    entry(bytes);
  }

  void potion(std::uint32_t id, std::uint32_t parent) {
    Record bytes = record(31, 170, id, parent);
    bytes.set16(79, static_cast<std::uint16_t>(random_.below(400)));
    // About one potion in ten gets 0x0BAD, a value that is not in kEffects and that spells() does
    // not write either.
    bytes.set16(91, random_.percent(10) ? 0x0BAD : random_.pick(kEffects));
    // The second and third effects are drawn independently, so the third can be present while the
    // second is 0xFFFF.
    bytes.set16(93, random_.percent(30) ? random_.pick(kEffects) : 0xFFFF);
    bytes.set16(95, random_.percent(10) ? random_.pick(kEffects) : 0xFFFF);
    bytes.setText(138, random_.pick(kPotionNames));
    entry(bytes);
  }

  void spell(std::uint32_t id, std::uint32_t parent) {
    Record bytes = record(9, 150, id, parent);
    bytes.setText(118, random_.pick(kSpells));
    entry(bytes);
  }

  /// One item-like record in the container: mostly items, then potions, a few spells.
  void content(std::uint32_t parent) {
    // 74 items, 18 potions and 8 spells in 100. Whichever is chosen, one new ID is used.
    const std::uint32_t kind = random_.below(100);
    const std::uint32_t id = newId();
    if (kind < 74) {
      item(id, parent);
    } else if (kind < 92) {
      potion(id, parent);
    } else {
      spell(id, parent);
    }
  }

  void guild(const Membership& membership) {
    Record bytes = record(10, 80, newId(), kPlayerId);
    bytes.set16(71, static_cast<std::uint16_t>(random_.below(10)));
    bytes.set16(74, membership.factionId);
    keptEntry(bytes);
  }

  // The quest number goes to offset 71 only; the one in the common header stays 0.
  void qbnImage(std::int8_t quest) {
    Record bytes = record(14, 1200 + random_.below(3000), newId(), 0x00012800);
    bytes.set8(71, static_cast<std::uint8_t>(quest));
    bytes.setText(77, "S0000977");
    // Random content starts at 87, past the text at 77, so the fields set above survive.
    for (std::size_t i = 87; i < bytes.size(); ++i) bytes.set8(i, random_.below(256));
    keptEntry(bytes);
  }

  void bankAccounts() {
    Record bytes = record(25, 900, newId(), kPlayerId);
    for (int region = 0; region < 62; ++region) {
      // About six of the 62 regions get an account.
      if (random_.percent(10)) {
        fixture::bankAccount(
            bytes, region, static_cast<std::int32_t>(random_.below(100000)),
            random_.percent(30) ? static_cast<std::int32_t>(random_.below(5000)) : 0);
      }
    }
    kept_ += 881;  // the collector keeps a copy of its own
    // Not keptEntry(), which would count all 900 bytes as kept on top of the 881.
    entry(bytes);
  }

  void controlPanel() {
    Record bytes = record(23, 90, newId(), kPlayerId);
    bytes.set8(71, 0x30);
    keptEntry(bytes);
  }

  /// A world record that holds nothing: a location, creature, NPC, visited place or another
  /// record of a type the tool only names.
  void scenery() {
    // The shares are 25, 20, 25, 10 and 20 in 100. No other record names one of these as its
    // parent.
    const std::uint32_t kind = random_.below(100);
    if (kind < 25) {
      Record bytes = record(0x20, 200 + random_.below(1800), newId(), kFirstWorldId);
      bytes.setText(71, random_.pick(kPlaces));
      entry(bytes);
    } else if (kind < 45) {
      // The bound 4 in the next line has to follow the length of this list, as the 9 further down
      // does for its own.
      const std::uint8_t types[] = {34, 45, 46, 18};
      Record bytes = record(types[random_.below(4)], 700, newId(), kFirstWorldId);
      bytes.setText(659, random_.pick(kClasses));
      entry(bytes);
    } else if (kind < 70) {
      Record bytes = record(64, 100, newId(), kFirstWorldId);
      bytes.set16(75, static_cast<std::uint16_t>(random_.below(0x10000)));
      bytes.set16(93, static_cast<std::uint16_t>(random_.below(5000)));
      bytes.set16(95, static_cast<std::uint16_t>(random_.below(0x10000)));
      entry(bytes);
    } else if (kind < 80) {
      Record bytes = record(41, 120, newId(), kFirstWorldId);
      for (int i = 0; i < 3; ++i) bytes.set32(7 + 4 * i, random_.below(200000));
      bytes.set16(89, static_cast<std::uint16_t>(random_.below(300)));
      bytes.set16(95, static_cast<std::uint16_t>(random_.below(0x10000)));
      bytes.setText(97, random_.pick(kPlaces));
      entry(bytes);
    } else {
      const std::uint8_t types[] = {0x06, 0x07, 0x08, 0x0C, 0x24, 0x27, 0x2A, 0x33, 0x3A};
      entry(record(types[random_.below(9)], 43 + random_.below(300), newId(), kFirstWorldId));
    }
  }

  /// A world container of some kind with its contents, or a piece of scenery.
  void worldBlock() {
    const std::uint32_t kind = random_.below(100);
    if (kind < 70) {
      const std::uint8_t types[] = {52, 52, 44, 22, 40};
      const std::uint32_t id = newId();
      // "-r" repairs the player's items and those of the wagon, which any chest (type 52) in
      // the world is taken for: a worn slot keeps its world items in chests.
      const std::uint8_t type = types[random_.below(5)];
      container(worn_ ? 52 : type, id, kFirstWorldId);
      const std::uint32_t count = 4 + random_.below(14);
      for (std::uint32_t i = 0; i < count; ++i) content(id);
    } else if (kind < 99) {
      scenery();
    } else {
      qbnImage(static_cast<std::int8_t>(1 + random_.below(5)));
    }
  }

  Random& random() { return random_; }

 private:
  Random random_;
  bool worn_;
  fixture::SaveTree tree_;
  std::uint64_t bytes_ = 0;
  std::uint32_t chunks_ = 0;
  std::uint64_t kept_ = 0;
  std::uint32_t nextId_ = kFirstWorldId + 1;
};

fixture::SaveTree saveTree(std::uint64_t targetBytes, std::uint32_t targetChunks, bool worn) {
  SaveTreeWriter writer(0x5EED5A7E, worn);
  // Player parent, player, and the player's seven containers with their contents. The
  // equipped table points at the first weapons and armour of the inventory.
  writer.entry(writer.record(4, 80, 0x00012600, 0));
  std::vector<std::uint32_t> equipped;
  const std::uint32_t firstInventoryItem = 0x00600001;
  for (std::uint32_t i = 0; i < 12; ++i) equipped.push_back(firstInventoryItem + 2 * i);
  writer.player(equipped);
  std::uint32_t inventoryId = firstInventoryItem;
  for (std::uint32_t category = 0; category < 7; ++category) {
    const std::uint32_t id = kFirstPlayerContainer + category;
    writer.container(52, id, kPlayerId);
    const std::uint32_t count = category == 0 ? 60 : 8;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (category == 0 && i < 30) {
        writer.item(inventoryId++, id);
      } else {
        writer.content(id);
      }
    }
  }
  // Active spells, quest master items.
  for (int i = 0; i < 3; ++i) writer.spell(writer.newId(), kFirstPlayerContainer);
  for (int i = 0; i < 4; ++i) writer.item(writer.newId(), kQuestMasterParent);
  for (const Membership& membership : kMemberships) writer.guild(membership);
  writer.bankAccounts();
  writer.controlPanel();
  for (std::int8_t quest = 1; quest <= 5; ++quest) writer.qbnImage(quest);
  while (writer.bytes() < targetBytes && writer.chunks() < targetChunks) writer.worldBlock();
  // The end: two zero-length entries.
  writer.tree().separator().separator();
  std::cout << "chunks " << writer.chunks() << " bytes " << writer.bytes() + 8 << " kept "
            << writer.kept() << '\n';
  return writer.tree();
}

fixture::SaveTree tinyRecords(std::uint64_t targetBytes, std::uint8_t type) {
  fixture::SaveTree tree;
  tree.add(fixture::playerRecord("Tiny Records", "Spellsword"));
  // Whole chunks only: 1 MiB gives 209715 chunks, or 1048575 bytes. The player record comes on top
  // of that.
  const std::uint64_t count = targetBytes / 5;
  Bytes chunks;
  chunks.reserve(count * 5);
  // A little-endian length of 1, then the single byte of the record, its type.
  for (std::uint64_t i = 0; i < count; ++i) chunks.insert(chunks.end(), {1, 0, 0, 0, type});
  // The chunks go in as one prepared block instead of through an add() for each.
  tree.raw(chunks);
  const std::uint64_t bytes = tree.endOffset();
  std::cout << "chunks " << count + 1 << " bytes " << bytes << " kept " << bytes << '\n';
  return tree;
}

fixture::SaveVars saveVars() {
  // A generator of its own, so SAVEVARS.DAT does not depend on the size or kind of save tree asked
  // for.
  Random random(0xFAC7105);
  Bytes other(fixture::kSaveVarsOtherStateBytes);
  for (auto& byte : other) byte = static_cast<std::uint8_t>(random.next());
  fixture::SaveVars vars;
  vars.otherState(other);
  for (std::int16_t id = 1; id <= 400; ++id) {
    std::string name = "Faction " + std::to_string(id);
    // Drawn even for factions whose type is replaced below, so changing those special cases does
    // not shift the types of later factions.
    std::int8_t guildType = static_cast<std::int8_t>(random.below(9) + 1);
    if (id >= 2 && id <= 16) {
      name = "Daedra Prince " + std::to_string(id);
      guildType = 5;
    }
    // Comes last, so that a membership's name and type win over the drawn ones.
    for (const Membership& membership : kMemberships) {
      if (membership.factionId == id) {
        name = membership.name;
        guildType = membership.guildType;
      }
    }
    // Every faction gets 1 in the 16-bit membership field at offset 29, not just the four of
    // kMemberships.
    vars.add(fixture::factionRecord(id, name, guildType).set8(0, 2).set16(29, 1));
  }
  return vars;
}

fixture::SpellList spells() {
  fixture::SpellList list;
  constexpr std::size_t kEffectCount = sizeof kEffects / sizeof kEffects[0];
  constexpr std::size_t kSpellCount = sizeof kSpells / sizeof kSpells[0];
  for (std::size_t i = 0; i < 64; ++i) {
    const std::uint16_t effect = kEffects[i % kEffectCount];
    // Every third entry has a second effect with the same low byte and 0xFF as its high byte:
    // entry 0 has 0x0027 and 0xFF27. The others get 0xFFFF.
    const std::uint16_t second = i % 3 == 0 ? static_cast<std::uint16_t>(effect | 0xFF00) : 0xFFFF;
    // The number keeps names unique as the table repeats: entry 16 is "Ice Storm 16" with effect
    // 0x0227.
    list.add(fixture::spellEntry(std::string(kSpells[i % kSpellCount]) + ' ' + std::to_string(i),
                                 effect, second));
  }
  return list;
}

int usage() {
  std::cerr << "usage: bench_gen <dir> --mib <N> | --worn <N> | --chunks <N> | --tiny-guilds <N> | "
               "--tiny-qbn <N>\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return usage();
  const std::string how = argv[2];
  const double amount = std::strtod(argv[3], nullptr);
  if (amount <= 0) return usage();
  std::uint64_t targetBytes = UINT64_MAX;
  std::uint32_t targetChunks = UINT32_MAX;
  std::uint8_t tinyType = 0;
  const bool worn = how == "--worn";
  if (how == "--tiny-guilds" || how == "--tiny-qbn") {
    targetBytes = static_cast<std::uint64_t>(amount * 1024 * 1024);
    tinyType = how == "--tiny-guilds" ? 10 : 14;
  } else if (how == "--mib" || worn) {
    targetBytes = static_cast<std::uint64_t>(amount * 1024 * 1024);
  } else if (how == "--chunks") {
    targetChunks = static_cast<std::uint32_t>(amount);
  } else {
    return usage();
  }
  try {
    fixture::GameDirectory game(argv[1]);
    game.writeSaveTree(0, tinyType != 0 ? tinyRecords(targetBytes, tinyType)
                                        : saveTree(targetBytes, targetChunks, worn))
        .writeSaveVars(0, saveVars())
        .writeSpells(spells());
  } catch (const std::exception& error) {
    std::cerr << "bench_gen: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
