#include "cli/SlotContext.h"

// FIXME: Quest items.
bool SlotContext::QuestItemListing(Chunk&) {
  return true;
}
bool SlotContext::QuestItemCapture(Chunk&) {
  return true;
}
void SlotContext::QuestItemMutation(std::ostream&) {}
