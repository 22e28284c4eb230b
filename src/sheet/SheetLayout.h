#pragma once
#include <cstdint>

#include "text/ColumnPrinter.h"

/// What the sheet's sections lay their cells out with: the run's column printer, the width
/// the labels are right-aligned in (each section sets its own) and the run's difficulty sum,
/// to which every printed advantage adds its weight.
struct SheetLayout {
  ColumnPrinter& columns;
  int& labelWidth;
  std::int32_t& difficultySum;
};
