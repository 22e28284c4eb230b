#pragma once
#include <cstdint>

#include "text/ColumnPrinter.h"

namespace sheet {

/// What the sheet's sections lay their cells out with: the run's column printer and the run's
/// difficulty sum, to which every printed advantage adds its weight. Each section gives its
/// cells the width their labels are right-aligned in.
struct SheetLayout {
  text::ColumnPrinter& columns;
  std::int32_t& difficultySum;
};

}  // namespace sheet
