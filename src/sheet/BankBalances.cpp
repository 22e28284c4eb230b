/*
 * Prints the accounts that hold money or a loan, read from fixed-size entries in the bank record.
 * printBankBalances walks the regions through bankAccount and writes the heading just before the
 * first account shown, so an empty block leaves no trace.
 */
#include "sheet/BankBalances.h"

#include <ostream>

#include "savetree/CollectedRecords.h"
#include "sheet/RegionNames.h"
#include "sheet/SheetLines.h"
#include "text/ColumnPrinter.h"
#include "text/TextFormat.h"

using namespace text;
using namespace savetree;

namespace sheet {

namespace {

constexpr std::size_t kFirstAccountOffset = 71;
constexpr std::size_t kAccountBytes = 13;
constexpr std::size_t kLoanOffset = 4;

}  // namespace

BankAccount bankAccount(const BankAccounts& accounts, std::size_t region) {
  const RecordView record = accounts.view();
  // Region 2 starts at 71 + 13 x 2 = 97, with its loan at 101. An entry past the end of a short
  // record reads as 0 and 0, and is then left out.
  const std::size_t offset = kFirstAccountOffset + kAccountBytes * region;
  return BankAccount{record.s32At(offset), record.s32At(offset + kLoanOffset)};
}

std::ostream& printBankBalances(const BankAccounts* accounts, ColumnPrinter& columns,
                                std::ostream& out) {
  // Set before the null check, so the layout is the same with or without a record.
  columns.setLayout(40, 2);
  if (accounts == nullptr) return out;
  int printed = 0;
  for (std::size_t region = 0; region < kRegionCount; ++region) {
    const BankAccount account = bankAccount(*accounts, region);
    if (!account.shown()) continue;
    const std::int32_t balance = account.balance;
    const std::int32_t loan = account.loan;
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
  // Skipped regions make no cell, so the count of printed ones decides: three accounts leave one
  // cell pending.
  if (printed % 2 != 0) columns.endRow();
  return out;
}

}  // namespace sheet
