#include <ostream>

#include "cli/SlotContext.h"
#include "items/ItemListing.h"
#include "text/TextFormat.h"

void printItemLegend(const SlotContext& context, std::ostream& out) {
  if (!context.player) return;
  if (context.config.itemReport) {
    out << "-- Legend:  (*) equipped, (n/m) uses/max uses, [n] resale value,\n"
           "--          (-) quest item, [ffffffff] associated quest file,\n"
           "--          (+) enchanted item.\n"
           "-- Reported "
        << context.walk.itemsReported << " items out of " << context.walk.chunkNumber
        << " chunks.\n";
  }
  out << "-- SaveTree player record is " << context.player->chunkNumber() << " at 0x";
  putHex(out, static_cast<std::uint32_t>(context.player->offset()));
  out << '\n';
}
