#include "cli/SlotContext.h"

// FIXME: Item repair.
bool SlotContext::ItemRepair(Chunk&) {
  return true;
}
