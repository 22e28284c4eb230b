/*
 * Builds the text the tests compare a run's output with, so an expectation can be joined from
 * pieces in print order. Left padding and base 16 formatting are the basic helpers, and the line
 * builders add the fixed words around them. The last helper builds no text: it executes a run with
 * a write fault armed and hands back its status, output and errors.
 */
#pragma once
// The lines the item options print, composed from their rules for the end-to-end tests.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <sstream>
#include <vector>

#include "cli/Run.h"
#include "platform/Environment.h"
#include "platform/FaultInjection.h"
#include "support/PlatformText.h"
#include "support/RunSkry.h"
#include "support/SlotBuilder.h"

namespace itemtext {

// Text as wide as width or wider comes back whole, never cut; the size check also keeps the
// unsigned subtraction from wrapping. "Axe" in 32 columns gets 29 spaces.
inline std::string right(std::string_view text, std::size_t width) {
  std::string line;
  if (text.size() < width) line.assign(width - text.size(), ' ');
  line += text;
  return line;
}

// width is a minimum filled with zeros, and 0 means no padding: 33 gives "21", and with width 4
// "0021".
inline std::string hex(std::uint64_t value, int width = 0) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llx", width, static_cast<unsigned long long>(value));
  return text;
}

inline std::string usingLine(const fixture::GameDirectory& game, bool updating = false) {
  return "-- Using slot 0 `" + fixture::shownSaveTreePath(game, 0) + "' for input" +
         (updating ? ".  Updating it in place" : "") + ".\n";
}

inline std::string header(std::string_view category) {
  return "\n" + right(category, 32) + " Contents\n";
}

/// markers is padded to its four characters here.
inline std::string itemLine(unsigned chunk, std::string markers, std::string_view description,
                            std::string_view rest) {
  // resize also cuts a longer string, so the description starts after 12 columns for chunk numbers
  // up to 999.
  markers.resize(4, ' ');
  return "Item " + right(std::to_string(chunk), 3) + markers + right(description, 32) +
         std::string(rest) + "\n";
}

inline std::string legend(unsigned reported, unsigned chunks) {
  return "-- Legend:  (*) equipped, (n/m) uses/max uses, [n] resale value,\n"
         "--          (-) quest item, [ffffffff] associated quest file,\n"
         "--          (+) enchanted item.\n"
         "-- Reported " +
         std::to_string(reported) + " items out of " + std::to_string(chunks) + " chunks.\n";
}

inline std::string playerLine(unsigned chunk, std::uint64_t offset) {
  return "-- SaveTree player record is " + std::to_string(chunk) + " at 0x" + hex(offset) + "\n";
}

inline const char* kChunkLegend =
    "-- Chunk legend:\n-- All base 16, except size, q # (base 10)\n"
    "-- Offset    type (size)   parentID -> chunkID   [q #] type-name\n";

/// The "-X" line of a record without a tail of its own.
inline std::string diagnostic(const fixture::SaveTree& tree, std::size_t entry,
                              const fixture::Record& record, std::string_view name) {
  // The lowest byte comes first: 14 27 01 00 gives 0x00012714. The cast keeps the last shift
  // unsigned, since in an int a top byte of 0x80 or more would reach the sign bit.
  const std::uint32_t parent = record[39] | record[40] << 8 | record[41] << 16 |
                               static_cast<std::uint32_t>(record[42]) << 24;
  const std::uint32_t id = record[31] | record[32] << 8 | record[33] << 16 |
                           static_cast<std::uint32_t>(record[34]) << 24;
  // The offset shown is 4 less than recordOffset gives. Byte 38 is printed as a signed number, so
  // 0xFF appears as -1.
  return "-- 0x" + hex(tree.recordOffset(entry) - 4, 6) + ": 0x" + hex(record[0], 2) + " (" +
         right(std::to_string(record.size()), 4) + ") 0x" + hex(parent, 8) + " -> 0x" + hex(id, 8) +
         " [" + std::to_string(static_cast<std::int8_t>(record[38])) + "]  " + std::string(name) +
         ".\n";
}

/// A run made in this process whose first write to the new SAVETREE.DAT (made beside it under a
/// name of its own, "SAVETREE.T??") fails with a full disk.
inline fixture::SkryResult runWithFailingWrite(const fixture::GameDirectory& game,
                                               const std::vector<std::string>& arguments) {
  // The fault must be armed before the run and disarmed after it, or it could hit a later test in
  // this process.
  platform::armFault(platform::FaultKind::Write, "SAVETREE.T??");
  std::ostringstream out, err;
  const platform::FixedEnvironment environment({{"SKRY", game.skry()}});
  fixture::SkryResult result;
  result.status = static_cast<int>(cli::Run(out, err, environment).execute(arguments));
  platform::disarmFaults();
  result.out = out.str();
  result.err = err.str();
  return result;
}

}  // namespace itemtext
