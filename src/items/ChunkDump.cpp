#include "cli/SlotContext.h"

// FIXME: The chunk dump.
bool SlotContext::ChunkDump(Chunk&) {
  return true;
}
