#pragma once
// The pieces of the character sheet, composed from their layout rules for the end-to-end tests.
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "support/PlatformText.h"
#include "support/SlotBuilder.h"

namespace sheettext {

inline std::string spaces(int count) {
  return count > 0 ? std::string(static_cast<std::size_t>(count), ' ') : std::string();
}

/// text right-aligned in width; a longer text whole.
inline std::string right(std::string_view text, int width) {
  return spaces(width - static_cast<int>(text.size())) + std::string(text);
}

/// text and blanks up to width.
inline std::string fill(std::string_view text, int width) {
  return std::string(text) + spaces(width - static_cast<int>(text.size()));
}

/// A labelled line without its line break: the label right-aligned in width, a space, the value.
inline std::string cell(int labelWidth, std::string_view label, std::string_view value) {
  return right(label, labelWidth) + " " + std::string(value);
}

/// A row of the column printer whose cells all fit their columns: the columns stop 2 before
/// each multiple of the width, and every cell is filled up to its stop.
inline std::string row(int width, std::initializer_list<std::string> cells) {
  std::string line;
  int stop = width - 2;
  for (const std::string& text : cells) {
    line += fill(text, stop - static_cast<int>(line.size()));
    stop += width;
  }
  return line + "\n";
}

/// A heading on a line of its own.
inline std::string heading(std::string_view text, int width) {
  return right(text, width) + "\n";
}

inline std::string usingLine(const fixture::GameDirectory& game) {
  return "-- Using slot 0 `" + fixture::shownSaveTreePath(game, 0) + "' for input.\n";
}

/// The player record line, the empty line and the title line that open every sheet.
inline std::string sheetOpening(const fixture::GameDirectory& game, unsigned chunkNumber,
                                unsigned offset, std::string_view title) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", offset);
  return usingLine(game) + "-- SaveTree player record is " + std::to_string(chunkNumber) +
         " at 0x" + hex + "\n\n" + std::string(title) + "\n\n";
}

/// The text of out from the line that starts with first up to (not including) the line that
/// starts with next, or to the end when next is empty; "" when first is missing.
inline std::string section(const std::string& out, std::string_view first, std::string_view next) {
  auto lineStart = [&](std::string_view text, std::size_t from) {
    for (std::size_t at = out.find(text, from); at != std::string::npos;
         at = out.find(text, at + 1)) {
      std::size_t begin = at;
      while (begin > 0 && out[begin - 1] == ' ') --begin;
      if (begin == 0 || out[begin - 1] == '\n') return begin;
    }
    return std::string::npos;
  };
  const std::size_t begin = lineStart(first, 0);
  if (begin == std::string::npos) return "";
  if (next.empty()) return out.substr(begin);
  const std::size_t end = lineStart(next, begin + 1);
  return out.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

}  // namespace sheettext
