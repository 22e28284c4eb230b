#pragma once

class ColumnPrinter;

/// The list of modifiable player field keys, three to a row, as the usage text shows it.
void printFieldList(ColumnPrinter& columns);
