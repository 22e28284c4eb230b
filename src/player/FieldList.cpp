#include "player/FieldList.h"

#include "player/ColumnPrinter.h"

// FIXME: The field table.
void printFieldList(ColumnPrinter& columns) {
  columns.endRow();
}
