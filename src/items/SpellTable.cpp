#include "items/SpellTable.h"

#include <algorithm>

#include "items/SpellNames.h"
#include "platform/Files.h"
#include "savetree/RecordView.h"

using namespace savetree;

namespace items {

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

}  // namespace

SpellTable::SpellTable(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
  bytes_.resize(entryCount() * kEntryBytes);
  // An entry matches its chosen code and, when that code has no sub-type, the plain effect
  // type too. The stable sort keeps the entries of one code in file order; the first one wins.
  const RecordView all(bytes_);
  for (std::size_t i = 0; i < entryCount(); ++i) {
    const std::uint16_t code = chosenEffect(all.slice(i * kEntryBytes, kEntryBytes));
    const auto entry = static_cast<std::uint32_t>(i);
    matches_.push_back({code, entry});
    if ((code >> 8) == kNoSubType)
      matches_.push_back({static_cast<std::uint16_t>(code & 0xFF), entry});
  }
  std::stable_sort(matches_.begin(), matches_.end(),
                   [](const Match& a, const Match& b) { return a.code < b.code; });
  matches_.erase(std::unique(matches_.begin(), matches_.end(),
                             [](const Match& a, const Match& b) { return a.code == b.code; }),
                 matches_.end());
}

SpellTable SpellTable::load(const std::string& path) {
  platform::BinaryFile file;
  if (!file.open(path, platform::BinaryFile::Mode::Read)) return SpellTable();
  const platform::Result<std::uint64_t> size = file.size();
  if (!size || *size == 0) return SpellTable();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size / kEntryBytes) * kEntryBytes);
  const platform::Result<std::size_t> got = file.read(bytes.data(), bytes.size());
  bytes.resize(got ? *got : 0);
  static_cast<void>(file.close());  // read only: closing it loses nothing
  return SpellTable(std::move(bytes));
}

std::optional<std::string_view> lookupSpellName(const SpellTable& table, std::uint16_t code) {
  if ((code & 0xFF) != kNoEffect) {
    const auto found = std::lower_bound(
        table.matches_.begin(), table.matches_.end(), code,
        [](const SpellTable::Match& match, std::uint16_t wanted) { return match.code < wanted; });
    if (found != table.matches_.end() && found->code == code) {
      const RecordView all(table.bytes_);
      return all.slice(found->entry * SpellTable::kEntryBytes, SpellTable::kEntryBytes)
          .textAt(kName);
    }
  }
  for (const BuiltInSpellName& builtIn : kBuiltInSpellNames) {
    if (builtIn.code == code) return std::string_view(builtIn.name);
  }
  return std::nullopt;
}

}  // namespace items
