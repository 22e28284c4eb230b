#pragma once
#include <functional>
#include <vector>

#include "platform/Outcome.h"

class ChunkReader;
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

using ChunkHandler = std::function<WalkStep(Chunk&)>;

/// Hands every chunk to every handler in list order until the chunks run out or a handler ends
/// the walk. The run has ended when a handler or the reading ended it.
platform::Outcome walk(ChunkReader& reader, const std::vector<ChunkHandler>& handlers);
