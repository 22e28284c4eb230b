#include "cli/SlotContext.h"

// FIXME: The TCL export.
void SlotContext::TclExport(std::ostream&) {}
