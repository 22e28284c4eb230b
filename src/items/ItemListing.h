#pragma once
#include <iosfwd>

class SlotContext;

/// After the walk, when a player record was found: the item legend and count (for the item
/// options), then the line that tells where the player record lies.
void printItemLegend(const SlotContext& context, std::ostream& out);
