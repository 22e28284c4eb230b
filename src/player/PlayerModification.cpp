#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "platform/Files.h"
#include "player/Dagger.h"
#include "player/FieldChange.h"
#include "player/PairFile.h"
#include "player/PlayerActions.h"
#include "player/PlayerRecord.h"
#include "savetree/ChunkReader.h"

using namespace savetree;

namespace player {

namespace {

// Applies the pairs of one pair file. A comment line (its first word begins with "-") is
// echoed as one dash and what follows its first word, so "-- note" shows as "- note". It fails
// at a pair that failed, or for a file that cannot be read or is longer than 64 MiB (reported
// by name; "File too large" for the latter).
platform::Outcome applyPairFile(PlayerRecord& player, bool reverseChanges, const std::string& path,
                                std::ostream& out, const platform::ErrorReporter& errors) {
  platform::Result<std::string> text = platform::readWholeFile(path, PairFileWords::kMaxFileBytes);
  if (!text) {
    errors.reportError(path, text.error().number);
    return platform::Outcome::goOnFailed(platform::ExitStatus::Refused);
  }
  PairFileWords words(std::move(*text));
  for (;;) {
    const std::optional<std::string> key = words.next();
    if (!key) return platform::Outcome::goOn();
    if ((*key)[0] == '-') {
      out << '-' << words.restOfLine() << '\n';
      continue;
    }
    const std::optional<std::string> value = words.next();
    std::optional<std::string_view> valueText;
    if (value) valueText = *value;
    const platform::Outcome changed = FieldChange(out, *key, valueText, player, reverseChanges);
    if (changed.failed()) return changed;
  }
}

// The pairs of the command line and of the pair files it names, up to the first failure.
platform::Outcome applyPairs(PlayerRecord& player, const PairChanges& changes, std::ostream& out,
                             const platform::ErrorReporter& errors) {
  const std::vector<std::string>& arguments = changes.arguments;
  if (arguments.empty()) {
    out << "-- Change value is missing.\n";
    return platform::Outcome::goOnFailed(platform::ExitStatus::Refused);
  }
  for (std::size_t i = 0; i < arguments.size();) {
    const std::string& argument = arguments[i];
    if (!argument.empty() && argument[0] == '@') {
      const platform::Outcome applied =
          applyPairFile(player, changes.reverseChanges, argument.substr(1), out, errors);
      if (applied.failed()) return applied;
      ++i;
      continue;
    }
    std::optional<std::string_view> value;
    if (i + 1 < arguments.size()) value = arguments[i + 1];
    const platform::Outcome changed =
        FieldChange(out, argument, value, player, changes.reverseChanges);
    if (changed.failed()) return changed;
    i += 2;
  }
  return platform::Outcome::goOn();
}

}  // namespace

platform::Outcome modifyPlayer(PlayerRecord& player, const PairChanges& changes,
                               std::int32_t& difficultySum, ChunkReader& reader, std::ostream& out,
                               const platform::ErrorReporter& errors) {
  if (player.written()) return platform::Outcome::goOn();
  player.setWritten(true);
  const platform::Outcome applied = applyPairs(player, changes, out, errors);
  if (applied.failed()) {
    out << "-- Errors encountered; player not updated.\n";
    return applied;  // a refused edit is a failure all the same, and the run goes on
  }
  std::vector<std::uint8_t>& bytes = player.bytes();
  applyAdvantageWeights(player.view(), difficultySum);
  // A record too short for the dagger keeps what it has.
  if (changes.changeDagger) {
    putU32At(bytes, kDaggerOffset, static_cast<std::uint32_t>(difficultySum));
  }
  printDifficultyDagger(out, player, player.view().s16At(kHpPerLevelOffset), true, difficultySum);
  out << '\n';
  // Never more than the record holds.
  const std::size_t count = std::min(kPlayerWriteBytes, bytes.size());
  const platform::Outcome written = reader.writeBack(player.offset(), bytes.data(), count);
  if (!written.ended()) out << "-- Player record updated.\n";
  return written;
}

}  // namespace player
