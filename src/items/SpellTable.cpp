#include "items/SpellTable.h"

#include "items/SpellNames.h"
#include "platform/Files.h"
#include "savetree/RecordView.h"

namespace {

constexpr std::size_t kFirstEffect = 0;
constexpr std::size_t kSecondEffect = 2;
constexpr std::size_t kThirdEffect = 4;
constexpr std::size_t kName = 47;
constexpr std::uint16_t kNoEffectCode = 0xFFFF;
constexpr std::uint8_t kNoSubType = 0xFF;  // in the high byte
constexpr std::uint8_t kNoEffect = 0xFF;   // in the low byte

// The entry's deciding effect code: its third, or the second, or the first, whichever is
// the last one present.
std::uint16_t chosenEffect(const RecordView& entry) {
  std::uint16_t code = entry.u16At(kThirdEffect);
  if (code == kNoEffectCode) code = entry.u16At(kSecondEffect);
  if (code == kNoEffectCode) code = entry.u16At(kFirstEffect);
  return code;
}

// An entry without sub-type matches the plain effect type.
bool matches(std::uint16_t entryCode, std::uint16_t code) {
  if (entryCode == code) return true;
  return (entryCode & 0xFF) == (code & 0xFF) && (entryCode >> 8) == kNoSubType && (code >> 8) == 0;
}

}  // namespace

SpellTable::SpellTable(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
  bytes_.resize(entryCount() * kEntryBytes);
}

SpellTable SpellTable::load(const std::string& path) {
  platform::BinaryFile file;
  std::uint64_t size = 0;
  if (!file.open(path, platform::BinaryFile::Mode::Read) || !file.size(size) || size == 0) {
    return SpellTable();
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size / kEntryBytes) * kEntryBytes);
  bytes.resize(file.read(bytes.data(), bytes.size()));
  file.close();
  return SpellTable(std::move(bytes));
}

std::optional<std::string_view> lookupSpellName(const SpellTable& table, std::uint16_t code) {
  if ((code & 0xFF) != kNoEffect) {
    const RecordView all(table.bytes_);
    for (std::size_t i = 0; i < table.entryCount(); ++i) {
      const RecordView entry = all.slice(i * SpellTable::kEntryBytes, SpellTable::kEntryBytes);
      if (matches(chosenEffect(entry), code)) return entry.textAt(kName);
    }
  }
  for (const BuiltInSpellName& builtIn : kBuiltInSpellNames) {
    if (builtIn.code == code) return std::string_view(builtIn.name);
  }
  return std::nullopt;
}
