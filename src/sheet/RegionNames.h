#pragma once
#include <cstddef>
#include <string_view>

namespace sheet {

/// The regions that hold a bank account, by their number in the bank accounts record.
constexpr std::size_t kRegionCount = 62;

/// The name of region r; an empty name outside 0 to 61.
std::string_view regionName(std::size_t region);

}  // namespace sheet
