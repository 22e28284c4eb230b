#include <ostream>

#include "items/ItemHandlers.h"
#include "savetree/Chunk.h"
#include "text/Numbers.h"
#include "text/TextFormat.h"

using namespace text;
using namespace savetree;

namespace items {

WalkStep dumpChunk(ChunkDumpCursor& cursor, std::uint32_t chunkNumber, const Chunk& chunk,
                   std::ostream& out) {
  if (cursor.next >= cursor.arguments.size()) return WalkStep::over();
  // The wanted number is read like atoi and taken modulo 65536 as a signed 16-bit number.
  if (!cursor.wanted) cursor.wanted = parseDecimal(cursor.arguments[cursor.next]).low16();
  if (*cursor.wanted == static_cast<std::int64_t>(chunkNumber)) {
    ++cursor.next;
    cursor.wanted.reset();
    if (chunk.hasData()) putHexBytes(out, chunk.data->data(), chunk.data->size());
    putText(out, "\n");
  }
  return WalkStep::next();
}

}  // namespace items
