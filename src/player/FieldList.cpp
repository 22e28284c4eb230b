#include "player/FieldList.h"

#include <ostream>

#include "text/ColumnPrinter.h"
#include "player/FieldTable.h"

void printFieldList(ColumnPrinter& columns) {
  columns.setLayout(26, 3);
  for (std::size_t i = 0; i < kFieldLookupEnd; ++i) {
    columns.row() << FieldTable[i].key << '\n';
    columns.endCell();
  }
  columns.endRow();
}
