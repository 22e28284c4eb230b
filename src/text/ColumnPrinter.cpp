#include "text/ColumnPrinter.h"

#include "text/TextFormat.h"

namespace text {

void ColumnPrinter::endCell() {
  const std::streamoff put = row_.tellp();
  // p is the line break that ended the cell's text; a cell with no text at all has none.
  const std::streamoff p = put > 0 ? put - 1 : 0;
  const int pad = columnWidth_ > 0 ? columnWidth_ - static_cast<int>(p % columnWidth_) - 2 : 0;
  if (put > 0) row_.seekp(p);
  if (pad > 0) putSpaces(row_, pad);
  const int column = currentColumn_;
  currentColumn_ = column + 1;
  if (column >= columnsPerRow_) endRow();
}

void ColumnPrinter::endRow() {
  row_.put('\0');
  const std::string text = row_.str();
  const std::size_t end = text.find('\0');
  output_.write(text.data(),
                static_cast<std::streamsize>(end == std::string::npos ? text.size() : end));
  output_ << '\n';
  output_.flush();
  currentColumn_ = 1;
  row_.clear();
  row_.seekp(0);
}

}  // namespace text
