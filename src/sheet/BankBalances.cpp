#include "sheet/BankBalances.h"

#include <ostream>

#include "text/ColumnPrinter.h"
#include "savetree/CollectedRecords.h"
#include "text/TextFormat.h"
#include "sheet/RegionNames.h"
#include "sheet/SheetLines.h"

namespace {

constexpr std::size_t kFirstAccountOffset = 71;
constexpr std::size_t kAccountBytes = 13;
constexpr std::size_t kLoanOffset = 4;

}  // namespace

std::ostream& printBankBalances(const BankAccounts* accounts, ColumnPrinter& columns,
                                std::ostream& out) {
  columns.setLayout(40, 2);
  if (accounts == nullptr) return out;
  const RecordView record = accounts->view();
  int printed = 0;
  for (std::size_t region = 0; region < kRegionCount; ++region) {
    const std::size_t offset = kFirstAccountOffset + kAccountBytes * region;
    const std::int32_t balance = record.s32At(offset);
    const std::int32_t loan = record.s32At(offset + kLoanOffset);
    if (balance == 0 && loan == 0) continue;
    if (printed == 0) writeHeadingLine(out, "Bank balances", 46);
    std::ostream& cell = columns.row();
    putSpaces(cell, 3);
    putRight(cell, regionName(region), 24);
    cell << ": ";
    putDec(cell, balance, 10);
    if (loan != 0) {
      cell << " (";
      putDec(cell, loan);
      cell << ')';
    }
    cell << '\n';
    columns.endCell();
    ++printed;
  }
  if (printed % 2 != 0) columns.endRow();
  return out;
}
