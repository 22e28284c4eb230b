#pragma once
#include "platform/Outcome.h"
#include "savetree/ChunkReader.h"

namespace savetree {

struct Chunk;

/// What a per-chunk handler made of a chunk: the walk goes on to the next chunk, the walk is
/// over (the run goes on after it), or the run has ended.
class WalkStep {
 public:
  static WalkStep next() { return WalkStep(true, platform::Outcome::goOn()); }
  static WalkStep over() { return WalkStep(false, platform::Outcome::goOn()); }
  /// The walk goes on unless outcome ended the run.
  static WalkStep after(platform::Outcome outcome) { return WalkStep(!outcome.ended(), outcome); }

  bool walkGoesOn() const { return goesOn_; }
  platform::Outcome outcome() const { return outcome_; }

 private:
  WalkStep(bool goesOn, platform::Outcome outcome) : goesOn_(goesOn), outcome_(outcome) {}

  bool goesOn_;
  platform::Outcome outcome_;
};

/// Hands every chunk to handle, a callable taking a Chunk& and giving a WalkStep, until the
/// chunks run out or a step ends the walk. The run has ended when a step or the reading ended
/// it. A template, so that the call for each of the chunks is made inline.
template <class Handle>
platform::Outcome walk(ChunkReader& reader, Handle&& handle) {
  while (Chunk* chunk = reader.next()) {
    const WalkStep step = handle(*chunk);
    if (step.outcome().ended()) return step.outcome();
    if (!step.walkGoesOn()) return reader.outcome();
  }
  return reader.outcome();
}

}  // namespace savetree
