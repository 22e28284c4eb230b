#include "savetree/TypeNames.h"

#include <array>

namespace savetree {

namespace {

// The names indexed by code, built from the table once at compile time.
constexpr std::array<const char*, 256> makeNameByCode() {
  std::array<const char*, 256> names{};
  for (const char*& name : names) name = "";
  for (const TypeName& entry : kTypeNames) names[entry.code] = entry.name;
  return names;
}

constexpr std::array<const char*, 256> kNameByCode = makeNameByCode();

}  // namespace

const char* typeName(std::uint8_t code) {
  return kNameByCode[code];
}

}  // namespace savetree
