#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace text {}  // namespace text

namespace savetree {}  // namespace savetree

namespace text {
class ColumnPrinter;
}  // namespace text

namespace savetree {
struct BankAccounts;
}  // namespace savetree

namespace sheet {

/// One region's account: the 32-bit balance and loan of its 13-byte entry.
struct BankAccount {
  std::int32_t balance;
  std::int32_t loan;
  /// The block leaves out an account without money or a loan.
  bool shown() const { return balance != 0 || loan != 0; }
};
BankAccount bankAccount(const savetree::BankAccounts& accounts, std::size_t region);

/// The "Bank balances" block: every region with a balance or a loan, two to a row. Nothing at
/// all, not even the heading, when no account holds money or a loan, or when the slot has no
/// bank accounts record (accounts is null).
std::ostream& printBankBalances(const savetree::BankAccounts* accounts,
                                text::ColumnPrinter& columns, std::ostream& out);

}  // namespace sheet
