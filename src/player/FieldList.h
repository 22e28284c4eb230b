#pragma once

namespace text {}  // namespace text

namespace text {
class ColumnPrinter;
}  // namespace text

namespace player {

/// The list of modifiable player field keys, three to a row, as the usage text shows it.
void printFieldList(text::ColumnPrinter& columns);

}  // namespace player
