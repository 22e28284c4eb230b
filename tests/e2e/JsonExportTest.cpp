// "--json SLOT": the document validates against doc/skry.schema.json, and its values are those
// that the character sheet and the item listing print for the same slot.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DemoGame.h"
#include "platform/ErrorReport.h"
#include "support/PlatformText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"
#include "text/Cp437.h"

using namespace text;

namespace {

using namespace fixture;

// The skill labels of the sheet, by skill number.
const char* const kSkillLabels[] = {
    "Medical",      "Etiquette",  "Street",      "Jump",       "Orc",         "Harpy",
    "Giant",        "Dragon",     "Nymph",       "Daedric",    "Spriggan",    "Centaur",
    "Impish",       "LockPick",   "Merchant",    "Pickpocket", "Stealth",     "Swim",
    "Climb",        "BackStab",   "Dodging",     "Running",    "Destruction", "Restoration",
    "Illusion",     "Alteration", "Thaumaturgy", "Mysticism",  "Short Blade", "Long Blade",
    "Hand-to-hand", "Axe",        "Blunt",       "Archery",    "Critical Hit"};

// Counts every byte except UTF-8 continuation bytes, whose top two bits are 10. For "é", the bytes
// C3 A9: C3 & C0 is C0 and counts, A9 & C0 is 80 and does not, so the result is 1.
std::size_t codePoints(const std::string& utf8) {
  std::size_t count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// Pads by code points, not bytes, so a name with accented letters lines up as the sheet prints it.
// Text already as wide as the column comes back whole, never shortened; that test also keeps the
// unsigned width - length from wrapping.
std::string right(const std::string& text, std::size_t width) {
  const std::size_t length = codePoints(text);
  return length >= width ? text : std::string(width - length, ' ') + text;
}

// Lower-case digits, padded with zeros to at least four: 0x1F gives "001f".
std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", value);
  return text;
}

// The listing line of one item of the document, composed by the listing's rules.
std::string listingLine(const rapidjson::Value& item) {
  std::string line = "Item " + right(std::to_string(item["chunk"].GetUint()), 3);
  std::string markers;
  if (item["enchanted"].GetBool()) markers += '+';
  if (item["quest"].GetBool()) markers += '-';
  if (item["equipped"].GetBool()) markers += '*';
  if (item["marked"].GetBool()) markers += '!';
  // The markers are packed to the left in the fixed order + - * ! and then filled to four columns:
  // an enchanted, equipped item gives "+*  ", with no gap left for the quest marker.
  markers.resize(4, ' ');
  line += markers + right(item["description"].GetString(), 32);
  if (std::string(item["kind"].GetString()) == "potion") {
    // Only the first effect is spelled out; each further one adds an asterisk, so three effects
    // end in "**)". The array must not be empty: effects[0] and Size() - 1 both rely on it.
    const auto& effects = item["effects"].GetArray();
    const rapidjson::Value& first = effects[0];
    line += " (";
    line += first["name"].IsNull() ? "1: 0x" + hex4(first["code"].GetUint())
                                   : std::string(first["name"].GetString());
    line += std::string(effects.Size() - 1, '*') + ")";
  }
  if (!item["questFile"].IsNull()) line += std::string(" [") + item["questFile"].GetString() + "]";
  if (item["uses"].IsNull()) {
    line += " (--)";
  } else {
    line += " (" + std::to_string(item["uses"].GetUint()) + "/" +
            std::to_string(item["maxUses"].GetUint()) + ")";
  }
  // A value of 0 is not printed at all, unlike missing uses, which print as "(--)".
  if (item["value"].GetUint() != 0) line += " [" + std::to_string(item["value"].GetUint()) + "]";
  return line;
}

// An empty start matches every line, which is how checkAgreement splits the whole sheet into
// lines.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& start) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, start.size(), start) == 0) lines.push_back(line);
  }
  return lines;
}

// The value after the first "label " of the text from from on whose label starts a line or
// follows a space: the characters up to the next space or line end.
std::string valueAfter(const std::string& text, const std::string& label, std::size_t from) {
  const std::string labelled = label + " ";
  for (std::size_t at = text.find(labelled, from); at != std::string::npos;
       at = text.find(labelled, at + 1)) {
    // A match inside a longer word is passed over, and the search resumes one character further
    // on.
    if (at > 0 && text[at - 1] != ' ' && text[at - 1] != '\n') continue;
    const std::size_t start = at + labelled.size();
    // If no space or line end follows, find_first_of gives npos, and the count is still large
    // enough for substr to take the rest of the text.
    return text.substr(start, text.find_first_of(" \n", start) - start);
  }
  // The placeholder can equal no printed number, so a missing label fails the caller's comparison
  // and names itself in the message.
  return "<no " + label + ">";
}

class JsonExportTest : public ::testing::Test {
 protected:
  JsonExportTest() : game(temp.path() / "game") {}

  SkryResult run(const std::vector<std::string>& arguments) {
    return runSkry(arguments, game.skry(), temp.path());
  }

  // Runs --json, the sheet and -I on slot and checks that they agree; keeps the document for
  // the schema check.
  void checkAgreement(int slot) {
    const std::string number = std::to_string(slot);
    const SkryResult json = run({"--json", number});
    // A failed ASSERT leaves only checkAgreement, not the test that called it: the remaining slots
    // and the schema check still run.
    ASSERT_EQ(0, json.status) << json.err;
    // With --json this line goes to the error stream, as standard output holds the document alone.
    // Only the start of the stream is compared, so further messages may follow it.
    const std::string slotLine =
        "-- Using slot " + number + " `" + shownSaveTreePath(game, slot) + "' for input.\n";
    EXPECT_EQ(slotLine, json.err.substr(0, slotLine.size()));
    // Numbered by the documents kept so far, not by slot: if slot 2 ends with a bad status and
    // keeps none, slot 3's document becomes "slot2".
    const std::filesystem::path file = temp.path() / ("slot" + std::to_string(documents.size()));
    writeFile(file, Bytes(json.out.begin(), json.out.end()));
    // Kept before parsing and comparing, so a document that fails below still reaches the schema
    // check.
    documents.push_back(file.string());

    rapidjson::Document document;
    document.Parse(json.out.c_str());
    ASSERT_FALSE(document.HasParseError()) << json.out;
    const SkryResult sheet = run({number});
    const SkryResult listing = run({"-I", number});
    ASSERT_EQ(0, sheet.status);
    ASSERT_EQ(0, listing.status);
    // The texts the two print are code page 437; the document's are UTF-8.
    const std::string sheetText = cp437ToUtf8(sheet.out);
    const std::string listingText = cp437ToUtf8(listing.out);

    std::vector<std::string> expectedLines;
    for (const rapidjson::Value& item : document["items"].GetArray()) {
      // -I leaves out unlisted items and quest master items.
      if (item["unlisted"].GetBool() || item["parentId"].GetUint() == 700) continue;
      expectedLines.push_back(listingLine(item));
    }
    // Whole vectors are compared, so a missing, extra or reordered line fails as well as a
    // differing one.
    EXPECT_EQ(expectedLines, linesStartingWith(listingText, "Item "));

    const rapidjson::Value& player = document["player"];
    // Without a player record the document must have a null character and the sheet no skill
    // heading. The rest of the checks read members of both objects, hence the return.
    if (player.IsNull()) {
      EXPECT_TRUE(document["character"].IsNull());
      EXPECT_EQ(std::string::npos, sheetText.find("Player skill levels"));
      return;
    }
    const rapidjson::Value& character = document["character"];
    // The title line: the name right-aligned in 24, ", the ", the race words and the class.
    // The title line follows the player record's line and an empty line.
    const std::vector<std::string> lines = linesStartingWith(sheetText, "");
    std::size_t at = 0;
    while (at < lines.size() && lines[at].compare(0, 28, "-- SaveTree player record is") != 0) ++at;
    // Also catches a title that was not found: at then equals lines.size(), and at + 2 is past the
    // end.
    ASSERT_LT(at + 2, lines.size());
    const std::string& title = lines[at + 2];
    const std::string name = character["name"].GetString();
    EXPECT_EQ(right(name, 24) + ", the " + character["race"].GetString() + " " +
                  character["class"].GetString(),
              title);
    EXPECT_EQ(name, player["name"].GetString());
    EXPECT_EQ(valueAfter(sheetText, "Gold", 0), std::to_string(player["gold"].GetInt()));
    EXPECT_EQ(valueAfter(sheetText, "Level", 0), std::to_string(player["level"].GetUint()));
    EXPECT_EQ(player["level"].GetUint(), character["level"].GetUint());
    EXPECT_EQ(valueAfter(sheetText, "Nobility", 0), std::to_string(player["nobility"].GetInt()));

    // Skill labels are looked up from this heading on, so the same word earlier in the sheet, in a
    // name for instance, is not taken for a skill.
    const std::size_t skills = sheetText.find("Player skill levels");
    ASSERT_NE(std::string::npos, skills);
    const auto& entries = character["skills"].GetArray();
    // Must hold before the loop, which indexes both entries and kSkillLabels up to 34.
    ASSERT_EQ(35u, entries.Size());
    for (unsigned skill = 0; skill < 35; ++skill) {
      SCOPED_TRACE(kSkillLabels[skill]);
      const rapidjson::Value& entry = entries[skill];
      EXPECT_EQ(kSkillLabels[skill], std::string(entry["name"].GetString()));
      // The sheet prints both numbers as one word, such as "45/3", which valueAfter returns whole
      // because it stops only at a space or line end.
      EXPECT_EQ(valueAfter(sheetText, kSkillLabels[skill], skills),
                std::to_string(entry["level"].GetUint()) + "/" +
                    std::to_string(entry["second"].GetUint()));
    }

    const rapidjson::Value& inUse = character["daggerInUse"];
    const rapidjson::Value& calculated = character["calculatedDagger"];
    // The sheet mentions the delta only when it is not zero; a negative one brings its own sign,
    // as in ", delta=-3". The closing ")\n" in the expected text makes an unwanted delta fail too.
    const std::int64_t delta = calculated["delta"].GetInt64();
    EXPECT_NE(std::string::npos, sheetText.find(std::string("   Difficulty dagger in use:     ") +
                                                inUse["figure"].GetString() + " (" +
                                                std::to_string(inUse["value"].GetInt()) + ")\n"));
    EXPECT_NE(std::string::npos,
              sheetText.find(std::string("   Calculated difficulty dagger: ") +
                             calculated["figure"].GetString() + " (" +
                             std::to_string(calculated["value"].GetInt()) +
                             (delta != 0 ? ", delta=" + std::to_string(delta) : "") + ")\n"));
    const rapidjson::Value& next = character["nextLevel"];
    EXPECT_NE(std::string::npos,
              sheetText.find(
                  next.IsNull() ? std::string("   No more levels possible.\n")
                                : "   Next level (" + std::to_string(next["level"].GetInt()) +
                                      ") after " + std::to_string(next["skillIncreases"].GetInt()) +
                                      " skill increases.\n"));
  }

  // Every document kept so far is valid against the schema. The validator is Debian's
  // python3-jsonschema, on the build machine: a Windows run checks the agreement alone.
  void validateDocuments() {
#ifndef _WIN32
    // All documents go to the validator in one command, each path in single quotes so that the
    // shell keeps spaces in it.
    std::string command = std::string("/usr/bin/python3 ") + SKRY_VALIDATOR + " " + SKRY_SCHEMA;
    for (const std::string& path : documents) command += " '" + path + "'";
    EXPECT_EQ(0, std::system(command.c_str()));
#endif
  }

  // Must stay declared before game: members are initialized in declaration order, and game's
  // directory lies under temp.path().
  TempDir temp;
  GameDirectory game;
  std::vector<std::string> documents;
};

TEST_F(JsonExportTest, DemoAgreesWithTheSheetAndTheListing) {
  demo::writeGame(game.root());
  checkAgreement(0);
  validateDocuments();
}

// Random slots from the slot builder: players with random fields, items, potions and spells in
// random containers, memberships, quests and bank accounts; some records cut short, and some
// slots without a player record.
Record randomName(Record record, std::size_t offset, std::mt19937& random) {
  std::string name;
  // Lengths run from 0 to 19, so empty names are tried as well.
  const std::size_t length = random() % 20;
  // About one byte in four is from 0x80 to 0xFE, the others from 0x20 to 0x7E. A zero byte never
  // occurs, so a name cannot end early.
  for (std::size_t i = 0; i < length; ++i) {
    // Printable ASCII and the code page's upper half; never a control character.
    const unsigned byte = random() % 4 == 0 ? 0x80 + random() % 127 : 0x20 + random() % 95;
    name += static_cast<char>(byte);
  }
  return record.setText(offset, name);
}

TEST_F(JsonExportTest, RandomSlotsAgreeWithTheSheetAndTheListing) {
  // Each run draws new slots; the trace prints the seed of a failure, to be set here to repeat it.
  // Some calls below draw several numbers in one argument list, whose order C++ leaves open, so
  // another compiler may build different slots from the same seed.
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Serves both as the parents of items and as the ids of container records, drawn separately, so
  // a parent may have no container record or several.
  const std::uint32_t containers[] = {0x00012714, 0x00012715, 0x00012716, 0x0001271B,
                                      0x00012790, 0x00701A20, 0x00013001};
  for (int slot = 0; slot <= 5; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    SaveTree tree;
    SaveVars vars;
    std::vector<std::uint32_t> itemIds;
    // Slot 5 has no player and so takes the early return in checkAgreement.
    const bool withPlayer = slot != 5;
    // The player is among the first eight records, so at most seven items come before it.
    const std::size_t playerAt = random() % 8;
    for (std::size_t n = 0; n < 40; ++n) {
      if (withPlayer && n == playerAt) {
        Record player = randomName(playerRecord("", "", 0), 71, random);
        // Random bytes fill offsets 100 to 704 except 438 to 545, the 27 four-byte item ids, which
        // are set separately below.
        for (std::size_t offset = 100; offset < 705; ++offset) {
          if (offset < 438 || offset >= 438 + 4 * 27) {
            player.set8(offset, static_cast<std::uint8_t>(random()));
          }
        }
        // Has to follow the random fill, which would overwrite these fields; it brings two of them
        // back to the range 0 to 11.
        player.set8(138, random() % 12).set8(569, random() % 12).setText(659, "Spellsword");
        // Only items added before the player are in itemIds, so the later entries stay as
        // playerRecord made them.
        for (std::size_t i = 0; i < 27 && i < itemIds.size(); ++i)
          player.set32(438 + 4 * i, itemIds[i]);
        // Comes last, since the setters above need the full record. The new size is 200 to 704
        // bytes; below 438 the item ids are lost altogether.
        if (random() % 3 == 0) player.resize(200 + random() % 505);  // cut short
        tree.add(player);
        continue;
      }
      const std::uint32_t id = 0x1000 + static_cast<std::uint32_t>(n);
      // About one record in ten gets parent 700, the quest master items that checkAgreement
      // expects to be absent from -I.
      const std::uint32_t parent =
          random() % 10 == 0 ? 700 : containers[random() % (sizeof containers / 4)];
      // Values 5 and 6 both reach default, so items are twice as likely as any other kind.
      switch (random() % 7) {
        case 0:
          tree.add(containerRecord(containers[random() % (sizeof containers / 4)]));
          break;
        case 1: {
          Record potion = randomName(
              potionRecord(id, parent, "", random() % 80, random() % 2 ? 0xFFFF : random() % 80),
              138, random);
          tree.add(potion.set16(79, random() % 500).set16(134, random() % 3 == 0));
          break;
        }
        case 2:
          tree.add(
              randomName(spellRecord(id, random() % 2 ? 0x00012714 : parent, ""), 118, random));
          break;
        case 3: {
          // Draws 0 to 5, while SAVEVARS gets only factions 0 to 4: about one membership in six
          // names a faction that is not there.
          const std::int16_t faction = static_cast<std::int16_t>(random() % 6);
          tree.add(guildRecord(id, faction, static_cast<std::int16_t>(random() % 12)));
          break;
        }
        case 4:
          tree.add(qbnImageRecord(id, static_cast<std::int8_t>(random() % 20))
                       .setText(77, "Q0" + std::to_string(random() % 900)));
          break;
        default: {
          Record item = randomName(itemRecord(id, parent, ""), 71, random);
          item.set16(103, random() % 5).set16(105, random() % 12).set16(107, random() % 3000);
          item.set8(111, random() % 8 == 0).set16(115, random() % 1000).set16(117, random() % 1200);
          item.set8(125, random() % 14).set8(126, random() % 4).set16(134, random() % 4 == 0);
          item.set16(138, random() % 2 ? -1 : random() % 50);
          if (random() % 6 == 0) {
            item.questNumber(1 + random() % 9);
            // Finds the zero byte that ends the name, so this must follow randomName. The quest
            // file name goes just behind it: a five-byte name ends at 76 and the text starts at
            // 77.
            const std::size_t end =
                71 + std::string(reinterpret_cast<const char*>(&item.bytes()[71])).size();
            // Leaves room for the longest text, "Q0899", and its end; a record without that room
            // keeps its quest number but gets no file name.
            if (end + 10 < item.size())
              item.setText(end + 1, "Q0" + std::to_string(random() % 900));
          }
          if (random() % 10 == 0) item.resize(72 + random() % 100);  // cut short
          tree.add(item);
          // Items cut short are listed too, so the player may refer to a damaged record.
          itemIds.push_back(id);
        }
      }
    }
    if (random() % 2) {
      Record accounts = bankAccountsRecord(0x2000);
      // The balances run from -5000 to 14999. The cast comes before the subtraction because
      // random() is unsigned and would wrap below zero.
      for (int i = 0; i < 4; ++i) {
        bankAccount(accounts, static_cast<int>(random() % 62),
                    static_cast<std::int32_t>(random() % 20000) - 5000, random() % 3 ? 0 : 1000);
      }
      tree.add(accounts);
    }
    for (std::int16_t faction = 0; faction < 5; ++faction) {  // faction 5 is missing
      vars.add(factionRecord(faction, "Faction " + std::to_string(faction),
                             static_cast<std::int8_t>(random() % 14) - 1));
    }
    if (slot == 3) {
      tree.entry(300, Bytes(60, 2));  // an item record that the file's end cuts off
    } else {
      tree.separator().separator();
    }
    game.writeSaveTree(slot, tree).writeSaveVars(slot, vars);
    checkAgreement(slot);
  }
  validateDocuments();
}

TEST_F(JsonExportTest, SlotsThatCannotBeReadEndAsTheSheetEnds) {
  // No SAVETREE.DAT: status 2, nothing on standard output.
  const std::string path = shownSaveTreePath(game, 1);
  SkryResult result = run({"--json", "1"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ("", result.out);
  // The error number and its text come from the platform, so the expected message holds on each
  // system.
  EXPECT_EQ("-- Using slot 1 `" + path + "' for input.\nskry(" + std::to_string(ENOENT) + ") " +
                platform::errorMessage(ENOENT) + "\nskry: cannot access " + path + ".\n",
            result.err);

  // A membership whose SAVEVARS.DAT is missing: the sheet's status 3, and no document.
  SaveTree tree;
  tree.add(playerRecord("Aldric Vane", "Mage")).add(guildRecord(0x3000, 41)).separator();
  game.writeSaveTree(2, tree);
  // The plain sheet runs on the same slot first, so the test ties the status of --json to the
  // sheet's and not just to the number 3.
  const SkryResult sheet = run({"2"});
  result = run({"--json", "2"});
  EXPECT_EQ(3, sheet.status);
  EXPECT_EQ(sheet.status, result.status);
  EXPECT_EQ("", result.out);

  // A slot number out of range: the usage text, status 1, on the error stream.
  result = run({"--json", "6"});
  // Slots run from 0 to 5, so 6 is the first number refused.
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_NE(std::string::npos, result.err.find("\nUsage: skry"));
}

}  // namespace
