#include <algorithm>
#include <cerrno>
#include <optional>
#include <ostream>
#include <string>

#include "cli/SlotContext.h"
#include "platform/Files.h"
#include "player/Dagger.h"
#include "player/FieldChange.h"
#include "player/PairFile.h"

namespace {

// Applies the pairs of one pair file. A comment line (its first word begins with "-") is
// echoed as one dash and what follows its first word, so "-- note" shows as "- note". True on
// failure: a pair that failed, or a file that cannot be read or is longer than 64 MiB
// (reported by name; "File too large" for the latter).
bool applyPairFile(SlotContext& context, const std::string& path) {
  std::string text;
  errno = 0;
  if (!platform::readWholeFile(path, text, PairFileWords::kMaxFileBytes)) {
    context.errors.reportError(path);
    return true;
  }
  PairFileWords words(std::move(text));
  for (;;) {
    const std::optional<std::string> key = words.next();
    if (!key) return false;
    if ((*key)[0] == '-') {
      context.out << '-' << words.restOfLine() << '\n';
      continue;
    }
    const std::optional<std::string> value = words.next();
    std::optional<std::string_view> valueText;
    if (value) valueText = *value;
    if (FieldChange(context.out, *key, valueText, *context.player, context.config.reverseChanges)) {
      return true;
    }
  }
}

// The pairs of the command line and of the pair files it names, up to the first failure.
// True on failure.
bool applyPairs(SlotContext& context) {
  const std::vector<std::string>& arguments = context.remainingArguments;
  if (arguments.empty()) {
    context.out << "-- Change value is missing.\n";
    return true;
  }
  for (std::size_t i = 0; i < arguments.size();) {
    const std::string& argument = arguments[i];
    if (!argument.empty() && argument[0] == '@') {
      if (applyPairFile(context, argument.substr(1))) return true;
      ++i;
      continue;
    }
    std::optional<std::string_view> value;
    if (i + 1 < arguments.size()) value = arguments[i + 1];
    if (FieldChange(context.out, argument, value, *context.player, context.config.reverseChanges)) {
      return true;
    }
    i += 2;
  }
  return false;
}

}  // namespace

void SlotContext::PlayerModification(std::ostream&) {
  if (!player || player->written()) return;
  player->setWritten(true);
  if (applyPairs(*this)) {
    out << "-- Errors encountered; player not updated.\n";
    failRun(1);  // a refused edit is a failure, though the run goes on to its end
    return;
  }
  std::vector<std::uint8_t>& bytes = player->bytes();
  applyAdvantageWeights(player->view(), difficultySum);
  // A record too short for the dagger keeps what it has.
  if (config.changeDagger) {
    putU32At(bytes, kDaggerOffset, static_cast<std::uint32_t>(difficultySum));
  }
  printDifficultyDagger(out, *player, player->view().s16At(kHpPerLevelOffset), true, difficultySum);
  out << '\n';
  // Never more than the record holds.
  const std::size_t count = std::min(kPlayerWriteBytes, bytes.size());
  if (!reader.writeBack(player->offset(), bytes.data(), count)) return;
  out << "-- Player record updated.\n";
}
