#include "player/ColumnPrinter.h"

// FIXME: The row arithmetic.
void ColumnPrinter::endCell() {}
void ColumnPrinter::endRow() {}
