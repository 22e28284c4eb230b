#include "savetree/TypeNames.h"

const char* typeName(std::uint8_t code) {
  for (const TypeName& entry : kTypeNames) {
    if (entry.code == code) return entry.name;
  }
  return "";
}
