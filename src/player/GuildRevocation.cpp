#include "cli/SlotContext.h"

// FIXME: Guild revocation.
void SlotContext::GuildRevocation(std::ostream&) {}
