#include <ostream>

#include "text/Numbers.h"
#include "cli/SlotContext.h"
#include "text/TextFormat.h"

bool SlotContext::ChunkDump(Chunk& chunk) {
  if (argumentCursor >= remainingArguments.size()) return false;
  // The wanted number is read like atoi and taken modulo 65536 as a signed 16-bit number.
  if (!wantedChunk) wantedChunk = parseDecimal(remainingArguments[argumentCursor]).low16();
  if (*wantedChunk == static_cast<std::int64_t>(walk.chunkNumber)) {
    ++argumentCursor;
    wantedChunk.reset();
    if (chunk.hasData()) putHexBytes(out, chunk.data->data(), chunk.data->size());
    putText(out, "\n");
  }
  return true;
}
