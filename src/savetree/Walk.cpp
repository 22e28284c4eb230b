#include "savetree/Walk.h"

#include "cli/SlotContext.h"
#include "savetree/ChunkReader.h"

bool walk(ChunkReader& reader, SlotContext& context, const std::vector<ChunkHandler>& handlers) {
  while (Chunk* chunk = reader.next()) {
    for (ChunkHandler handler : handlers) {
      if (!(context.*handler)(*chunk)) return false;
    }
  }
  return true;
}
