#pragma once
#include <vector>

#include "cli/RunConfig.h"

class ChunkReader;
class SlotContext;

/// Hands every chunk to every handler in list order. True when the chunks ran out, false when
/// a handler ended the walk.
bool walk(ChunkReader& reader, SlotContext& context, const std::vector<ChunkHandler>& handlers);
