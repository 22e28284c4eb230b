#pragma once
#include <iosfwd>

class ColumnPrinter;
struct BankAccounts;

/// The "Bank balances" block: every region with a balance or a loan, two to a row. Nothing at
/// all, not even the heading, when no account holds money or a loan, or when the slot has no
/// bank accounts record (accounts is null).
std::ostream& printBankBalances(const BankAccounts* accounts, ColumnPrinter& columns,
                                std::ostream& out);
