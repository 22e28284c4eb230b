#include "cli/SlotContext.h"

// FIXME: The control panel update.
bool SlotContext::ControlPanelUpdate(Chunk&) {
  return true;
}
