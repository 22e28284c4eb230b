#pragma once
#include <cstdint>
#include <iosfwd>

namespace savetree {}  // namespace savetree

namespace savetree {
struct WalkState;
}  // namespace savetree

namespace items {

/// After the walk, when a player record was found: the item legend and count (for the item
/// options), then the line that tells where the player record lies.
void printItemLegend(std::ostream& out, bool itemReport, const savetree::WalkState& walk,
                     std::uint32_t playerChunk, std::uint64_t playerOffset);

}  // namespace items
