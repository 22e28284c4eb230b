#include "cli/SlotContext.h"

// FIXME: Player modification.
void SlotContext::PlayerModification(std::ostream&) {}
