#pragma once
#include <cstdint>

namespace savetree {

// Chunk IDs with a meaning of their own, compared as unsigned 32-bit numbers.
constexpr std::uint32_t kInventoryContainer = 0x00012714;  // also the parent of active spells
constexpr std::uint32_t kActiveSpellParent = 0x00012714;
constexpr std::uint32_t kLastPlayerContainer = 0x0001271A;
constexpr std::uint32_t kFirstHeaderlessContainer = 0x0001271B;
constexpr std::uint32_t kSecondHeaderlessContainer = 0x0001271C;

/// The containers from the one after the inventory to the second headerless one: none of them
/// is the cart.
constexpr bool isNonCartContainer(std::uint32_t id) {
  return id > kInventoryContainer && id <= kSecondHeaderlessContainer;
}

}  // namespace savetree
