#include "player/FieldTable.h"

namespace {

char lowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerCase(a[i]) != lowerCase(b[i])) return false;
  }
  return true;
}

}  // namespace

const PlayerField* findField(std::string_view key) {
  for (const PlayerField& field : FieldTable) {
    if (field.key.empty()) return nullptr;
    if (equalIgnoringCase(field.key, key)) return &field;
  }
  return nullptr;
}
