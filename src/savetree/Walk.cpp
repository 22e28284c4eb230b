#include "savetree/Walk.h"

#include "cli/SlotContext.h"
#include "savetree/ChunkReader.h"

bool walk(ChunkReader& reader, SlotContext& context, const std::vector<ChunkHandler>& handlers) {
  while (Chunk* chunk = reader.next()) {
    for (ChunkHandler handler : handlers) {
      if (!(context.*handler)(*chunk)) return false;
      // A handler whose write failed has ended the run; the walk ends with it.
      if (context.ended()) return false;
    }
  }
  return true;
}
