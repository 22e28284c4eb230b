#include "items/ItemListing.h"
#include "cli/SlotContext.h"

// FIXME: The item listing.
bool SlotContext::ItemListing(Chunk&) {
  return true;
}
