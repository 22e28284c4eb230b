/*
 * Prints a fixed legend with the totals that the listing has gathered in WalkState, then the
 * player record's chunk number and hexadecimal offset. The totals are read at the call, so it
 * belongs after the walk; itemReport gates the legend alone.
 */
#include <ostream>

#include "items/ItemListing.h"
#include "savetree/CollectedRecords.h"
#include "text/TextFormat.h"

using namespace text;
using namespace savetree;

namespace items {

void printItemLegend(std::ostream& out, bool itemReport, const WalkState& walk,
                     std::uint32_t playerChunk, std::uint64_t playerOffset) {
  if (itemReport) {
    out << "-- Legend:  (*) equipped, (n/m) uses/max uses, [n] resale value,\n"
           "--          (-) quest item, [ffffffff] associated quest file,\n"
           "--          (+) enchanted item.\n"
           "-- Reported "
        << walk.itemsReported << " items out of " << walk.chunkNumber << " chunks.\n";
  }
  out << "-- SaveTree player record is " << playerChunk << " at 0x";
  putHex(out, static_cast<std::uint32_t>(playerOffset));
  out << '\n';
}

}  // namespace items
