// What the page asks the engine beside its command line (the browser build only): the tables
// of the edit form in the sheet's words, and the fields of a player record as --json reads
// them. Each answer is a JSON text that stays valid until the next call.

#include <emscripten/emscripten.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "export/JsonExport.h"
#include "player/EntryPrinter.h"
#include "player/FieldTable.h"
#include "player/PlayerRecord.h"
#include "player/SheetTable.h"
#include "savetree/RecordView.h"
#include "sheet/AdvantageGrids.h"
#include "sheet/RaceNames.h"

using namespace savetree;
using namespace player;
using namespace sheet;
using namespace exporting;

namespace {

std::string answer;

/// The first SheetTable row that shows field, or -1.
int rowOf(const PlayerField& field) {
  for (std::size_t row = 0; row < SheetTable.size(); ++row) {
    if (fieldOf(SheetTable[row]) == &field) return static_cast<int>(row);
  }
  return -1;
}

/// True for the fields the calculated dagger reads: the advantage rows' flags (the
/// spell-point multipliers among them), the hit points per level, and the race, which makes
/// the record a vampire's or a lycanthrope's.
bool entersDagger(const PlayerField& field, int row) {
  if (field.offset == kHpPerLevelOffset || field.offset == kRaceOffset) return true;
  return row >= static_cast<int>(kFirstAdvantageRow) &&
         row <= static_cast<int>(kLastAdvantageRow) &&
         SheetTable[static_cast<std::size_t>(row)].mask != 0;
}

/// The word a gender row shows for a value, as the sheet prints it.
std::string genderWord(const SheetEntry& row, std::uint16_t value) {
  std::ostringstream line;
  std::int32_t unused = 0;
  printEntryLine(row, line, value, 0, unused);
  std::string text = line.str();
  // The line is the label, a space, the word and a line break.
  text.erase(0, row.label.size() + 1);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

template <class Writer>
void writeRange(Writer& json, std::int16_t size, bool sign) {
  const unsigned bits = 8u * static_cast<unsigned>(size);
  json.Key("min");
  json.Int64(sign ? -(std::int64_t{1} << (bits - 1)) : 0);
  json.Key("max");
  json.Int64(sign ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1);
}

}  // namespace

extern "C" {

/// {"fields": [{key, label, kind ("number", "flag" or "text"), min and max (numbers), bytes
/// (texts), dagger, gender and race (the coded fields)}...] in the FieldTable's order,
/// "genders": the words of values 0 and 1, "races": the names of codes 0 and up}.
EMSCRIPTEN_KEEPALIVE const char* skryPageTables() {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> json(buffer);
  json.StartObject();
  json.Key("fields");
  json.StartArray();
  const SheetEntry* genderRow = nullptr;
  for (std::size_t i = 0; i < kFieldLookupEnd; ++i) {
    const PlayerField& field = FieldTable[i];
    const int row = rowOf(field);
    json.StartObject();
    json.Key("key");
    json.String(field.key.data(), static_cast<rapidjson::SizeType>(field.key.size()));
    json.Key("label");
    const std::string label =
        row < 0 ? std::string(field.key) : sheetRowLabel(static_cast<std::size_t>(row));
    json.String(label.c_str(), static_cast<rapidjson::SizeType>(label.size()));
    json.Key("kind");
    if (field.size == 1 || field.size == 2 || field.size == 4) {
      json.String("number");
      writeRange(json, field.size, sheetShowsSign(field));
    } else if (field.size > 0) {
      json.String("text");
      json.Key("bytes");
      json.Int(field.size);
    } else {
      json.String("flag");
    }
    json.Key("dagger");
    json.Bool(entersDagger(field, row));
    if (row >= 0 && SheetTable[static_cast<std::size_t>(row)].mask == kGenderMask) {
      genderRow = &SheetTable[static_cast<std::size_t>(row)];
      json.Key("coded");
      json.String("gender");
    } else if (field.offset == kRaceOffset && field.size == 1) {
      json.Key("coded");
      json.String("race");
    }
    json.EndObject();
  }
  json.EndArray();
  json.Key("genders");
  json.StartArray();
  for (std::uint16_t value = 0; genderRow != nullptr && value < 2; ++value) {
    const std::string word = genderWord(*genderRow, value);
    json.String(word.c_str(), static_cast<rapidjson::SizeType>(word.size()));
  }
  json.EndArray();
  json.Key("races");
  json.StartArray();
  // raceName names the codes it knows and calls any other "Race " and its number.
  for (int code = 0; code < std::numeric_limits<std::int8_t>::max(); ++code) {
    const std::string name = raceName(code);
    if (name == "Race " + std::to_string(code)) break;
    json.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
  }
  json.EndArray();
  json.EndObject();
  answer.assign(buffer.GetString(), buffer.GetSize());
  return answer.c_str();
}

/// The "player" object of --json for the size bytes of a player record at bytes.
EMSCRIPTEN_KEEPALIVE const char* skryPlayerFields(const std::uint8_t* bytes, std::size_t size) {
  std::ostringstream text;
  writePlayerFields(text, RecordView(bytes, size));
  answer = text.str();
  return answer.c_str();
}

}  // extern "C"
