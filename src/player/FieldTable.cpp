/*
 * Looks keys up by a linear walk; an empty key finds nothing, because the empty entry returns
 * first.
 */
#include "player/FieldTable.h"

#include "text/AsciiCase.h"

namespace player {

const PlayerField* findField(std::string_view key) {
  for (const PlayerField& field : FieldTable) {
    if (field.key.empty()) return nullptr;
    if (text::sameIgnoringAsciiCase(field.key, key)) return &field;
  }
  return nullptr;
}

}  // namespace player
