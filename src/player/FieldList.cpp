/*
 * Prints the keys in table order, stopping before the empty entry so that fields which can't be
 * changed stay out.
 */
#include "player/FieldList.h"

#include <ostream>

#include "player/FieldTable.h"
#include "text/ColumnPrinter.h"

using namespace text;

namespace player {

void printFieldList(ColumnPrinter& columns) {
  columns.setLayout(26, 3);
  for (std::size_t i = 0; i < kFieldLookupEnd; ++i) {
    columns.row() << FieldTable[i].key << '\n';
    columns.endCell();
  }
  columns.endRow();
}

}  // namespace player
