/*
 * Passes each chunk through the handlers in list order; a step that ends the walk or the run keeps
 * later handlers from that chunk.
 */
#include "savetree/Walk.h"

#include "savetree/ChunkReader.h"

platform::Outcome walk(ChunkReader& reader, const std::vector<ChunkHandler>& handlers) {
  while (Chunk* chunk = reader.next()) {
    for (const ChunkHandler& handler : handlers) {
      const WalkStep step = handler(*chunk);
      if (step.outcome().ended()) return step.outcome();
      if (!step.walkGoesOn()) return reader.outcome();
    }
  }
  return reader.outcome();
}
